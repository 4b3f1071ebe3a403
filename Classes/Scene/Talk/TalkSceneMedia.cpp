// The media fetchers of TalkScene: thumbnails, uploaded pictures, movie stills, movie URLs
// and link previews, through the texture cache, the sprite-frame cache and the day's
// link-text files.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Ref.h"
#include "image/Image.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "json/json11.hpp"
#include "net/HostManager.h"
#include "network/HttpResponse.h"

using vantor::RefPtr;

// What one image fetcher differs in; the procedure is the same for all five.
struct TalkScene::ImageFetch {
    std::string key;
    std::string path;  ///< server path and query, after the base URL
    HttpConnectNew::Priority priority;
    HttpConnectNew::RequestTag tag;
    bool frameOnHit;  ///< a cache hit registers the whole-texture frame again
    const char* hitLog;
    const char* requestFailedLog;
    const char* decodeFailedLog;
    std::function<void(vantor::Sprite*, vantor::Texture2D*)> apply;
};

namespace {

void addWholeFrame(vantor::Texture2D* texture, const std::string& key) {
    const vantor::Rect rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                            static_cast<float>(texture->getPixelsHigh()));
    if (vantor::SpriteFrame* frame = vantor::SpriteFrame::create(texture, rect)) {
        vantor::SpriteFrameCache::instance().addSpriteFrame(frame, key);
    }
}

void setWholeTexture(vantor::Sprite* sprite, vantor::Texture2D* texture) { sprite->setTexture(texture); }

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void makeFolder(const std::string& path) {
    QelConsoleUtil::Log("save_path:%s", path.c_str());
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return;
    if (::mkdir(path.c_str(), 0755) == 0) QelConsoleUtil::Log("mkdir:%s", path.c_str());
}

// The file's last line; the whole text when it has no line break; "" when it is missing.
std::string readLastLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    QelConsoleUtil::Log("buf=%s", last.c_str());
    return last;
}

// Writes text to path + ".tmp"; true only when the write and the close both succeeded.
bool writeTemporary(const std::string& path, const std::string& text) {
    std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

// Both texts of a link, cached only when both were written whole: the title file, whose
// presence marks a cached link, comes last, so a half-written pair is never read back.
void storeUrlInfo(const std::string& titlePath, const std::string& title, const std::string& descriptionPath,
                  const std::string& description) {
    const bool written = writeTemporary(titlePath, title) && writeTemporary(descriptionPath, description);
    if (written && std::rename((descriptionPath + ".tmp").c_str(), descriptionPath.c_str()) == 0 &&
        std::rename((titlePath + ".tmp").c_str(), titlePath.c_str()) == 0) {
        return;
    }
    QelConsoleUtil::Log("TalkScene: link text not cached (errno %d)", errno);
    std::remove((titlePath + ".tmp").c_str());
    std::remove((descriptionPath + ".tmp").c_str());
}

} // namespace

void TalkScene::fetchImage(vantor::Sprite* sprite, const ImageFetch& fetch) {
    if (sprite == nullptr) return;
    if (vantor::Texture2D* cached = vantor::TextureCache::instance().getTextureForKey(fetch.key)) {
        QelConsoleUtil::Log("%s", fetch.hitLog);
        if (fetch.frameOnHit) addWholeFrame(cached, fetch.key);
        fetch.apply(sprite, cached);
        return;
    }
    // The callback holds the sprite, so the hold ends with the request however it ends:
    // answered, failed without resend, dropped for a gone owner, or withdrawn.
    const RefPtr<vantor::Sprite> hold(sprite);
    const ImageFetch what = fetch;
    HttpConnectNew::sendHttpRequest(
        sprite, HostManager::getInstance()->getHostName() + fetch.path, "",
        [hold, what](vantor::HttpClient*, vantor::HttpResponse* response) {
            if (response == nullptr || !response->isSucceed()) {
                QelConsoleUtil::Log("%s", what.requestFailedLog);
                return;
            }
            if (!hold->isRunning()) return;  // the screen went away: nothing to show it on
            const std::vector<char>& data = response->getResponseData();
            RefPtr<vantor::Image> image(new vantor::Image());
            image->release();  // the RefPtr holds the only count
            if (data.empty() ||
                !image->initWithImageData(reinterpret_cast<const unsigned char*>(data.data()), data.size())) {
                QelConsoleUtil::Log("%s", what.decodeFailedLog);
                return;
            }
            vantor::Texture2D* texture = vantor::TextureCache::instance().addImage(image.get(), what.key);
            if (texture == nullptr) {
                QelConsoleUtil::Log("%s", what.decodeFailedLog);
                return;
            }
            addWholeFrame(texture, what.key);
            what.apply(hold.get(), texture);
        },
        false, fetch.priority, fetch.tag);
}

