/*
 * Builds a title bar from a HeaderData record and runs its search mode. onEnter creates the bar
 * sprite first and then hangs the requested parts on it, each under a tag by which later code
 * finds, replaces or fades it. The search button swaps the title and buttons for an edit box and a
 * cancel button, and searchEnd swaps them back. Edit box events come back to this object as
 * delegate and lead through execSearch to the screen's search callback. _search_now_flg makes the
 * bar claim touches anywhere while text is being edited.
 */
#include "Common/HeaderLayer.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/PopupParts.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/Button.h"

using vantor::Vec2;

namespace {

const std::string kFolder = "init/Common/Header/";
const char* const kButtonSound = "init/SE/button.mp3";
constexpr float kDesignHeight = 1280.f;
constexpr float kTapDistance = 50.f;
constexpr float kFade = 0.2f;
constexpr float kTouchBlock = 0.3f;
constexpr float kOpenDelay = 0.01f;
constexpr float kSearchEndDelay = 0.1f;
constexpr int kEditBoxMaxLength = 250;

// What each design looks like.
struct Design {
    const char* bar;
    const char* returnButton;
    const char* searchButton;  // null: no search in this design
    const char* cancelButton;
    float titleSize;
    vantor::Color4B titleColor;
    bool outline;
    vantor::Color4B outlineColor;
    int outlineWidth;
};

// Returns a reference to a function-level static, so it stays valid for the caller. Both wood
// types share one entry, and a type without a case gets the normal look.
const Design& designOf(HeaderLayer::DesignType type) {
    static const Design normal{"bk_header.png", "bt_return.png", nullptr, nullptr, 42.f, vantor::Color4B::WHITE,
                               true, vantor::Color4B(199, 79, 33, 255), 2};
    static const Design green{"header_green.png", "bt_return_for_green.png", "bt_search.png", "bt_cancel.png", 28.f,
                              vantor::Color4B::WHITE, true, vantor::Color4B::WHITE, 0};
    static const Design wood{"header_wood.png", "bt_return_wood.png", "bt_search_wood.png", "bt_cancel_wood.png", 28.f,
                             vantor::Color4B(82, 58, 0, 255), false, vantor::Color4B::WHITE, 0};
    switch (type) {
    case HeaderLayer::GREEN: return green;
    case HeaderLayer::WOOD:
    case HeaderLayer::WOOD_GACHA: return wood;
    default: return normal;
    }
}

void playButtonSound() { vantor::AudioEngine::instance().playEffect(kButtonSound, false, 1.0f, 0.0f, 1.0f); }

} // namespace

HeaderLayer* HeaderLayer::create(HeaderData* data, DesignType design) {
    auto* bar = new HeaderLayer();
    return vantor::autoreleaseIfInit(bar, bar->init(data, design));
}

HeaderLayer* HeaderLayer::create(HeaderData* data) { return create(data, NORMAL); }

bool HeaderLayer::init(HeaderData* data, DesignType design) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("HeaderLayer::init()");
    _design_type = design;
    // A plain pointer, kept alive by making the record a child of the bar. A null record is
    // accepted and gives a bar without title or buttons.
    _header_data = data;
    if (data) addChild(data, 0);
    return true;
}

void HeaderLayer::onEnter() {
    Layer::onEnter();
    // Built at the first entry; a bar that enters again keeps its parts.
    if (_touch_listener) return;
    initEventListener();
    // Must come before the parts below, which are children of the bar sprite; their add methods
    // return without effect when it is missing.
    createHeaderBack();
    if (!_header_data) return;
    const std::string title = _header_data->getTitle();
    if (!title.empty()) createTitle(title);
    if (auto onReturn = _header_data->getOnTouchReturnButton()) addReturnFunction(onReturn);
    auto onInput = _header_data->getOnInputSearchBox();
    auto onEnd = _header_data->getOnEndSearch();
    // Either callback is enough to bring the search button, so the other may be empty and is
    // tested before it is called.
    if (onInput || onEnd) addSearchFunction(onInput, onEnd);
    if (auto onList = _header_data->getOnGachaClothesList()) addGachaClothesListFunction(onList);
    // This button shares its tag with the costume list button, so when both callbacks are set,
    // this one replaces the other.
    if (auto onSettings = _header_data->getOnNotificationConfigure()) addNotificationConfigureFunction(onSettings);
}

