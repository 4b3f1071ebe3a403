/*
 * Runs the background music actions on a node and checks what reaches the audio engine. The
 * fixture puts one node into a scene that the director runs; a test gives that node an action and
 * steps the director's clock to move it on. Results are read back from the AudioEngine singleton,
 * as its volume and state or as its log of calls.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/BGMAction.h"

using classestest::GameTest;
using vantor::AudioEngine;
using vantor::LogCapture;

namespace {

class BGMActionTest : public GameTest {
public:
    void SetUp() override {
        // Goes first because it resets the director, and the scene has to be run by the new one.
        GameTest::SetUp();
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
        node = vantor::Node::create();
        scene->addChild(node);
    }
    std::vector<std::string> musicCalls() {
        std::vector<std::string> out;
        for (const auto& c : AudioEngine::instance().calls()) {
            if (c.op.find("BackgroundMusic") != std::string::npos) out.push_back(c.describe());
        }
        return out;
    }
    vantor::Scene* scene = nullptr;
    vantor::Node* node = nullptr;
};

TEST_F(BGMActionTest, FadeGoesFromTheStartVolumeToTheTarget) {
    // The fade is linear from 0.8 to 0 over 2 s, so after 1 s it stands at 0.8 * 0.5 = 0.4.
    AudioEngine::instance().setBackgroundMusicVolume(0.8f);
    node->runAction(FadeToVolumeOfBGM::create(2.0f, 0.0f));
    director()->advance(1.0f);
    EXPECT_NEAR(AudioEngine::instance().getBackgroundMusicVolume(), 0.4f, 1e-4);
    director()->advance(1.0f);
    EXPECT_FLOAT_EQ(AudioEngine::instance().getBackgroundMusicVolume(), 0.0f);

    // The start volume is taken when the action starts, not when it is made; a clone
    // keeps the duration and the target.
    vantor::RefPtr<FadeToVolumeOfBGM> fadeUp(FadeToVolumeOfBGM::create(1.0f, 1.0f));
    auto* clone = fadeUp->clone();
    EXPECT_FLOAT_EQ(clone->getDuration(), 1.0f);
    // Changed after the clone was made. From 0.5 the half-way volume is 0.5 + (1 - 0.5) * 0.5 =
    // 0.75; a start taken at creation, when the volume was 0, would give 0.5.
    AudioEngine::instance().setBackgroundMusicVolume(0.5f);
    node->runAction(clone);
    director()->advance(0.5f);
    EXPECT_NEAR(AudioEngine::instance().getBackgroundMusicVolume(), 0.75f, 1e-4);
    director()->advance(0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::instance().getBackgroundMusicVolume(), 1.0f);

    LogCapture capture;
    EXPECT_EQ(fadeUp->reverse(), nullptr);
    EXPECT_TRUE(capture.contains("Assert failed: reverse() not supported in FadeToVolumeOfBGM"));
}

TEST_F(BGMActionTest, PlayAndStopRunInTheirTurnOfASequence) {
    // The audio engine plays (and loads) only a file that is there.
    const std::string music = writable() + "town3.mp3";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything plays it.
    std::ofstream(music) << "music";
    auto* play = PlayBGM::create(music);
    EXPECT_EQ(play->clone()->getPath(), music);
    EXPECT_EQ(play->reverse()->getPath(), music);
    node->runAction(vantor::Sequence::create(play->clone(), vantor::DelayTime::create(1.0f), StopBGM::create()->clone(),
                                             nullptr));
    // One short frame is enough for the play action, while the 1 s delay still holds the stop
    // back.
    director()->mainLoop(1.f / 60.f);
    const std::string played = "playBackgroundMusic(\"" + music + "\", loop=1)";
    EXPECT_EQ(musicCalls(), std::vector<std::string>{played});
    EXPECT_EQ(AudioEngine::instance().getBackgroundMusicState(), AudioEngine::State::Playing);
    ASSERT_TRUE(AudioEngine::instance().isLoaded(music));
    director()->advance(1.0f);
    EXPECT_EQ(musicCalls(), (std::vector<std::string>{played, "stopBackgroundMusic(releaseData=0)"}));
    EXPECT_EQ(AudioEngine::instance().getBackgroundMusicState(), AudioEngine::State::Stopped);
    // Stopping keeps the music's data loaded, so the next play of it starts at once.
    EXPECT_TRUE(AudioEngine::instance().isLoaded(music));
}

} // namespace
