/*
 * Drives the shared audio engine through its public calls and checks what it reports back: the
 * state of each effect id, the background music getters, the loaded files and the recorded list of
 * calls. The engine is a singleton, so its ids, volumes, loaded data and call record would carry
 * over from test to test; the fixture resets it on both sides of a test. Both tests walk a table
 * of steps against one engine, and a step starts from the state the previous one left, so rows
 * cannot be reordered or dropped on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MediaTestSupport.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

using namespace vantor;
using State = AudioEngine::State;

namespace {
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioEngine::instance().reset();
        // The steps on a missing file rely on missing.mp3 not being in this list.
        for (const char* name : {"button.mp3", "popup.mp3", "town1.mp3", "alltown.mp3"})
            media_test::writeFile(dir.file(name), {0xFF, 0xFB, 0x90, 0xC0});
    }
    // Runs before the member dir is destroyed, so the engine lets go of its state while the files
    // still exist.
    void TearDown() override { AudioEngine::instance().reset(); }
    std::string f(const char* name) const { return dir.file(name); }
    media_test::TempDir dir;
    AudioEngine& audio = AudioEngine::instance();
};
} // namespace

TEST_F(AudioEngineTest, EffectsPlayPauseResumeStopPerIdAndForAll) {
    unsigned a = audio.playEffect(f("button.mp3"));
    unsigned b = audio.playEffect(f("popup.mp3"), true, 1.5f, -0.5f, 0.25f);
    unsigned c = audio.playEffect(f("button.mp3"));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);

    // Each step: the call, then the state of a, b and c.
    struct Step {
        const char* name;
        std::function<void()> call;
        State a, b, c;
    };
    // States accumulate down the table: "pause all" leaves all three paused, so "resume a" has to
    // show b and c still paused. The lambdas take a, b and c by reference, which is fine as they
    // run within this test.
    const Step steps[] = {
        {"started", [] {}, State::Playing, State::Playing, State::Playing},
        {"pause b", [&] { audio.pauseEffect(b); }, State::Playing, State::Paused, State::Playing},
        {"pause all", [&] { audio.pauseAllEffects(); }, State::Paused, State::Paused, State::Paused},
        {"resume a", [&] { audio.resumeEffect(a); }, State::Playing, State::Paused, State::Paused},
        {"stop c while paused", [&] { audio.stopEffect(c); }, State::Playing, State::Paused, State::Stopped},
        {"resume all leaves stopped c", [&] { audio.resumeAllEffects(); }, State::Playing, State::Playing, State::Stopped},
        {"resume a stopped id", [&] { audio.resumeEffect(c); }, State::Playing, State::Playing, State::Stopped},
        {"unknown ids change nothing", [&] { audio.pauseEffect(99); audio.stopEffect(0); }, State::Playing, State::Playing, State::Stopped},
        {"stop all", [&] { audio.stopAllEffects(); }, State::Stopped, State::Stopped, State::Stopped},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.call();
        EXPECT_EQ(audio.getEffectState(a), s.a);
        EXPECT_EQ(audio.getEffectState(b), s.b);
        EXPECT_EQ(audio.getEffectState(c), s.c);
    }
    // Holds only because "stop all" was the last step; the next line starts an effect again.
    EXPECT_TRUE(audio.activeEffects().empty());
    // Ids are never reused.
    EXPECT_EQ(audio.playEffect(f("button.mp3")), 4u);

    // The record's first seven entries: three plays, then the calls of the first four steps that
    // make one. Later calls are left out of the comparison.
    const std::vector<std::string> expectedStart = {
        "playEffect(\"" + f("button.mp3") + "\", loop=0, pitch=1, pan=0, gain=1) -> 1",
        "playEffect(\"" + f("popup.mp3") + "\", loop=1, pitch=1.5, pan=-0.5, gain=0.25) -> 2",
        "playEffect(\"" + f("button.mp3") + "\", loop=0, pitch=1, pan=0, gain=1) -> 3",
        "pauseEffect(2)",
        "pauseAllEffects()",
        "resumeEffect(1)",
        "stopEffect(3)",
    };
    std::vector<std::string> calls = audio.describeCalls();
    // Fatal on purpose of safety: with a shorter record the iterator range below would run past
    // its end.
    ASSERT_GE(calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(expectedStart.size())), expectedStart);
    EXPECT_EQ(calls.back(), "playEffect(\"" + f("button.mp3") + "\", loop=0, pitch=1, pan=0, gain=1) -> 4");
    // Index 1 is the second play, the one that became b.
    EXPECT_EQ(audio.calls()[1].gain, 0.25f);
}

TEST_F(AudioEngineTest, MusicStatesVolumesAndMissingFiles) {
    struct Step {
        const char* name;
        std::function<void()> call;
        State state;
        std::string path;
        bool loop;
    };
    // Path and loop flag read as empty and false whenever the music is stopped. The replacing
    // piece is played without a loop argument, so looping falls back to false although the piece
    // before it looped.
    const Step steps[] = {
        {"start", [] {}, State::Stopped, "", false},
        {"pause when stopped", [&] { audio.pauseBackgroundMusic(); }, State::Stopped, "", false},
        {"play looping", [&] { audio.playBackgroundMusic(f("alltown.mp3"), true); }, State::Playing, f("alltown.mp3"), true},
        {"pause (background)", [&] { audio.pauseBackgroundMusic(); }, State::Paused, f("alltown.mp3"), true},
        {"resume (foreground)", [&] { audio.resumeBackgroundMusic(); }, State::Playing, f("alltown.mp3"), true},
        {"another piece replaces it", [&] { audio.playBackgroundMusic(f("town1.mp3")); }, State::Playing, f("town1.mp3"), false},
        {"stop keeps data", [&] { audio.stopBackgroundMusic(); }, State::Stopped, "", false},
        {"resume after stop", [&] { audio.resumeBackgroundMusic(); }, State::Stopped, "", false},
        {"missing file plays nothing", [&] { audio.playBackgroundMusic(f("missing.mp3"), true); }, State::Stopped, "", false},
    };
    // Has to exist before the steps run, since the message checked further down is logged by the
    // missing file step.
    LogCapture capture;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.call();
        EXPECT_EQ(audio.getBackgroundMusicState(), s.state);
        EXPECT_EQ(audio.isBackgroundMusicPlaying(), s.state == State::Playing);
        EXPECT_EQ(audio.getBackgroundMusicPath(), s.path);
        EXPECT_EQ(audio.isBackgroundMusicLooping(), s.loop);
    }
    // The plain stop in the table kept town1.mp3 loaded; passing true to the stop below releases
    // it.
    EXPECT_TRUE(audio.isLoaded(f("town1.mp3")));
    audio.playBackgroundMusic(f("town1.mp3"));
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isLoaded(f("town1.mp3")));
    EXPECT_TRUE(capture.contains("AudioEngine: cannot open " + f("missing.mp3")));

    // A failed play gives id 0, which reads as stopped, and is still recorded.
    EXPECT_EQ(audio.playEffect(f("missing.mp3")), 0u);
    EXPECT_EQ(audio.getEffectState(0), State::Stopped);
    EXPECT_EQ(audio.calls().back().op, "playEffect");
    EXPECT_EQ(audio.calls().back().id, 0u);

    audio.preloadEffect(f("popup.mp3"));
    audio.preloadBackgroundMusic(f("alltown.mp3"));
    EXPECT_TRUE(audio.isLoaded(f("popup.mp3")));
    EXPECT_TRUE(audio.isLoaded(f("alltown.mp3")));
    EXPECT_EQ(audio.getBackgroundMusicState(), State::Stopped);  // preloading plays nothing

    // Volumes start at 1 and are clamped to 0..1; the recorder keeps the value asked for.
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    EXPECT_EQ(audio.getEffectsVolume(), 1.f);
    // Pairs of value asked for and value kept. Effects get half the asked value: for 1.5 the music
    // is clamped to 1 while the effects take 0.75 unclamped.
    const std::pair<float, float> volumes[] = {{0.35f, 0.35f}, {1.5f, 1.f}, {-0.2f, 0.f}, {0.f, 0.f}};
    for (auto [asked, kept] : volumes) {
        audio.setBackgroundMusicVolume(asked);
        audio.setEffectsVolume(asked * 0.5f);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), kept);
        EXPECT_EQ(audio.getEffectsVolume(), std::clamp(asked * 0.5f, 0.f, 1.f));
        // Each round records the music call and then the effects call, and the getters record
        // nothing, so the music call is second from the end.
        const AudioEngine::Call& call = audio.calls()[audio.calls().size() - 2];
        EXPECT_EQ(call.op, "setBackgroundMusicVolume");
        EXPECT_EQ(call.volume, asked);
    }
    // Reset drops the record and the loaded data, puts the volume back to 1 and restarts ids: the
    // next effect is 1 again.
    audio.reset();
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 1.f);
    EXPECT_FALSE(audio.isLoaded(f("popup.mp3")));
    EXPECT_EQ(audio.playEffect(f("popup.mp3")), 1u);
}
