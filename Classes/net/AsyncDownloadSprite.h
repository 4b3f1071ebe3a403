// A sprite that loads its picture from a URL (or an uploaded image's reference id) each
// time it enters a scene, through the shared HTTP client (GET, 4 s to connect, 6 s to
// read).
//
// A reply that failed, is not status 200, is empty or does not decode leaves the sprite
// without a picture and calls nothing. A picture that arrives becomes the texture, with
// the whole picture as the texture rectangle; the callback then runs when one is set
// and the sprite still has a parent. The request holds the sprite until its reply has
// been handled.
#pragma once

#include <functional>
#include <string>

#include "2d/Sprite.h"

namespace vantor {
class HttpClient;
class HttpResponse;
}

class AsyncDownloadSprite : public vantor::Sprite {
public:
    using Callback = std::function<void(AsyncDownloadSprite*)>;

    /// The address of an uploaded image, after the server base URL, before the id.
    static constexpr const char* kUploadImagePath =
        "upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=";

    static AsyncDownloadSprite* createWithImageUrl(const std::string& url);
    static AsyncDownloadSprite* createWithImageUrl(const std::string& url, const Callback& callback);
    /// The uploaded image with this reference id (decimal text); for an empty id, a
    /// sprite without picture that asks for nothing.
    static AsyncDownloadSprite* createWithUploadImageReferenceId(const std::string& id);
    static AsyncDownloadSprite* createWithUploadImageReferenceId(const std::string& id, const Callback& callback);
    /// A plain sprite with no picture and no address.
    static AsyncDownloadSprite* createNoImage();

    virtual bool initWithImageUrl(const std::string& url, const Callback& callback);
    virtual bool initNoImage();

    void onEnter() override;
    void getImageRequest(const std::string& url);
    void getImageCallback(vantor::HttpClient* client, vantor::HttpResponse* response);

    const std::string& getUrl() const { return url; }

protected:
    AsyncDownloadSprite() = default;

private:
    std::string url;
    Callback _callback;
};
