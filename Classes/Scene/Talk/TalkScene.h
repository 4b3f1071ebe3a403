// The talk drawer of the town (node name "TalkScene") and the media fetchers that every
// screen showing pictures uses. For now the avatar-thumbnail fetcher that the main
// menu's profile card needs, and the drawer's least form: the town layer adds it to the
// town scene (z 10, tag 10) once the area socket is in and hands it the user-tap
// callback, and startTalk1on1 asks the room socket for a one-to-one room. The drawer's
// pages, lists and slide come with the chat hub.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"

namespace vantor {
class Sprite;
}

class TalkScene : public vantor::Layer {
public:
    /// A new drawer whose user-tap callback is userTap; null when init fails.
    static TalkScene* create(const std::function<void(int)>& userTap);
    virtual bool init(const std::function<void(int)>& userTap);

    /// Room socket "start_talk_1on1" with {"user_master_id": id}.
    void startTalk1on1(int userMasterId);

    /// Called with a user id when the player taps another user's avatar or thumbnail.
    std::function<void(int)> userTapCallback;

    /// Replaces the sprite's picture by the avatar thumbnail of userId: at once when the
    /// texture cache holds "avatar_" + id + ".png", otherwise once it has been fetched
    /// from "town/compose_avatar.php" (queued behind every other request as a thumbnail;
    /// not resent; the decoded picture is cached under that key). The sprite is kept alive
    /// until the fetch is over; a reply that does not decode leaves its picture as it is.
    static void getThumbnailRequest(vantor::Sprite* sprite, int userId);

protected:
    TalkScene() = default;
};