void HeaderLayer::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

// Outside a search, only touches on the bar are claimed, and those beside it pass on to the screen
// below. While _search_now_flg is up, a touch anywhere is claimed.
bool HeaderLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    if (_search_now_flg) return true;
    return Utility::containsPoint(getHeaderBack(), touch->getLocation());
}
void HeaderLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void HeaderLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void HeaderLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

vantor::Sprite* HeaderLayer::getHeaderBack() const {
    // Looked up by tag at each call, so a bar that has been rebuilt or removed never leaves a
    // stale pointer behind. Callers have to handle null.
    return dynamic_cast<vantor::Sprite*>(getChildByTag(TAG_BAR_BACK));
}

vantor::Node* HeaderLayer::getSearchBoxBack() const {
    vantor::Sprite* back = getHeaderBack();
    return back ? back->getChildByTag(TAG_SEARCH_BOX) : nullptr;
}

vantor::EditBox* HeaderLayer::getEditBox() const {
    vantor::Node* box = getSearchBoxBack();
    return box ? dynamic_cast<vantor::EditBox*>(box->getChildByTag(TAG_EDIT_BOX)) : nullptr;
}

float HeaderLayer::barMid() const {
    vantor::Sprite* back = getHeaderBack();
    return back ? back->getContentSize().height / 2.f : 0.f;
}

// Removing the old bar also removes the title and buttons hung on it, so a caller that rebuilds
// the bar has to add them again.
void HeaderLayer::createHeaderBack() {
    removeChildByTag(TAG_STATUS_STRIP);
    removeChildByTag(TAG_BAR_BACK);
    auto* strip = vantor::Sprite::create(kFolder + "bk_header_black_android.png");
    // The bar hangs directly below the strip: a strip 40 high puts its top edge at 1240. Without
    // the strip picture the height counts as 0 and the bar starts at 1280.
    const float stripHeight = strip ? strip->getContentSize().height : 0.f;
    if (strip) {
        strip->setAnchorPoint(Vec2(0.f, 1.f));
        strip->setPosition(0.f, kDesignHeight);
        addChild(strip, 10, TAG_STATUS_STRIP);
    }
    if (auto* back = vantor::Sprite::create(kFolder + designOf(_design_type).bar)) {
        back->setAnchorPoint(Vec2(0.f, 1.f));
        back->setPosition(0.f, kDesignHeight - stripHeight);
        addChild(back, 0, TAG_BAR_BACK);
    }
}

void HeaderLayer::updateHeaderBackPositionYFromStanderd(float offset) {
    vantor::Node* strip = getChildByTag(TAG_STATUS_STRIP);
    vantor::Node* back = getHeaderBack();
    if (!strip || !back) return;
    // The offset is added to the normal place and does not accumulate over calls. With a strip 40
    // high, an offset of -10 gives 1230, and a later 0 gives 1240 again.
    back->setPosition(0.f, kDesignHeight - strip->getContentSize().height + offset);
}

vantor::FiniteTimeAction* HeaderLayer::createAnimationShow() {
    return vantor::EaseExponentialOut::create(vantor::FadeIn::create(kFade));
}

vantor::FiniteTimeAction* HeaderLayer::createAnimationHide() {
    return vantor::EaseExponentialOut::create(vantor::FadeOut::create(kFade));
}

