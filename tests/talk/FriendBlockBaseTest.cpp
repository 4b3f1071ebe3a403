// The swipeable row base: a slide of 0.14 s to the open or closed place, ignored while one
// runs, switching the row's hidden button on or off when it ends; and the row's under line.
#include <gtest/gtest.h>

#include <algorithm>

#include "2d/DrawNode.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "FooterTestSupport.h"
#include "Scene/Talk/Layer/Friend/FriendBlockBase.h"
#include "ui/Button.h"

using footertest::FooterTest;

namespace {

// Fills the base's _content member and both places itself, as a subclass is expected to before the
// first slide, and opens content and button to the checks. WidgetRow below leaves _content unset
// instead, so the two rows cover both ways of finding the content.
class Row : public FriendBlockBase {
public:
    static Row* create() {
        auto* row = new Row();
        row->init();
        row->autorelease();
        row->_content = vantor::Node::create();
        row->addChild(row->_content, 1, kContentTag);
        row->_open_position = vantor::Vec2(-200, 0);
        row->_close_position = vantor::Vec2(0, 0);
        // The button starts disabled to match the closed place. An enabled button later in the
        // test can then come from the end of the opening slide alone.
        row->button = vantor::Menu::create();
        row->button->setEnabled(false);
        row->addChild(row->button, 2, kButtonTag);
        return row;
    }
    vantor::Node* content() const { return _content; }
    vantor::Menu* button = nullptr;
};

class FriendBlockBaseTest : public FooterTest {};

TEST_F(FriendBlockBaseTest, SlidesOpenAndClosedAndSwitchesItsButton) {
    Row* row = Row::create();
    scene->addChild(row);
    // Counted after addChild, because the row draws its line on entering the scene. The z order 3
    // puts the line above the content at 1 and the button at 2.
    int lines = 0;
    for (vantor::Node* child : row->getChildren()) {
        if (dynamic_cast<vantor::DrawNode*>(child) != nullptr && child->getLocalZOrder() == 3) ++lines;
    }
    EXPECT_EQ(lines, 1) << "the under line";

    row->openAction();
    EXPECT_TRUE(row->isBusy());
    // Half of the 0.14 s slide, so the close that follows arrives while the opening still runs.
    // The next step brings the total to 0.17 s, past the end.
    advance(0.07f);
    row->closeAction();  // ignored: the opening slide goes on
    advance(0.1f);
    EXPECT_FALSE(row->isBusy());
    EXPECT_FLOAT_EQ(row->content()->getPositionX(), -200);
    EXPECT_TRUE(row->button->isEnabled());

    row->closeAction();
    advance(0.2f);
    EXPECT_FLOAT_EQ(row->content()->getPositionX(), 0);
    EXPECT_FALSE(row->button->isEnabled());
    // A whole opening and closing leaves the swipe flag off, so the flag does not follow the
    // slides. Here the setter turns it on.
    EXPECT_FALSE(row->getIsSwipe());
    row->setIsSwipe(true);
    EXPECT_TRUE(row->getIsSwipe());
}

// A row whose action button is a widget (the friend row's release button) or a menu.
class WidgetRow : public FriendBlockBase {
public:
    // Exactly one of widget and menu is set, by the argument, and buttonOn() relies on that.
    // Either kind starts off and carries kButtonTag, through which the base can find it.
    static WidgetRow* create(bool widgetButton) {
        auto* row = new WidgetRow();
        row->init();
        row->autorelease();
        vantor::Node* content = vantor::Node::create();
        content->setPosition(vantor::Vec2(0, 0));
        row->addChild(content, 2, kContentTag);  // found by its tag: no member set
        row->_close_position = vantor::Vec2(0, 0);
        row->_open_position = vantor::Vec2(-120, 0);
        if (widgetButton) {
            row->widget = vantor::Button::create();
            row->widget->setTouchEnabled(false);
            row->addChild(row->widget, 1, kButtonTag);
        } else {
            row->menu = vantor::Menu::create();
            row->menu->setEnabled(false);
            row->addChild(row->menu, 1, kButtonTag);
        }
        return row;
    }
    // The two kinds keep their state in different places: a widget in its touch flag, a menu in
    // its enabled flag. With no widget the menu is read without a null check, so the row must come
    // from create().
    bool buttonOn() const { return widget != nullptr ? widget->isTouchEnabled() : menu->isEnabled(); }
    vantor::Node* content() const { return getChildByTag(kContentTag); }
    vantor::Button* widget = nullptr;
    vantor::Menu* menu = nullptr;
};

TEST_F(FriendBlockBaseTest, UnderLineIsOneTwoWideSegmentInTheRowColourAddedOnEveryEntry) {
    WidgetRow* row = WidgetRow::create(true);
    // The parent's reference goes with removeFromParent() below. This one keeps the row alive so
    // that it can enter the scene a second time.
    vantor::RefPtr<WidgetRow> keep(row);
    // Walks the children again on each call, so lines added by a later entry are counted too.
    auto lines = [&] {
        std::vector<vantor::DrawNode*> out;
        for (vantor::Node* child : row->getChildren())
            if (auto* d = dynamic_cast<vantor::DrawNode*>(child)) out.push_back(d);
        return out;
    };
    EXPECT_TRUE(lines().empty()) << "no line before the row enters the scene";
    scene->addChild(row);
    ASSERT_EQ(lines().size(), 1u);
    vantor::DrawNode* line = lines()[0];
    EXPECT_EQ(line->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(line->getLineWidth(), 2.f);
    EXPECT_EQ(line->getSegmentCount(), 1u);
    ASSERT_FALSE(line->getTriangles().empty());
    // The bounds start inverted, so the first corner replaces all four and the result is the box
    // around the whole drawn line.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const auto& t : line->getTriangles()) {
        for (const vantor::Vec2& p : {t.a, t.b, t.c}) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // The colour is 202, 211, 217 with alpha 128, each divided by 255: 202 / 255 = 0.7921569
        // and 128 / 255 = 0.5019608.
        EXPECT_NEAR(t.color.r, 0.7921569f, 1e-6);
        EXPECT_NEAR(t.color.g, 0.827451f, 1e-6);
        EXPECT_NEAR(t.color.b, 0.8509804f, 1e-6);
        EXPECT_NEAR(t.color.a, 0.5019608f, 1e-6);
    }
    // Radius 1 around (0, 1)-(720, 1), round ends.
    EXPECT_NEAR(minY, 0.f, 1e-3);
    EXPECT_NEAR(maxY, 2.f, 1e-3);
    EXPECT_NEAR(minX, -1.f, 1e-3);
    EXPECT_NEAR(maxX, 721.f, 1e-3);

    row->removeFromParent();
    scene->addChild(row);
    EXPECT_EQ(lines().size(), 2u) << "each entry adds one line";
}

TEST_F(FriendBlockBaseTest, SlideTimingBusyDropAndButtonTouchForEachButtonKind) {
    for (bool widgetButton : {true, false}) {
        SCOPED_TRACE(widgetButton ? "widget button" : "menu button");
        WidgetRow* row = WidgetRow::create(widgetButton);
        scene->addChild(row);

        row->openAction();
        EXPECT_TRUE(row->isBusy());
        // At 0.1 of 0.14 s the ease-out gives sin(0.714 * pi / 2), about 0.90, so the content is
        // near -108. That lies between the two bounds, and a linear slide, near -86, would fail
        // the second.
        advance(0.1f);
        EXPECT_GT(row->content()->getPositionX(), -120.f) << "still sliding at 0.1 s";
        EXPECT_LT(row->content()->getPositionX(), -100.f) << "sine ease-out is past 90% at 0.1 s";
        EXPECT_FALSE(row->buttonOn()) << "the button waits for the end of the opening";
        row->closeAction();  // within 0.14 s: dropped
        // The total is now 0.16 s, just past the end of the opening. Had the close been queued or
        // had it replaced the slide, the content would be on its way to 0 here.
        advance(0.06f);
        EXPECT_FALSE(row->isBusy());
        EXPECT_FLOAT_EQ(row->content()->getPositionX(), -120.f) << "the dropped close left it open";
        EXPECT_TRUE(row->buttonOn());

        row->openAction();  // open again: the same place, the button stays on
        advance(0.2f);
        EXPECT_FLOAT_EQ(row->content()->getPositionX(), -120.f);
        EXPECT_TRUE(row->buttonOn());

        row->closeAction();
        // Half of the closing slide. The button is switched at the end of a slide and not at its
        // start, so it must still be on.
        advance(0.07f);
        EXPECT_TRUE(row->buttonOn()) << "on until the closing slide ends";
        advance(0.1f);
        EXPECT_FLOAT_EQ(row->content()->getPositionX(), 0.f);
        EXPECT_FALSE(row->buttonOn());

        row->closeAction();  // closed again: stays closed, button off
        advance(0.2f);
        EXPECT_FLOAT_EQ(row->content()->getPositionX(), 0.f);
        EXPECT_FALSE(row->buttonOn());
        row->removeFromParent();
    }
}

} // namespace
