// The talk drawer of the town (node name "TalkScene") and the media fetchers that every
// screen showing pictures uses. For now only the avatar-thumbnail fetcher that the main
// menu's profile card needs; the drawer itself comes with the chat hub.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

namespace vantor {
class Sprite;
}

class TalkScene : public vantor::Layer {
public:
    /// Replaces the sprite's picture by the avatar thumbnail of userId: at once when the
    /// texture cache holds "avatar_" + id + ".png", otherwise once it has been fetched
    /// from "town/compose_avatar.php" (queued behind every other request as a thumbnail;
    /// not resent; the decoded picture is cached under that key). The sprite is kept alive
    /// until the fetch is over; a reply that does not decode leaves its picture as it is.
    static void getThumbnailRequest(vantor::Sprite* sprite, int userId);

protected:
    TalkScene() = default;
};