void HeaderLayer::createTitle(const std::string& title) {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    // The old label goes first, so calling this again changes the title instead of laying a second
    // one over it.
    back->removeChildByTag(TAG_TITLE);
    const Design& design = designOf(_design_type);
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(title, "Helvetica", design.titleSize);
    if (!label) return;
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    label->setTextColor(design.titleColor);
    if (design.outline) label->enableOutline(design.outlineColor, design.outlineWidth);
    label->setPosition(back->getContentSize().width / 2.f, barMid());
    back->addChild(label, 2, TAG_TITLE);
}

vantor::Button* HeaderLayer::makeButton(const std::string& image, const std::function<void()>& onTap) {
    auto* button = vantor::Button::create(image);
    if (!button) return nullptr;
    button->setSwallowTouches(true);
    button->setPropagateTouchEvents(true);
    button->addTouchEventListener([onTap](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        auto* pressed = static_cast<vantor::Button*>(sender);
        const Vec2 moved = pressed->getTouchEndPosition() - pressed->getTouchBeganPosition();
        // A drag is not a tap. A finger that ends 30 across and 40 up from its start has moved
        // exactly 50 and is refused; 30 and 39 make about 49.2 and pass.
        if (std::sqrt(moved.x * moved.x + moved.y * moved.y) >= kTapDistance) return;
        if (onTap) onTap();
    });
    return button;
}

void HeaderLayer::addReturnFunction(const std::function<void()>& callback) {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    back->removeChildByTag(TAG_RETURN);
    auto* button = makeButton(kFolder + designOf(_design_type).returnButton, [this, callback] {
        playButtonSound();
        // The callback may remove the screen together with this bar, as addClosingHeader's does.
        // Running it from an action a moment later keeps the button from being destroyed inside
        // its own touch handler.
        runAction(vantor::Sequence::create(vantor::DelayTime::create(kOpenDelay), vantor::CallFunc::create(callback),
                                           nullptr));
    });
    if (!button) return;
    button->setPosition(43.f, barMid());
    back->addChild(button, 3, TAG_RETURN);
}

void HeaderLayer::addSearchFunction(const std::function<void(std::string)>& onInput,
                                    const std::function<void()>& onEnd) {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    back->removeChildByTag(TAG_SEARCH);
    // Both callbacks are stored before the design is checked, so they are replaced even when no
    // button follows.
    _on_input_search_box = onInput;
    _on_end_search = onEnd;
    const char* image = designOf(_design_type).searchButton;
    if (!image) return;  // the plain design has no search
    auto* button = makeButton(kFolder + image, [this] {
        playButtonSound();
        // The block lasts 0.3 s and the fades 0.2 s, so touches are held off until the parts have
        // changed places.
        appearModalLayer(kTouchBlock);
        showEditBoxSearch();
        hideReturnButton();
        hideTitle();
        hideSearchButton();
    });
    if (!button) return;
    button->setPosition(681.f, barMid());
    back->addChild(button, 4, TAG_SEARCH);
}

// The callback is run directly from the tap, without the sound and delay of the return button.
void HeaderLayer::addGachaClothesListFunction(const std::function<void()>& callback) {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    back->removeChildByTag(TAG_GACHA_OR_SETTINGS);
    auto* button = makeButton(kFolder + "bt_costume_list.png", callback);
    if (!button) return;
    button->setPosition(633.f, barMid());
    back->addChild(button, 7, TAG_GACHA_OR_SETTINGS);
}

void HeaderLayer::addNotificationConfigureFunction(const std::function<void()>& callback) {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    back->removeChildByTag(TAG_GACHA_OR_SETTINGS);
    auto* button = makeButton(kFolder + "bt_setting.png", callback);
    if (!button) return;
    button->setPosition(675.f, barMid());
    back->addChild(button, 7, TAG_GACHA_OR_SETTINGS);
}

// --- Showing and hiding ---

