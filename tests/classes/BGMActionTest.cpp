#include <gtest/gtest.h>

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
    auto* play = PlayBGM::create("init/BGM/town3.mp3");
    EXPECT_EQ(play->clone()->getPath(), "init/BGM/town3.mp3");
    EXPECT_EQ(play->reverse()->getPath(), "init/BGM/town3.mp3");
    node->runAction(vantor::Sequence::create(play->clone(), vantor::DelayTime::create(1.0f), StopBGM::create()->clone(),
                                             nullptr));
    director()->mainLoop(1.f / 60.f);
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"playBackgroundMusic(\"init/BGM/town3.mp3\", loop=1)"});
    director()->advance(1.0f);
    const auto calls = musicCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(AudioEngine::instance().calls().back().op, "stopBackgroundMusic");
    EXPECT_EQ(AudioEngine::instance().getBackgroundMusicState(), AudioEngine::State::Stopped);
}

} // namespace
