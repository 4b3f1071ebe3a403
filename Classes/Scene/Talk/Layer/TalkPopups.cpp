/*
 * Fills each popup before adding it to the parent and returns without waiting; the answer to a
 * question comes back only through onYes.
 */
#include "Scene/Talk/Layer/TalkPopups.h"

#include "2d/Node.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/PopupOk.h"
#include "Scene/Talk/Layer/TalkListParts.h"

namespace talk_popups {

void showOk(vantor::Node* parent, const std::string& text, int z) {
    if (parent == nullptr) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(text, [] {}, false);
    parent->addChild(popup, z);
}

void confirm(vantor::Node* parent, const std::string& text, const std::string& action, const std::function<void()>& onYes,
             int z) {
    if (parent == nullptr) return;
    vantor::Label* yes = talk_parts::label(action, 28, vantor::Color4B::RED);
    vantor::Label* no = talk_parts::label("キャンセル", 28, vantor::Color4B(0, 0, 255, 255));
    auto* popup = ChatAndThreadPopupNoYesLayer::create();
    // The No label and its empty action each come before their Yes counterparts; swapping one pair
    // alone would run onYes on "キャンセル".
    popup->setPopup(text, no, yes, [] {}, onYes);
    parent->addChild(popup, z);
}

} // namespace talk_popups