void HeaderLayer::showPart(vantor::Node* part, const Vec2& position) {
    if (!part) return;
    // Undoes the touch lock that hidePart puts on a button.
    if (auto* button = dynamic_cast<vantor::Button*>(part)) button->setTouchEnabled(true);
    // A fade-out still running would work against the new fade-in, so it is stopped before the
    // opacity is reset.
    part->stopAllActions();
    part->setOpacity(0);
    part->setPosition(position);
    part->runAction(createAnimationShow());
}

void HeaderLayer::hidePart(vantor::Node* part) {
    if (!part) return;
    // A faded-out button stays in place but takes no touch: the search box lies over
    // the return button, and a tap there must not leave the screen.
    if (auto* button = dynamic_cast<vantor::Button*>(part)) button->setTouchEnabled(false);
    // The opacity is left as it is, so a part caught halfway through its fade-in goes out from
    // there without a jump.
    part->stopAllActions();
    part->runAction(createAnimationHide());
}

void HeaderLayer::showTitle() {
    vantor::Sprite* back = getHeaderBack();
    if (back) showPart(back->getChildByTag(TAG_TITLE), Vec2(back->getContentSize().width / 2.f, barMid()));
}
void HeaderLayer::hideTitle() {
    if (vantor::Sprite* back = getHeaderBack()) hidePart(back->getChildByTag(TAG_TITLE));
}
void HeaderLayer::showReturnButton() {
    if (vantor::Sprite* back = getHeaderBack()) showPart(back->getChildByTag(TAG_RETURN), Vec2(43.f, barMid()));
}
void HeaderLayer::hideReturnButton() {
    if (vantor::Sprite* back = getHeaderBack()) hidePart(back->getChildByTag(TAG_RETURN));
}
void HeaderLayer::showSearchButton() {
    if (vantor::Sprite* back = getHeaderBack()) showPart(back->getChildByTag(TAG_SEARCH), Vec2(681.f, barMid()));
}
void HeaderLayer::hideSearchButton() {
    if (vantor::Sprite* back = getHeaderBack()) hidePart(back->getChildByTag(TAG_SEARCH));
}

// --- Search ---

void HeaderLayer::createSearchEndButton() {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    back->removeChildByTag(TAG_CANCEL);
    const char* image = designOf(_design_type).cancelButton;
    if (!image) return;
    auto* button = makeButton(kFolder + image, [this] {
        playButtonSound();
        searchEnd();
    });
    if (!button) return;
    button->setZoomScale(0.f);
    button->setOpacity(0);
    button->setPosition(645.f, barMid());
    back->addChild(button, 5, TAG_CANCEL);
    // The button was added with opacity 0, so this fade is what makes it visible.
    button->runAction(createAnimationShow());
}

void HeaderLayer::showEditBoxSearch() {
    vantor::Sprite* back = getHeaderBack();
    if (!back) return;
    createSearchEndButton();

    back->removeChildByTag(TAG_SEARCH_BOX);
    auto* box = vantor::Sprite::create(kFolder + "editbox_search_back.png");
    if (!box) return;
    box->setOpacity(0);
    // Lets the edit box, the buttons and the placeholder inside fade along with the box, which is
    // the only node given the action.
    box->setCascadeOpacityEnabled(true);
    box->setAnchorPoint(Vec2(0.f, 0.5f));
    box->setPosition(17.f, barMid());
    back->addChild(box, 6, TAG_SEARCH_BOX);
    box->runAction(createAnimationShow());
    const float boxMid = box->getContentSize().height / 2.f;

    if (vantor::EditBox* edit =
            createEditBox(kFolder + "editbox_search.png", kEditBoxMaxLength, vantor::EditBox::InputMode::SINGLE_LINE)) {
        edit->setAnchorPoint(Vec2(0.f, 0.5f));
        edit->setPosition(46.f, boxMid);
        box->addChild(edit, 0, TAG_EDIT_BOX);
    }
    // Called after the edit box has been added, because openEditBoxSoon finds it by tag at once
    // and keeps that result.
    openEditBoxSoon();

    if (auto* clear = makeButton(kFolder + "bt_delete.png", [this] {
            // Looks the edit box up at the time of the tap. During the closing fade this button is
            // still there but the edit box is already gone, and the lookup then gives null.
            if (vantor::EditBox* edit = getEditBox()) edit->setText("");
        })) {
        clear->setZoomScale(0.f);
        clear->setPosition(box->getContentSize().width - 25.f, boxMid);
        box->addChild(clear, 0);
    }
    if (auto* loupe = makeButton(kFolder + "inner_editbox_loupe.png", [this] { openEditBoxSoon(); })) {
        loupe->setZoomScale(0.f);
        loupe->setPosition(30.f, boxMid);
        box->addChild(loupe, 0);
    }
}

