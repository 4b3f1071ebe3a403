/*
 * Assembles the terms popup as one frame sprite carrying the labels and two menus, and reports the
 * player's answer to whoever opened it. init only blocks touches, so a new instance shows nothing
 * until setPopup has run; that call belongs once to an instance, since each one adds another frame
 * and overwrites _frame. Both answer buttons pass through answer, which runs the chosen callback
 * and then takes the layer off its parent.
 */
#include "Scene/Title/Layer/Terms/TermsYesNoLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Common/WebViewLoadLayer.h"
#include "Tools/QELFontUtil.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "net/HostManager.h"

namespace {
// The same picture is loaded into two sprites because a node can have only one parent and the item
// needs one per state. A picture that cannot be loaded is replaced by an empty sprite, so the item
// still exists and can be found by its name.
vantor::MenuItemSprite* imageItem(const std::string& path, const char* name, const vantor::MenuCallback& callback) {
    vantor::Sprite* normal = vantor::Sprite::create(path);
    vantor::Sprite* pressed = vantor::Sprite::create(path);
    if (!normal) normal = vantor::Sprite::create();
    if (!pressed) pressed = vantor::Sprite::create();
    vantor::MenuItemSprite* item = vantor::MenuItemSprite::create(normal, pressed, callback);
    item->setName(name);
    return item;
}

vantor::Label* text(const std::string& s, const vantor::Color4B& colour, bool topAligned) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(s, "Helvetica", 26);
    label->setTextColor(colour);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    if (topAligned) label->setVerticalAlignment(vantor::TextVAlignment::Top);
    return label;
}
}  // namespace

bool TermsYesNoLayer::init() {
    if (!Layer::init()) return false;
    setName("TermsYesNoLayer");
    popup_parts::swallowAllTouches(this);
    return true;
}

void TermsYesNoLayer::setPopup(const std::string&, const Callback& onDisagree, const Callback& onAgree) {
    _frame = vantor::Sprite::create("init/Common/popup_620_600.png");
    // Without the picture an empty sprite takes the size 620 x 600, so the offsets from the
    // frame's centre still work: the title lands at (310, 300 + 215) = (310, 515) in the frame.
    if (!_frame) {
        _frame = vantor::Sprite::create();
        _frame->setContentSize(vantor::Size(620, 600));
    }
    _frame->setPosition(360.f, 640.f);
    addChild(_frame, 0);
    const float w = _frame->getContentSize().width;
    const float h = _frame->getContentSize().height;

    if (vantor::Sprite* plate = vantor::Sprite::create("init/Tutorial/bk_title_s.png")) {
        plate->setPosition(w / 2, h / 2 + 215);
        _frame->addChild(plate, 0);
    }
    vantor::Label* title = text(kTitle, vantor::Color4B(107, 73, 45, 255), false);
    title->setPosition(w / 2, h / 2 + 215);
    _frame->addChild(title, 1);
    vantor::Label* first = text(kText1, vantor::Color4B::BLACK, true);
    first->setPosition(w / 2, h / 2 + 115);
    _frame->addChild(first, 1);
    vantor::Label* second = text(kText2, vantor::Color4B::BLACK, true);
    second->setPosition(w / 2, h / 2);
    _frame->addChild(second, 1);

    // The page becomes a child of the layer, not of the frame, so its z is compared with the
    // frame's 0 and it goes away together with the popup.
    vantor::Menu* terms = vantor::Menu::create(imageItem("init/Tutorial/bt_terms.png", kTermsItemName, [this](vantor::Ref*) {
        addChild(WebViewLoadLayer::create(HostManager::getInstance()->getHostName() + "user/index.php?&p=page__agreement",
                                          "利用規約", ""),
                 kWebPageZ);
    }), nullptr);
    terms->setPosition(w / 2, h / 2 - 115);
    _frame->addChild(terms);

    // The lambdas copy onDisagree and onAgree, since the references given to setPopup may be gone
    // by the time of the tap.
    vantor::Menu* answers = vantor::Menu::create(
        imageItem("init/Tutorial/bt_disagree.png", kDisagreeItemName, [this, onDisagree](vantor::Ref*) { answer(onDisagree); }),
        imageItem("init/Tutorial/bt_consent.png", kConsentItemName, [this, onAgree](vantor::Ref*) { answer(onAgree); }),
        nullptr);
    answers->alignItemsHorizontallyWithPadding(30);
    answers->setPosition(w / 2, h / 2 - 200);
    _frame->addChild(answers);

    // Labels and menus are children of the frame, so scaling the frame alone makes the whole popup
    // grow.
    _frame->setScale(0.f);
    for (vantor::Node* child : getChildren()) child->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
}

// hold keeps the layer alive until the function returns, even if the callback already removes it.
// The callback runs while the popup is still in the tree, and an empty one simply closes it.
void TermsYesNoLayer::answer(const Callback& callback) {
    vantor::RefPtr<TermsYesNoLayer> hold(this);
    const Callback run = callback;  // the menu that holds callback goes with the layer
    if (run) run();
    removeFromParent();
}
