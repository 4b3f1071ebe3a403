// The screens the footer and the menu open, as they stand until their own subsystems
// build them: each swallows every touch while shown and leaves its parent through its
// return button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/NgUserList/NgUserListLayer.h"
#include "Scene/Common/Layer/NotificationList/NotificationListLayer.h"
#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

using footertest::FooterTest;

namespace {

struct Screen {
    const char* name;
    const char* title;  // "" for none
    std::function<vantor::Node*(vantor::Node* host)> make;
};

class StandInScreensTest : public FooterTest {};

TEST_F(StandInScreensTest, SwallowTouchesAndCloseByTheirReturnButton) {
    const Screen screens[] = {
        {"NgUserListLayer", "ブロック設定", [](vantor::Node*) { return NgUserListLayer::create(); }},
        {"NotificationListLayer", "通知", [](vantor::Node*) { return NotificationListLayer::create(); }},
    };
    // A screen below that claims every touch it is offered.
    auto* below = vantor::Layer::create();
    int touchesBelow = 0;
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](vantor::Touch*, vantor::Event*) {
        ++touchesBelow;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    scene->addChild(below, 0);

    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        vantor::Node* screen = s.make(scene);
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen, 1);
        frame();
        auto* title = dynamic_cast<vantor::Label*>(screen->getChildByName(standin::kTitleName));
        if (*s.title) {
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->getString(), s.title);
        } else {
            EXPECT_EQ(title, nullptr);
        }

        tap(vantor::Vec2(360, 640));
        EXPECT_EQ(touchesBelow, 0);
        EXPECT_EQ(screen->getParent(), scene);

        clearSounds();
        tap(standin::kReturnButtonPosition);
        frame();
        EXPECT_EQ(scene->getChildrenCount(), 2u);  // the camera and the screen below
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        touchesBelow = 0;
    }
}

} // namespace
