// The talk drawer of the town (node name "TalkScene") and the media fetchers that every
// screen showing pictures uses.
//
// Media fetchers (static; TalkSceneMedia.cpp): each looks its medium up in the engine's
// texture cache under its MediaTextureKey and, on a miss, asks the game server through
// the request queue: thumbnails, link images and link texts with priority and tag -9999,
// pictures, movie stills and movie URLs with -9998, always with an empty body, no resend
// and the target as the requesting object (so a screen withdraws them by tag or by
// target). A fetched picture goes into the texture cache and, as a whole-texture frame,
// into the sprite-frame cache under the same key. Every image fetch holds its sprite until
// the request is over, however it ends (reply, failure, drop, withdrawal); a reply for a
// sprite that has left the running scene is dropped. Link texts are kept in files for the
// day: Resources/url_info/<YYYYMMDD>/<encoded link>_title.txt and _description.txt
// ("_title2.txt" / "_description2.txt" for thread comments); the two labels are held by
// the fetch until it is over, and a file is cached only once it was written whole.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "math/Math.h"
#include "net/HttpConnectNew.h"

namespace vantor {
class Label;
class Sprite;
class Texture2D;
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

    // --- Media fetchers ---

    /// The avatar thumbnail of userMasterId as the sprite's texture ("town/compose_avatar.php").
    static void getThumbnailRequest(vantor::Sprite* sprite, int userMasterId);
    /// An uploaded picture, fitted into box by adjustPictureSize, then onLoaded (at once
    /// when it is cached). onLoaded must be callable.
    static void getPictureRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                  std::function<void()> onLoaded, vantor::Size box, bool fill);
    /// The same for the still image of an uploaded movie.
    static void getMovieImageRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                     std::function<void()> onLoaded, vantor::Size box, bool fill);
    /// Sets texture on sprite and fits it into box: fill covers the box and crops the
    /// picture's centre; otherwise the picture is shrunk to fit (never enlarged).
    static void adjustPictureSize(vantor::Sprite* sprite, vantor::Texture2D* texture, vantor::Size box, bool fill);
    /// The preview image of a link in a chat message ("town/get_url_image.php").
    static void getUrlImageRequest(vantor::Sprite* sprite, std::string url);
    /// The preview image of a link in a thread comment ("town/get_url_image2.php").
    static void getUrlImageRequestForComment(vantor::Sprite* sprite, std::string url);
    /// The preview title and description of a link in a chat message ("town/get_url_info.php").
    static void getUrlInfoRequest(vantor::Label* title, vantor::Label* description, std::string url);
    /// The same for a thread comment ("town/get_url_info2.php").
    static void getUrlInfoRequestForComment(vantor::Label* title, vantor::Label* description, std::string url);
    /// The reply text of "upload/get_movie_url.php" for the upload, handed to onUrl. The
    /// caller keeps owner alive or withdraws the request.
    static void getMovieURLRequest(vantor::Sprite* owner, std::string uploadImageReferenceId,
                                   std::function<void(std::string)> onUrl);

    /// The day folder of the link-text cache: save path + "url_info/" + today's YYYYMMDD.
    static std::string getUrlInfoDayFolder();

protected:
    TalkScene() = default;

private:
    struct ImageFetch;
    static void fetchImage(vantor::Sprite* sprite, const ImageFetch& fetch);
    static void fetchUrlInfo(vantor::Label* title, vantor::Label* description, const std::string& url,
                             const std::string& path, const std::string& titleSuffix,
                             const std::string& descriptionSuffix);
};