void HeaderLayer::openEditBoxSoon() {
    // The search may end within the delay. The weak reference covers an edit box that has been
    // destroyed, and the parent test one that is still referenced but out of the scene.
    vantor::WeakRef<vantor::EditBox> box(getEditBox());
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kOpenDelay), vantor::CallFunc::create([box] {
                                           vantor::EditBox* edit = box.get();
                                           if (edit && edit->getParent()) edit->openKeyboard();
                                       }),
                                       nullptr));
}

vantor::EditBox* HeaderLayer::createEditBox(const std::string& background, int maxLength,
                                            vantor::EditBox::InputMode mode) {
    auto* frame = vantor::NineSliceSprite::create(background);
    // The edit box takes its size from the background picture; without the picture it is made with
    // size 0 by 0.
    const vantor::Size size = frame ? frame->getContentSize() : vantor::Size(0.f, 0.f);
    auto* edit = vantor::EditBox::create(size, frame);
    if (!edit) return nullptr;
    edit->setInputMode(mode);
    edit->setFontColor(vantor::Color3B::BLACK);
    edit->setFont("Helvetica", 30.f);
    edit->setReturnType(vantor::EditBox::KeyboardReturnType::SEARCH);
    // Sends the editing events to the editBox methods below, which keep the placeholder current
    // and start the search.
    edit->setDelegate(this);
    edit->setMaxLength(maxLength);
    return edit;
}

void HeaderLayer::editBoxEditingDidBegin(vantor::EditBox* editBox) {
    // Built anew for the edit box now being edited, with swallow false.
    recreateKeyboardCloseDetectLayer(editBox, false);
    updatePlaceholder(editBox->getText());
    QelConsoleUtil::Log("editBoxEditingDidBegin");
    _search_now_flg = true;
    QelConsoleUtil::Log("HeaderLayer::_search_now_flg=true");
}

void HeaderLayer::editBoxEditingDidEnd(vantor::EditBox* editBox) { updatePlaceholder(editBox->getText()); }

void HeaderLayer::editBoxTextChanged(vantor::EditBox* editBox, const std::string& text) {
    updatePlaceholder(text);
    // The search runs on each reported change, so results can follow the typing before the return
    // key is pressed.
    execSearch(editBox);
}

void HeaderLayer::editBoxReturn(vantor::EditBox* editBox) {
    updatePlaceholder(editBox->getText());
    execSearch(editBox);
}

void HeaderLayer::execSearch(vantor::EditBox* editBox) {
    // The flag is lowered 0.1 s later and not at once, so a touch arriving in between is still
    // claimed by onTouchBegan.
    scheduleOnce(
        [this](float) {
            _search_now_flg = false;
            QelConsoleUtil::Log("HeaderLayer::_search_now_flg=false");
        },
        kSearchEndDelay, "search_end");
    QelConsoleUtil::Log("editBoxReturn");
    // A null edit box is treated as an empty text.
    const std::string text = editBox ? editBox->getText() : std::string();
    if (!text.empty())
        removePlaceholder();
    else
        createPlaceholder();
    // An empty text brings back the placeholder but does not run the search callback.
    if (!text.empty() && _on_input_search_box) {
        auto callback = _on_input_search_box;  // the screen may change the bar meanwhile
        callback(text);
    }
}

