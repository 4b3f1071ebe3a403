// Shared fixture of the media suites: the footer fixture (running scene, fake HTTP, base
// URL, stored account, placeholder assets), the debug log on and captured, the manual
// gesture clock, and helpers to find the viewer's and the slide's parts.
#pragma once

#include <string>
#include <vector>

#include "FooterTestSupport.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/MediaList/PhotoSlideLayer.h"
#include "Tools/TGestureRecognizer.h"
#include "base/Log.h"
#include "image/SpriteFrameCache.h"

namespace mediatest {

class MediaTest : public footertest::FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        QelConsoleUtil::setVisibleLog(true);
        log = std::make_unique<vantor::LogCapture>();
        clock = 0;
        TGestureClock::setSource([this] { return clock; });
        MediaListLayer::resetTmpDownloadFileNo();
    }
    void TearDown() override {
        TGestureClock::setSource(nullptr);
        log.reset();
        vantor::SpriteFrameCache::instance().reset();
        FooterTest::TearDown();
    }

    static std::string mediaListUrl() { return std::string(kHost) + "media_list/get_media_list.php?a=a"; }
    static std::string pictureUrl(const std::string& id) {
        return std::string(kHost) + "upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=" + id;
    }
    static std::string movieImageUrl(const std::string& id) {
        return std::string(kHost) + "upload/get_movie_image.php?upload_image_reference_id=" + id;
    }
    static std::string movieUrlUrl(const std::string& id) {
        return std::string(kHost) + "upload/get_movie_url.php?upload_image_reference_id=" + id;
    }
    /// A media-list reply of items (id, type) at currentIndex.
    static std::string listReply(const std::vector<ImageData>& items, int currentIndex) {
        std::string ids, types;
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string sep = i ? "," : "";
            ids += sep + "\"" + std::to_string(i) + "\":\"" + items[i].id + "\"";
            types += sep + "\"" + std::to_string(i) + "\":\"" + items[i].type + "\"";
        }
        return "{\"error_message\":\"\",\"upload_image_reference_ids\":{" + ids + "},\"types\":{" + types +
               "},\"current_index\":" + std::to_string(currentIndex) + "}";
    }
    /// The counter's text, or "" without one.
    static std::string counterText(MediaListLayer* viewer) {
        vantor::Sprite* bar = viewer->getUpsideBar();
        auto* label = bar ? dynamic_cast<vantor::Label*>(bar->getChildByTag(MediaListLayer::kNumberTag)) : nullptr;
        return label ? label->getString() : "";
    }
    /// The picture sprite of a frame of the slide (null without one).
    static vantor::Sprite* frameSprite(PhotoSlideLayer* slide, int tag) {
        vantor::Node* frame = slide ? slide->getPictureFrame(tag) : nullptr;
        if (frame == nullptr || frame->getChildren().empty()) return nullptr;
        return dynamic_cast<vantor::Sprite*>(frame->getChildren().front());
    }
    /// The URLs of the queued requests, front first (the one in flight among them).
    static std::vector<std::string> queuedUrls() {
        std::vector<std::string> out;
        for (HttpConnectNew::Request* r : HttpConnectNew::getRequestList()) out.push_back(r->getUrl());
        return out;
    }
    /// Lines of the debug log containing needle.
    size_t logCount(const std::string& needle) const {
        size_t n = 0;
        for (const std::string& line : log->texts(vantor::LogSink::Console)) n += line.find(needle) != std::string::npos;
        return n;
    }

    std::unique_ptr<vantor::LogCapture> log;
    double clock = 0;
};

} // namespace mediatest
