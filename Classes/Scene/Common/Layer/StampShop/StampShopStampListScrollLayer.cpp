/*
 * Lays out a package's stamps as buttons in a scrolling grid and enlarges the tapped one for a
 * moment. init keeps the reply and works out the top row's index; the first onEnter builds the
 * view, with createList filling the container and the stamps vector. Rows are numbered from the
 * bottom, because y grows upwards, while the reply's order runs from the top. A tap goes to
 * selectStamp, which relies on the tags and on each stamp's running actions to undo an earlier
 * selection.
 */
#include "Scene/Common/Layer/StampShop/StampShopStampListScrollLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopParts.h"

#include "2d/Sprite.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "ui/Button.h"

StampShopStampListScrollLayer* StampShopStampListScrollLayer::create(const json11::Json& reply) {
    auto* layer = new StampShopStampListScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(reply));
}

bool StampShopStampListScrollLayer::init(const json11::Json& reply) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StampShopStampListScrollLayer::init()");
    data = reply;
    const int n = countJsonData(data["stamp_list"]);
    // Index of the top row, not the number of rows: 8 stamps give 7 / 4 = 1 and 9 give 8 / 4 = 2.
    // An empty list gets 0 explicitly.
    topRow = n > 0 ? (n - 1) / kColumns : 0;
    return true;
}

void StampShopStampListScrollLayer::onEnter() {
    Layer::onEnter();
    // The view is found by its tag, so entering again keeps the existing grid and its scroll
    // position.
    if (getChildByTag(kScrollViewTag) == nullptr) createScrollView();
}

void StampShopStampListScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void StampShopStampListScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void StampShopStampListScrollLayer::createScrollView() {
    // createList runs here as an argument, so stamps is already filled when the first picture's
    // height is read below.
    vantor::ScrollView* view = stampshop::addListView(this, this, kViewHeight, kScrollViewTag, createList(), kContainerTag);
    // Without stamps there is no first picture to measure: its height counts as 0.
    const float h0 = stamps.empty() ? 0.f : stamps.front()->getContentSize().height;
    const float r = static_cast<float>(topRow);
    // With pictures 200 high and topRow 9 this is 9 * 92 + 75 + 270 + 150 = 1323. Only the first
    // stamp is measured, so the sum assumes pictures of equal height.
    const float content = r * (h0 * kStampScale) + 75.f + r * 30.f + 150.f;
    view->setContentSize(vantor::Size(720.f, content));
    // Puts the content's top edge at the view's top edge: for a content height of 1323 the offset
    // is 699 - 1323 = -624.
    view->setContentOffset(vantor::Vec2(0.f, kViewHeight - content), false);
}

vantor::Node* StampShopStampListScrollLayer::createList() {
    vantor::Layer* container = vantor::Layer::create();
    const json11::Json& list = data["stamp_list"];
    const int n = countJsonData(list);
    // Starts one above the top row because the first stamp already lowers it. Nine stamps thus use
    // rows 2, 1 and 0, the ninth standing alone in row 0.
    int row = topRow + 1;
    stamps.clear();
    for (int i = 0; i < n; ++i) {
        const int c = i % kColumns;
        if (c == 0) --row;
        // stamp_list is read as an object with the keys "0", "1" and so on, not as a JSON array.
        const std::string path = list[toString(i)]["image_path"].string_value();
        vantor::Button* stamp =
            vantor::Button::create(Utility::isServerPicturePathAllowed(path) ? path : std::string(), "", "",
                                   vantor::Widget::TextureResType::LOCAL);
        stamp->setZoomScale(0);
        // Touches must also reach the scroll view, or a drag that starts on a stamp would not
        // scroll. The distance check in the listener then tells a tap from such a drag.
        stamp->setSwallowTouches(false);
        stamp->setScale(kStampScale);
        const float w = stamp->getContentSize().width, h = stamp->getContentSize().height;
        // The centre of column c: with a width of 200 (92 scaled), column 0 is at 46 + 60 = 106
        // and column 1 at 30 + 92 + 46 + 60 = 228.
        stamp->setPosition(c * 30.f + c * (w * kStampScale) + (w * kStampScale) / 2 + 60.f,
                           row * 20.f + row * (h * kStampScale) + 200.f);
        stamp->addTouchEventListener([this](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            auto* b = static_cast<vantor::Widget*>(sender);
            if (calculateDistance(b->getTouchBeganPosition(), b->getTouchEndPosition()) > kTapDistance) return;
            vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
            QelConsoleUtil::Log("スタンプをタッチしたら拡大するよ！");
            selectStamp(b);
        });
        container->addChild(stamp, kStampTag, kStampTag);
        stamps.push_back(stamp);
    }
    return container;
}

void StampShopStampListScrollLayer::selectStamp(vantor::Node* stamp) {
    createWhiteShadow();
    for (vantor::Node* s : stamps) {
        if (s->getTag() != kSelectedTag) continue;
        // Besides the scaling this cancels the old stamp's 3 s timer, which would otherwise remove
        // the veil of the new selection too early.
        s->stopAllActions();
        s->runAction(vantor::ScaleTo::create(0.2f, kStampScale));
        s->setLocalZOrder(kStampTag);
        s->setTag(kStampTag);
    }
    // When the same stamp is tapped again, this drops the shrinking just started in the loop, so
    // it grows again and its 3 s start anew.
    stamp->stopAllActions();
    stamp->runAction(vantor::ScaleTo::create(0.2f, kSelectedScale));
    stamp->setLocalZOrder(kSelectedTag);
    stamp->setTag(kSelectedTag);
    // Runs beside the growing, so the 3 s count from the tap. The timer belongs to the stamp and
    // ends with it.
    stamp->runAction(vantor::Sequence::create(vantor::DelayTime::create(3.f), vantor::CallFunc::create([this, stamp] {
                                                  removeWhiteShadow();
                                                  stamp->runAction(vantor::ScaleTo::create(0.2f, kStampScale));
                                                  stamp->setLocalZOrder(kStampTag);
                                                  stamp->setTag(kStampTag);
                                              }),
                                              nullptr));
}

void StampShopStampListScrollLayer::createWhiteShadow() {
    // Clearing first keeps at most one veil, however quickly stamps are tapped.
    removeWhiteShadow();
    auto* view = dynamic_cast<vantor::ScrollView*>(getChildByTag(kScrollViewTag));
    if (view == nullptr) return;
    vantor::Sprite* veil = vantor::Sprite::create();
    veil->setTextureRect(vantor::Rect(0.f, 0.f, 720.f, view->getContentSize().height));
    veil->setColor(vantor::Color3B(255, 255, 255));
    veil->setOpacity(200);
    veil->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    veil->setPosition(0.f, 0.f);
    // As a child of the container the veil scrolls with the stamps, and its z lies between that of
    // resting stamps and the enlarged one.
    view->getContainer()->addChild(veil, kVeilTag, kVeilTag);
}

void StampShopStampListScrollLayer::removeWhiteShadow() {
    auto* view = dynamic_cast<vantor::ScrollView*>(getChildByTag(kScrollViewTag));
    if (view == nullptr || view->getContainer() == nullptr) return;
    view->getContainer()->removeChildByTag(kVeilTag, true);
}