void HeaderLayer::updatePlaceholder(const std::string& text) {
    if (!text.empty())
        removePlaceholder();
    else
        createPlaceholder();
}

void HeaderLayer::createPlaceholder() {
    const std::string text = _header_data ? _header_data->getSearchPlaceholderText() : std::string();
    vantor::Node* box = getSearchBoxBack();
    if (text.empty() || !box) return;
    // Removing the earlier label first keeps repeated calls, such as several changes that end in
    // an empty text, from stacking labels.
    box->removeChildByTag(TAG_PLACEHOLDER);
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 30.f);
    if (!label) return;
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B::GRAY);
    label->enableOutline(vantor::Color4B::BLACK, 0);
    label->setAnchorPoint(Vec2(0.f, 0.5f));
    label->setPosition(53.f, box->getContentSize().height / 2.f);
    box->addChild(label, 1, TAG_PLACEHOLDER);
}

void HeaderLayer::removePlaceholder() {
    const std::string text = _header_data ? _header_data->getSearchPlaceholderText() : std::string();
    // Without a placeholder text createPlaceholder adds no label, so there is nothing to look for.
    if (text.empty()) return;
    if (vantor::Node* box = getSearchBoxBack()) box->removeChildByTag(TAG_PLACEHOLDER);
}

void HeaderLayer::searchEnd() {
    // The end callback at the bottom may drop the bar; this reference keeps the object alive until
    // the method returns.
    vantor::RefPtr<HeaderLayer> hold(this);
    if (vantor::Sprite* back = getHeaderBack()) {
        // The parts on their way out keep no tag, so that only live parts are found.
        for (int tag : {TAG_CANCEL, TAG_SEARCH_BOX}) {
            vantor::Node* part = back->getChildByTag(tag);
            if (!part) continue;
            // The edit box leaves at once instead of fading. A keyboard opening still pending from
            // openEditBoxSoon then finds no parent and does nothing.
            if (tag == TAG_SEARCH_BOX) part->removeChildByTag(TAG_EDIT_BOX);
            // With the tag gone, a search reopened during the fade adds its own parts without
            // touching these, which remove themselves when the fade ends.
            part->setTag(vantor::Node::INVALID_TAG);
            part->stopAllActions();
            part->runAction(vantor::Sequence::create(createAnimationHide(), vantor::RemoveSelf::create(), nullptr));
        }
    }
    appearModalLayer(kTouchBlock);
    showReturnButton();
    showTitle();
    showSearchButton();
    // Run last, when the title and buttons have been restored, so changes the callback makes to
    // the bar are not overwritten here.
    if (_on_end_search) {
        auto callback = _on_end_search;
        callback();
    }
}

void HeaderLayer::appearModalLayer(float duration) {
    // Replacing an earlier block restarts the time: a second call 0.2 s after a first one of 0.3 s
    // blocks until 0.5 s. At z 9 the block lies above the bar sprite and below the status strip.
    removeChildByTag(TAG_TOUCH_BLOCK);
    auto* block = vantor::Layer::create();
    popup_parts::swallowAllTouches(block);
    addChild(block, 9, TAG_TOUCH_BLOCK);
    block->runAction(
        vantor::Sequence::create(vantor::DelayTime::create(duration), vantor::RemoveSelf::create(), nullptr));
}

void HeaderLayer::recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow) {
    // The test handed over answers true for a touch outside the search box, and false for one on
    // the box or when there is no bar.
    popup_parts::replaceKeyboardCloser(this, 11, TAG_KEYBOARD_CLOSE, editBox, swallow, [this](vantor::Touch* touch) {
        if (!getHeaderBack()) return false;
        return !Utility::containsPoint(getSearchBoxBack(), touch->getLocation());
    });
}
