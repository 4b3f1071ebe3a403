// The copy balloon copies its exact text to the system clipboard: the stand-in Java
// side records what reaches AppActivity.setClipboardText.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ClipMenuLayer.h"
#include "JvmTestSupport.h"
#include "UikitTestSupport.h"

using vantor::Vec2;

namespace {

class ClipboardBridgeTest : public uikittest::UikitTest {
public:
    // Loading the environment first lets the assertion stop the case before the scene is built; a
    // fatal failure in SetUp skips the test body. The records are cleared last, so calls made
    // during set-up do not count.
    void SetUp() override {
        env = qmtest::loadedEnv();
        ASSERT_NE(env, nullptr);
        UikitTest::SetUp();
        qmtest::clearRecorded(env);
    }
    // The clipboard texts the Java side received, in order.
    std::vector<std::string> copied() {
        std::vector<std::string> out;
        // call[3] is the text; the size test keeps the index reads in range.
        for (const auto& call : qmtest::recorded(env))
            if (call.size() >= 4 && call[0] == "AppActivity" && call[1] == "setClipboardText") out.push_back(call[3]);
        return out;
    }
    JNIEnv* env = nullptr;
};

TEST_F(ClipboardBridgeTest, TheBalloonCopiesItsExactText) {
    // The emoji takes four bytes in UTF-8, while JNI's modified UTF-8 writes it as a surrogate
    // pair, so it shows whether the bridge converts the text.
    const std::vector<std::string> texts = {
        "町に行こう！\nまた明日",
        "emoji \xF0\x9F\x98\x80 and a tab\tstay",
        "  spaces kept  ",
        "",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        qmtest::clearRecorded(env);
        auto* clip = ClipMenuLayer::create(text, Vec2(300, 400));
        scene->addChild(clip, 1000);
        touches.tap(Vec2(300, 430));
        EXPECT_EQ(copied(), std::vector<std::string>{text});
        advance(0.6f);
    }
}

TEST_F(ClipboardBridgeTest, ATapBesideCopiesNothing) {
    auto* clip = ClipMenuLayer::create("秘密", Vec2(300, 400));
    scene->addChild(clip, 1000);
    touches.tap(Vec2(650, 100));
    EXPECT_TRUE(copied().empty());
}

} // namespace
