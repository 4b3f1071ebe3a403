/*
 * Creates sprites that fetch their own picture over HTTP. The factories only store the address and
 * callback; onEnter sends the request, and getImageCallback decodes the reply into a texture and
 * then notifies the callback. Until that happens the sprite is usable but has no picture.
 */
#include "net/AsyncDownloadSprite.h"

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "image/Image.h"
#include "image/Texture2D.h"
#include "net/HostManager.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

AsyncDownloadSprite* AsyncDownloadSprite::createWithImageUrl(const std::string& url) {
    return createWithImageUrl(url, Callback());
}

AsyncDownloadSprite* AsyncDownloadSprite::createWithImageUrl(const std::string& url, const Callback& callback) {
    auto* sprite = new AsyncDownloadSprite();
    if (!sprite->initWithImageUrl(url, callback)) {
        // The object is not in the autorelease pool yet, so a failed init has to delete it
        // directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

AsyncDownloadSprite* AsyncDownloadSprite::createWithUploadImageReferenceId(const std::string& id) {
    return createWithUploadImageReferenceId(id, Callback());
}

AsyncDownloadSprite* AsyncDownloadSprite::createWithUploadImageReferenceId(const std::string& id,
                                                                           const Callback& callback) {
    if (id.empty()) {
        QelConsoleUtil::Log("AsyncDownloadSprite: the upload image reference id is empty; a sprite without a request is returned");
        // The callback is dropped here, since no reply will ever come to trigger it.
        return createNoImage();
    }
    // The id is decimal text from the server; encoded, it can only ever be this value.
    return createWithImageUrl(HostManager::getInstance()->getHostName() + kUploadImagePath + URLEncode(id), callback);
}

AsyncDownloadSprite* AsyncDownloadSprite::createNoImage() {
    auto* sprite = new AsyncDownloadSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool AsyncDownloadSprite::initWithImageUrl(const std::string& imageUrl, const Callback& callback) {
    if (!Sprite::init()) return false;
    QelConsoleUtil::Log("AsyncDownloadSprite::init()");
    url = imageUrl;
    _callback = callback;
    return true;
}

bool AsyncDownloadSprite::initNoImage() {
    if (!Sprite::init()) return false;
    QelConsoleUtil::Log("AsyncDownloadSprite::init()");
    return true;
}

void AsyncDownloadSprite::onEnter() {
    Sprite::onEnter();
    // Sprites from createNoImage have an empty address and stop here.
    if (!url.empty()) getImageRequest(url);
}

void AsyncDownloadSprite::getImageRequest(const std::string& imageUrl) {
    auto* request = new vantor::HttpRequest();
    request->setUrl(imageUrl);
    request->setRequestType(vantor::HttpRequest::Type::GET);
    request->setResponseCallback(this, &AsyncDownloadSprite::getImageCallback);
    vantor::HttpClient* client = vantor::HttpClient::getInstance();
    // The timeouts are set on the shared client, not on this request, so they are not private to
    // this sprite.
    client->setTimeoutForConnect(4);
    client->setTimeoutForRead(6);
    client->send(request);
    // This gives up the reference from new; the client holds its own while the request is under
    // way.
    request->release();
}

void AsyncDownloadSprite::getImageCallback(vantor::HttpClient* /*client*/, vantor::HttpResponse* response) {
    if (!response || !response->isSucceed() || response->getResponseCode() != 200) return;
    const std::vector<char>& body = response->getResponseData();
    if (body.empty()) return;

    vantor::RefPtr<vantor::Image> image(new vantor::Image());
    // new starts with one reference and the RefPtr adds a second. Releasing one leaves the RefPtr
    // as sole owner, so each early return below frees the image. The texture follows the same
    // pattern.
    image->release();
    if (!image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size())) return;
    vantor::RefPtr<vantor::Texture2D> texture(new vantor::Texture2D());
    texture->release();
    if (!texture->initWithImage(image.get())) return;

    setTexture(texture.get());
    // The sprite was initialised without a picture, so its rectangle has to be set from the
    // texture's size for the picture to show in full.
    setTextureRect(vantor::Rect(0.f, 0.f, static_cast<float>(texture->getPixelsWide()),
                                static_cast<float>(texture->getPixelsHigh())));
    // The sprite may have been taken out of its parent while the request was running; the callback
    // is then skipped, though the texture is already set.
    if (_callback && getParent()) _callback(this);
}