void TalkScene::getThumbnailRequest(vantor::Sprite* sprite, int userMasterId) {
    if (sprite == nullptr) return;
    const std::string key = MediaTextureKey::avatar(userMasterId);
    std::string path = "town/compose_avatar.php?user_master_id=" + toString(userMasterId);
    if (vantor::TextureCache::instance().getTextureForKey(key) == nullptr) {
        path += "&r=" + toString(getRandomInt(0, 10000));
    }
    fetchImage(sprite, {key, path, HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL, false,
                        "###cache is used", "サムネイルダウンロード通信失敗", "サムネイル取得失敗", setWholeTexture});
}

void TalkScene::getPictureRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                  std::function<void()> onLoaded, vantor::Size box, bool fill) {
    fetchImage(sprite, {MediaTextureKey::uploadImage(uploadImageReferenceId),
                        "upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=" +
                            uploadImageReferenceId,
                        HttpConnectNew::PRIORITY_PICTURE, HttpConnectNew::TAG_PICTURE, true, "###cache is used",
                        "アップロード画像ダウンロード通信失敗", "アップロード画像取得失敗",
                        [onLoaded, box, fill](vantor::Sprite* s, vantor::Texture2D* t) {
                            adjustPictureSize(s, t, box, fill);
                            onLoaded();
                        }});
}

void TalkScene::getMovieImageRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                     std::function<void()> onLoaded, vantor::Size box, bool fill) {
    fetchImage(sprite, {MediaTextureKey::uploadMovieImage(uploadImageReferenceId),
                        "upload/get_movie_image.php?upload_image_reference_id=" + uploadImageReferenceId,
                        HttpConnectNew::PRIORITY_PICTURE, HttpConnectNew::TAG_PICTURE, true, "###cache is used",
                        "動画画像ダウンロード通信失敗", "動画画像取得失敗",
                        [onLoaded, box, fill](vantor::Sprite* s, vantor::Texture2D* t) {
                            adjustPictureSize(s, t, box, fill);
                            onLoaded();
                        }});
}

void TalkScene::getPictureRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                  std::function<void(vantor::Sprite*, vantor::Texture2D*)> apply) {
    fetchImage(sprite, {MediaTextureKey::uploadImage(uploadImageReferenceId),
                        "upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=" +
                            uploadImageReferenceId,
                        HttpConnectNew::PRIORITY_PICTURE, HttpConnectNew::TAG_PICTURE, true, "###cache is used",
                        "アップロード画像ダウンロード通信失敗", "アップロード画像取得失敗", std::move(apply)});
}

void TalkScene::getMovieImageRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                     std::function<void(vantor::Sprite*, vantor::Texture2D*)> apply) {
    fetchImage(sprite, {MediaTextureKey::uploadMovieImage(uploadImageReferenceId),
                        "upload/get_movie_image.php?upload_image_reference_id=" + uploadImageReferenceId,
                        HttpConnectNew::PRIORITY_PICTURE, HttpConnectNew::TAG_PICTURE, true, "###cache is used",
                        "動画画像ダウンロード通信失敗", "動画画像取得失敗", std::move(apply)});
}

void TalkScene::getUrlImageRequest(vantor::Sprite* sprite, std::string url) {
    fetchImage(sprite, {MediaTextureKey::urlImage(url), "town/get_url_image.php?url=" + URLEncode(url),
                        HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL, true, "cache is used",
                        "URL画像ダウンロード通信失敗", "URL画像取得失敗", setWholeTexture});
}

void TalkScene::getUrlImageRequestForComment(vantor::Sprite* sprite, std::string url) {
    fetchImage(sprite, {MediaTextureKey::urlImageForComment(url), "town/get_url_image2.php?url=" + URLEncode(url),
                        HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL, true, "cache is used",
                        "URL画像ダウンロード通信失敗", "URL画像取得失敗", setWholeTexture});
}

