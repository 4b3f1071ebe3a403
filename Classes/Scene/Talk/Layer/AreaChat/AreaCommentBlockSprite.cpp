/*
 * Gives the room row its area behaviour: a tapped medium opens the area's viewer with this row's
 * message id, and a layout request goes to the area list.
 */
#include "Scene/Talk/Layer/AreaChat/AreaCommentBlockSprite.h"

#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"

bool AreaCommentBlockSprite::init() {
    if (!CommentBlockSprite::init()) return false;
    _is_ng = false;
    return true;
}

vantor::Node* AreaCommentBlockSprite::createMediaViewer() {
    return MediaListLayer::createForAreaChatScrollLayer(_talk_id);
}

void AreaCommentBlockSprite::relayoutList() {
    // When holdingList gives no AreaChatScrollLayer the cast is null and nothing is laid out.
    if (auto* list = dynamic_cast<AreaChatScrollLayer*>(holdingList())) list->calcScroll(false);
}
