// What the detail's post block and its reply blocks build alike: labels, board sprites,
// invisible tap targets, the way up to the town and the drawer, the tile mosaic and the
// numeric reading of ids. Internal to the thread detail's sources.
#pragma once

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/Utility.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "net/TalkSocket.h"

namespace threadreply {

/// The sprite of file, or null when the file is missing.
inline vantor::Sprite* part(vantor::Node* parent, const char* file, const vantor::Vec2& anchor, const vantor::Vec2& at, int z) {
    vantor::Sprite* sprite = vantor::Sprite::create(file);
    if (sprite == nullptr) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

/// A left-aligned Helvetica label added at z 200.
inline vantor::Label* label(vantor::Node* parent, const std::string& text, float size, const vantor::Color4B& colour,
                            const vantor::Vec2& anchor, const vantor::Vec2& at) {
    vantor::Label* l = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    l->setTextColor(colour);
    l->setHorizontalAlignment(vantor::TextHAlignment::Left);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 200);
    return l;
}

/// A transparent sprite of w x h (no texture), opacity 0.
inline vantor::Sprite* invisibleArea(float w, float h) {
    vantor::Sprite* area = vantor::Sprite::create();
    area->setTextureRect(vantor::Rect(0, 0, w, h));
    area->setOpacity(0);
    return area;
}

/// The detail, the town and the drawer are ancestors or near relatives of every block:
/// the way up is tried first, then the scene is searched as usual. Null when absent.
inline vantor::Node* findNamed(vantor::Node* from, const std::string& name) {
    for (vantor::Node* n = from->getParent(); n != nullptr; n = n->getParent()) {
        if (n->getName() == name) return n;
    }
    return Utility::searchNodeByName(from, name);
}

/// The tile boxes of n attachments, as in the post list.
inline std::vector<ThreadScrollLayer::CommentBlockSprite::TileBox> tileBoxes(int n) {
    return ThreadScrollLayer::CommentBlockSprite::tileBoxes(n);
}

/// The socket error popup over the town, or over the running scene without one.
inline void showSocketError(vantor::Node* from) {
    vantor::Node* host = findNamed(from, "TownScene");
    if (host == nullptr) host = vantor::Director::getInstance()->getRunningScene();
    if (host == nullptr) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(TalkSocket::kErrorMessage, [] {}, false);
    host->addChild(popup, 21);
}

} // namespace threadreply