void TalkScene::adjustPictureSize(vantor::Sprite* sprite, vantor::Texture2D* texture, vantor::Size box, bool fill) {
    if (sprite == nullptr || texture == nullptr || box.width <= 0 || box.height <= 0) return;
    float tw = static_cast<float>(texture->getPixelsWide());
    float th = static_cast<float>(texture->getPixelsHigh());
    if (tw <= 0 || th <= 0) return;
    const float bw = box.width, bh = box.height;
    if (fill) {
        sprite->setTexture(texture);
        sprite->setTextureRect(vantor::Rect(0, 0, tw, th));
        sprite->setContentSize(vantor::Size(tw, th));
        const bool wider = tw / bw > th / bh;
        const float scale = wider ? bh / th : bw / tw;
        QelConsoleUtil::Log("scale=%f", scale);
        sprite->setScale(scale);
        if (wider) {
            sprite->setTextureRect(vantor::Rect((tw - bw / scale) / 2, 0, bw / scale, bh / scale));
        } else {
            sprite->setTextureRect(vantor::Rect(0, (th - bh / scale) / 2, bw / scale, bh / scale));
        }
    } else {
        if (!(th < bh && tw < bw)) {
            if (tw / bw > th / bh) {
                th = th * bw / tw;
                tw = bw;
            } else {
                tw = tw * bh / th;
                th = bh;
            }
        }
        // This engine's sprite stretches its picture over its content size, so the fitted
        // size is the content size alone; a scale on top would shrink the picture twice.
        sprite->setTexture(texture);
        sprite->setScale(1.0f);
        sprite->setContentSize(vantor::Size(tw, th));
    }
    const vantor::Size& size = sprite->getContentSize();
    QelConsoleUtil::Log("pict->getContentSize：%f：%f", size.width, size.height);
}

std::string TalkScene::getUrlInfoDayFolder() {
    return Utility::getDownloadSavePath() + "url_info/" + timeToString(getNowTime()).substr(0, 8);
}

void TalkScene::getUrlInfoRequest(vantor::Label* title, vantor::Label* description, std::string url) {
    fetchUrlInfo(title, description, url, "town/get_url_info.php", "_title.txt", "_description.txt");
}

void TalkScene::getUrlInfoRequestForComment(vantor::Label* title, vantor::Label* description, std::string url) {
    fetchUrlInfo(title, description, url, "town/get_url_info2.php", "_title2.txt", "_description2.txt");
}

void TalkScene::fetchUrlInfo(vantor::Label* title, vantor::Label* description, const std::string& url,
                             const std::string& path, const std::string& titleSuffix,
                             const std::string& descriptionSuffix) {
    if (title == nullptr || description == nullptr) return;
    makeFolder(Utility::getDownloadSavePath() + "url_info/");
    const std::string day = getUrlInfoDayFolder();
    makeFolder(day);
    const std::string encoded = URLEncode(url);
    const std::string titlePath = day + "/" + encoded + titleSuffix;
    const std::string descriptionPath = day + "/" + encoded + descriptionSuffix;
    if (isFile(titlePath)) {
        title->setString(readLastLine(titlePath));
        description->setString(readLastLine(descriptionPath));
        return;
    }
    // Both labels are held by the callback, so a reply never finds them freed and every
    // end of the request lets them go.
    const RefPtr<vantor::Label> titleHold(title), descriptionHold(description);
    HttpConnectNew::sendHttpRequest(
        title, HostManager::getInstance()->getHostName() + path + "?url=" + encoded, "",
        [titleHold, descriptionHold, titlePath, descriptionPath](vantor::HttpClient*, vantor::HttpResponse* response) {
            if (response == nullptr || !response->isSucceed()) {
                QelConsoleUtil::Log("URL情報取得通信失敗");
                return;
            }
            const std::string body = response->getResponseDataString();
            QelConsoleUtil::Log("str=%s,", body.c_str());
            std::string error;
            const json11::Json json = json11::Json::parse(body, error);
            const std::string titleText = json["title"].is_string() ? json["title"].string_value() : "";
            const std::string descriptionText =
                json["description"].is_string() ? json["description"].string_value() : "";
            titleHold->setString(titleText);
            descriptionHold->setString(descriptionText);
            storeUrlInfo(titlePath, titleText, descriptionPath, descriptionText);
        },
        false, HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL);
}

void TalkScene::getMovieURLRequest(vantor::Ref* owner, std::string uploadImageReferenceId,
                                   std::function<void(std::string)> onUrl) {
    HttpConnectNew::sendHttpRequest(
        owner,
        HostManager::getInstance()->getHostName() + "upload/get_movie_url.php?upload_image_reference_id=" +
            uploadImageReferenceId,
        "",
        [onUrl](vantor::HttpClient*, vantor::HttpResponse* response) {
            if (response == nullptr || !response->isSucceed()) {
                QelConsoleUtil::Log("動画URLダウンロード通信失敗");
                return;
            }
            if (onUrl) onUrl(response->getResponseDataString());
        },
        false, HttpConnectNew::PRIORITY_PICTURE, HttpConnectNew::TAG_PICTURE);
}
