/*
 * Builds the background, header, rows, scroll view and bar of an item list and hangs them on an
 * owner layer. createUserItemList gets each row from the caller's makeRow, which can start from
 * createRowBase, stacks the rows in a container and passes it with the summed height to
 * createVerticalScrollView. The bar comes last because it is fitted to the finished view. Nothing
 * is stored here between calls: updateScrollBar finds the bar again by its tag on the owner.
 */
#include "Scene/Common/Layer/UserItemList/UserItemListLayout.h"

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "Common/ClosingHeader.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/ScrollBarSprite.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "ui/ScrollView.h"

namespace useritemlist {

void createShadow(vantor::Layer* owner) {
    if (vantor::Sprite* back = vantor::Sprite::create("init/Common/blur_back.png")) {
        back->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        back->setPosition(360.f, 0.f);
        owner->addChild(back, kBackgroundZ, kBackgroundTag);
    }
}

void createHeader(vantor::Layer* owner, const char* title) { addClosingHeader(owner, title, kHeaderZ, kHeaderTag); }

void createUserItemList(vantor::Layer* owner, vantor::ScrollViewDelegate* delegate, const json11::Json& list,
                        const std::function<vantor::Sprite*(const json11::Json&)>& makeRow) {
    vantor::Node* container = vantor::Node::create();
    container->setTag(kContainerTag);
    // The list is read by the keys "0" to "n - 1", not as a JSON array, so the keys must run
    // without a gap.
    const int n = countJsonData(list);
    // The gaps are counted up front and the row heights added in the loop: three rows of 100 start
    // at y 0, 108 and 216 and give 2 * 8 + 300 = 316.
    float contentHeight = kRowGap * (n - 1);
    float y = 0.f;
    for (int i = 0; i < n; ++i) {
        vantor::Sprite* row = makeRow(list[toString(i)]);
        if (row == nullptr) continue;
        const float height = row->getContentSize().height;
        // With the anchor on the bottom edge, y is where the row starts and the next one begins at
        // y + height + kRowGap.
        row->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        row->setPosition(360.f, y);
        container->addChild(row, kRowZ, kRowTag);
        y += height + kRowGap;
        contentHeight += height;
    }
    // With no rows the gap formula gives 8 * -1 = -8, which is no valid height.
    if (n == 0) contentHeight = 0.f;

    vantor::ScrollView* view = createVerticalScrollView(delegate, container, contentHeight, kViewHeight);
    view->setPosition(0.f, 75.f);
    owner->addChild(view, kScrollViewZ, kScrollViewTag);

    if (ScrollBarSprite* bar = ScrollBarSprite::createSimpleVerticalBar(kViewHeight - 10.f)) {
        bar->setPosition(714.f, 620.f);
        bar->updateBarScaleAndPosition(view);
        owner->addChild(bar, kScrollBarZ, kScrollBarTag);
    }
}

vantor::ScrollView* createVerticalScrollView(vantor::ScrollViewDelegate* delegate, vantor::Node* container,
                                             float contentHeight, float viewHeight) {
    vantor::ScrollView* view = vantor::ScrollView::create(vantor::Size(720.f, viewHeight), container);
    view->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(delegate);
    view->setContentSize(vantor::Size(720.f, contentHeight));
    // The offset puts the top edge of the content at the top edge of the view: a content of 2152
    // in a view of 1097 gives -1055. A content of 316 gives 781, so a short list also hangs from
    // the top.
    view->setContentOffset(vantor::Vec2(0.f, viewHeight - contentHeight), false);
    return view;
}

vantor::Sprite* createRowBase(const json11::Json& row) {
    vantor::Sprite* base = vantor::Sprite::create("init/Footer/Menu/UserItemList/list_item.png");
    if (base == nullptr) return nullptr;
    const std::string picturePath = row["item_image_path"].string_value();
    // The path comes from the server, so it is checked before anything is loaded from it. A
    // refusal costs only the picture; the row keeps its text.
    if (!Utility::isServerPicturePathAllowed(picturePath)) {
        QelConsoleUtil::Log("user item list: refused picture path %s", picturePath.c_str());
    } else if (!picturePath.empty()) {
        if (vantor::Sprite* picture = vantor::Sprite::create(picturePath)) {
            picture->setPosition(83.f, 84.f);
            base->addChild(picture);
        }
    }
    vantor::Label* name =
        QELFontUtil::createWithTTFBySystemFontArgument(row["name_and_count"].string_value(), "Helvetica", 30);
    name->setHorizontalAlignment(vantor::TextHAlignment::Left);
    name->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    name->setPosition(170.f, 100.f);
    name->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
    name->setTextColor(vantor::Color4B(88, 54, 1, 255));
    base->addChild(name);
    return base;
}

void updateScrollBar(vantor::Layer* owner, vantor::ScrollView* view) {
    // The cast gives null when the owner has no bar, so a scroll reported before the bar has been
    // added does nothing.
    if (auto* bar = dynamic_cast<ScrollBarSprite*>(owner->getChildByTag(kScrollBarTag))) bar->updateBarScaleAndPosition(view);
}

} // namespace useritemlist
