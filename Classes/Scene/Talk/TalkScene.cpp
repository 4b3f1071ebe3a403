#include "Scene/Talk/TalkScene.h"

#include "2d/Sprite.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Ref.h"
#include "image/Image.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "network/HttpResponse.h"

TalkScene* TalkScene::create(const std::function<void(int)>& userTap) {
    auto* talk = new TalkScene();
    if (talk->init(userTap)) {
        talk->autorelease();
        return talk;
    }
    delete talk;
    return nullptr;
}

bool TalkScene::init(const std::function<void(int)>& userTap) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TalkScene::init()");
    setName("TalkScene");
    userTapCallback = userTap;
    return true;
}

void TalkScene::startTalk1on1(int userMasterId) {
    TalkSocket::emit("start_talk_1on1", json11::Json(json11::Json::object{{"user_master_id", userMasterId}}).dump());
}

void TalkScene::getThumbnailRequest(vantor::Sprite* sprite, int userId) {
    if (sprite == nullptr) return;
    const std::string key = "avatar_" + toString(userId) + ".png";
    if (vantor::Texture2D* cached = vantor::TextureCache::instance().getTextureForKey(key)) {
        sprite->setTexture(cached);
        return;
    }
    const std::string url = HostManager::getInstance()->getHostName() +
                            "town/compose_avatar.php?user_master_id=" + toString(userId) +
                            "&r=" + toString(getRandomInt(0, 10000));
    // The request's callback holds the sprite, so it lives until the request is answered,
    // dropped or withdrawn (the thumbnail group), whichever comes first.
    const vantor::RefPtr<vantor::Sprite> hold(sprite);
    HttpConnectNew::sendHttpRequest(
        sprite, url, "",
        [hold, key](vantor::HttpClient*, vantor::HttpResponse* response) {
            if (response == nullptr) return;
            const std::vector<char>& data = response->getResponseData();
            vantor::RefPtr<vantor::Image> image(new vantor::Image());
            image->release();  // the RefPtr holds the only count
            if (!image->initWithImageData(reinterpret_cast<const unsigned char*>(data.data()), data.size())) {
                QelConsoleUtil::Log("TalkScene::getThumbnailRequest() not an image: %s", key.c_str());
                return;
            }
            if (vantor::Texture2D* texture = vantor::TextureCache::instance().addImage(image.get(), key)) {
                hold->setTexture(texture);
            }
        },
        false, HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL);
}
