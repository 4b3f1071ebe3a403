// The swipeable row base: a slide of 0.14 s to the open or closed place, ignored while one
// runs, switching the row's hidden button on or off when it ends; and the row's under line.
#include <gtest/gtest.h>

#include "2d/DrawNode.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "FooterTestSupport.h"
#include "Scene/Talk/Layer/Friend/FriendBlockBase.h"

using footertest::FooterTest;

namespace {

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
    int lines = 0;
    for (vantor::Node* child : row->getChildren()) {
        if (dynamic_cast<vantor::DrawNode*>(child) != nullptr && child->getLocalZOrder() == 3) ++lines;
    }
    EXPECT_EQ(lines, 1) << "the under line";

    row->openAction();
    EXPECT_TRUE(row->isBusy());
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
    EXPECT_FALSE(row->getIsSwipe());
    row->setIsSwipe(true);
    EXPECT_TRUE(row->getIsSwipe());
}

} // namespace
