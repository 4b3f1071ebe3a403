/*
 * Shows a list of pictures and movies full screen, one at a time, with a bar above and a bar
 * below. The items come from the caller (LOCAL) or from a server request sent on entering; both
 * ways end in createPhotoSlideLayer. From then on the slide drives the viewer through callbacks:
 * these move _current_index, refresh the counter and the download button, and hand back the next
 * item to preload. Saving a picture runs from startDownload through the request and a temporary
 * file to the gallery, whose answer comes back on the main thread.
 */
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/MediaList/PhotoSlideLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "image/Image.h"
#include "input/EventListener.h"
#include "json/json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"
#include "platform/SaveImageIntoCamerarollOrGallery.h"
#include "ui/Button.h"

// Shared by all viewers and raised by one for each download request. The value goes into the name
// of the temporary file when the picture is written.
int MediaListLayer::_tmp_download_file_no = 0;

namespace {

// The temporary file of a gallery save goes whatever the gallery answered.
void removeTemporaryFile(const std::string& path) {
    // Logs only when a file was really removed.
    if (vantor::FileUtils::instance().removeFile(path)) QelConsoleUtil::Log("一時ファイル削除");
}

} // namespace

// Shows items the caller already holds, with no list request. startIndex is not checked here;
// createPhotoSlideLayer does that. A non-empty onDelete also makes the delete button appear.
MediaListLayer* MediaListLayer::createWithImageDataVector(const std::vector<ImageData>& items, int startIndex,
                                                          const std::function<void(int)>& onDelete) {
    auto* layer = new MediaListLayer();
    if (layer->initWithImageDataVector(items, startIndex, LOCAL, onDelete)) {
        layer->autorelease();
        return layer;
    }
    // The layer has not been autoreleased at this point, so it is deleted directly.
    delete layer;
    return nullptr;
}

// Starts at the first item; the null callback becomes an empty function, so there is no delete
// button.
MediaListLayer* MediaListLayer::createWithImageDataVector(const std::vector<ImageData>& items) {
    return createWithImageDataVector(items, 0, nullptr);
}

// Only the id and the list type are stored here. The items are fetched in onEnter, so a viewer
// that is not on stage sends nothing.
MediaListLayer* MediaListLayer::createWithRelatedPrimaryId(const std::string& relatedPrimaryId, ListType listType) {
    auto* layer = new MediaListLayer();
    if (layer->initWithRelatedPrimaryId(relatedPrimaryId, listType)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

MediaListLayer* MediaListLayer::createForAreaChatScrollLayer(const std::string& areaTalkId) {
    return createWithRelatedPrimaryId(areaTalkId, AREA_TALK);
}

MediaListLayer* MediaListLayer::createForTalkScrollLayer(const std::string& talkId) {
    return createWithRelatedPrimaryId(talkId, TALK);
}

MediaListLayer* MediaListLayer::createForThreadScrollLayer(const std::string& writeThreadImageId) {
    return createWithRelatedPrimaryId(writeThreadImageId, WRITE_THREAD);
}

// The two reply factories differ in what kind of id they carry, and the list type tells the server
// which one it is getting.
MediaListLayer* MediaListLayer::createForThreadReplyLayerByWriteReplyImageId(const std::string& writeReplyImageId) {
    return createWithRelatedPrimaryId(writeReplyImageId, WRITE_REPLY_BY_WRITE_REPLY_IMAGE_ID);
}

MediaListLayer* MediaListLayer::createForThreadReplyLayerByWriteThreadImageId(const std::string& writeThreadImageId) {
    return createWithRelatedPrimaryId(writeThreadImageId, WRITE_REPLY_BY_WRITE_THREAD_IMAGE_ID);
}

// Pending requests hold callbacks with a plain pointer to this viewer, so they are dropped before
// it is gone. onExit does the same when the viewer merely leaves the stage.
MediaListLayer::~MediaListLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool MediaListLayer::initWithImageDataVector(const std::vector<ImageData>& items, int index, int listType,
                                             const std::function<void(int)>& onDelete) {
    if (!Layer::init()) return false;
    _items = items;
    _current_index = index;
    _list_type = listType;
    _on_delete = onDelete;
    // Lets a fade of the viewer reach its children; the bars set the same flag to pass it on to
    // their buttons.
    setCascadeOpacityEnabled(true);
    return true;
}

// Sets no delete callback, so viewers filled from the server get no delete button.
bool MediaListLayer::initWithRelatedPrimaryId(const std::string& relatedPrimaryId, int listType) {
    if (!Layer::init()) return false;
    _related_primary_id = relatedPrimaryId;
    _list_type = listType;
    setCascadeOpacityEnabled(true);
    return true;
}

// The names the server expects in list_type. LOCAL falls to the empty default, and onEnter does
// not send a request for it.
std::string MediaListLayer::listTypeText(int listType) {
    switch (listType) {
    case AREA_TALK: return "area_talk";
    case TALK: return "talk";
    case WRITE_THREAD: return "write_thread";
    case WRITE_REPLY_BY_WRITE_REPLY_IMAGE_ID: return "write_reply_by_write_reply_image_id";
    case WRITE_REPLY_BY_WRITE_THREAD_IMAGE_ID: return "write_reply_by_write_thread_image_id";
    default: return "";
    }
}

// The bars come before the slide because createPhotoSlideLayer looks them up by tag to set the
// download button and the counter. For a server list the bars stand alone until the reply arrives.
void MediaListLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    createBack();
    createUpsideUI();
    createDownsideUI();
    if (_list_type == LOCAL) {
        createPhotoSlideLayer();
    } else {
        getMediaListRequest(_related_primary_id, _list_type);
    }
}

void MediaListLayer::onExit() {
    Layer::onExit();
    // A reply arriving after the viewer has left must not build a slide in it.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

void MediaListLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

// Takes the touch so that the viewer acts as a modal page; swiping is left to the slide layer.
bool MediaListLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void MediaListLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void MediaListLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void MediaListLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void MediaListLayer::createBack() {
    vantor::Sprite* back = vantor::Sprite::create();
    // A sprite without a texture gets its size from the rectangle and its colour from setColor,
    // which gives a plain black page.
    back->setTextureRect(vantor::Rect(0, 0, 720, 1280));
    back->setColor(vantor::Color3B::BLACK);
    back->setPosition(360.f, 640.f);
    addChild(back, kBackZ);
}

// Builds a button that looks the same pressed and unpressed; disabled may be empty for buttons
// that are not switched off. onTap is copied into the listener, so the caller's function need not
// outlive the call.
vantor::Button* MediaListLayer::makeButton(const std::string& normal, const std::string& disabled,
                                           const std::function<void()>& onTap) {
    vantor::Button* button = vantor::Button::create(normal, normal, disabled);
    button->setZoomScale(0);
    button->addTouchEventListener([onTap](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        auto* pressed = static_cast<vantor::Button*>(sender);
        // A finger that travelled kTapDistance or more between press and release was dragging, so
        // the release does not count as a tap.
        if (calculateDistance(pressed->getTouchBeganPosition(), pressed->getTouchEndPosition()) >= kTapDistance) return;
        onTap();
    });
    return button;
}

void MediaListLayer::createUpsideUI() {
    vantor::Sprite* bar = vantor::Sprite::create();
    bar->setTextureRect(vantor::Rect(0, 0, 720, kBarHeight));
    bar->setColor(vantor::Color3B::BLACK);
    // Anchored at its upper-left corner, the bar hangs down from kSlideHeight. hideUpsideUi and
    // showUpsideUi rely on this anchor for their target positions.
    bar->setAnchorPoint(vantor::Vec2(0, 1));
    bar->setPosition(0, kSlideHeight);
    bar->setCascadeOpacityEnabled(true);
    addChild(bar, kUpsideZ, kUpsideTag);

    const float middle = bar->getContentSize().height / 2;
    _return_button = makeButton("init/MediaList/bt_return.png", "", [this] { onTouchReturnButton(); });
    _return_button->setPosition(50.f, middle);
    bar->addChild(_return_button);

    // The delete button exists only when the caller gave a callback, so _delete_button is not set
    // here otherwise.
    if (_on_delete) {
        _delete_button = makeButton("init/MediaList/bt_delete.png", "", [this] { onTouchDeleteButton(); });
        _delete_button->setPosition(670.f, middle);
        bar->addChild(_delete_button);
    }
}

void MediaListLayer::createDownsideUI() {
    vantor::Sprite* bar = vantor::Sprite::create();
    bar->setTextureRect(vantor::Rect(0, 0, 720, kBarHeight));
    bar->setColor(vantor::Color3B::BLACK);
    // Anchored at its lower-left corner, so y = 0 is fully shown and y = -height fully hidden.
    bar->setAnchorPoint(vantor::Vec2(0, 0));
    bar->setPosition(0, 0);
    bar->setCascadeOpacityEnabled(true);
    addChild(bar, kDownsideZ, kDownsideTag);

    vantor::Button* download = makeButton("init/MediaList/bt_download.png", "init/MediaList/bt_download_disable.png",
                                          [this] { startDownload(); });
    download->setPosition(666.f, bar->getContentSize().height / 2);
    // Nothing to save until the slide shows an item.
    download->setEnabled(false);
    // The tag is how getDownloadButton finds the button again; no member keeps it.
    bar->addChild(download, 1, kDownloadButtonTag);
}

void MediaListLayer::onTouchReturnButton() {
    // The short delay moves the removal to a later frame, after the button's own touch handler has
    // returned. Removing at once could destroy the button while its handler is still running.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.01f), vantor::RemoveSelf::create(true)));
}

void MediaListLayer::onTouchDeleteButton() {
    // Waits as the return button does, then reports the index before removing the viewer. The
    // index is read when the callback runs, so it names the item on show at that moment.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.01f), vantor::CallFunc::create([this] {
                                           if (_on_delete) _on_delete(_current_index);
                                       }),
                                       vantor::RemoveSelf::create(true)));
}

void MediaListLayer::getMediaListRequest(const std::string& relatedPrimaryId, int listType) {
    const std::string url = HostManager::getInstance()->getHostName() + "media_list/get_media_list.php?a=a";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id") +
                             "&related_primary_id=" + relatedPrimaryId + "&list_type=" + listTypeText(listType);
    // The request is registered under this viewer, which is what lets onExit and the destructor
    // cancel it and makes the captured pointer usable in the callback.
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getMediaListCallback(text); }, true);
}

void MediaListLayer::getMediaListCallback(const std::string& reply) {
    QelConsoleUtil::Log("result:\n%s", reply.c_str());
    std::string parseError;
    // json11 gives a null value for text it cannot parse, and error_message reads as empty there,
    // so such a reply goes on to the range test below.
    const json11::Json json = json11::Json::parse(reply, parseError);
    if (!json["error_message"].string_value().empty()) return;

    const json11::Json& ids = json["upload_image_reference_ids"];
    const json11::Json& types = json["types"];
    // ids and types are objects keyed "0", "1" and so on, and not arrays, hence the text keys in
    // the loop.
    const int n = countJsonData(ids);
    const int index = json["current_index"].int_value();
    // A list without items, or an index outside it, has nothing to show: the viewer stays
    // as after an error rather than read an item that does not exist.
    if (n <= 0 || index < 0 || index >= n) {
        QelConsoleUtil::Log("MediaListLayer: no item to show (n=%d, current_index=%d)", n, index);
        return;
    }
    std::vector<ImageData> items;
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string key = toString(i);
        // A missing type reads as an empty text; updateDownloadButtonByCurrentImage then leaves
        // the button as it is.
        items.emplace_back(ids[key].string_value(), types[key].string_value());
    }
    // Items and index are replaced together, after the checks, so a refused reply leaves both as
    // they were.
    _items = std::move(items);
    _current_index = index;
    createPhotoSlideLayer();
}

// Answers the "no item" value for a place outside the list, which the slide takes as the end in
// that direction.
ImageData MediaListLayer::itemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(_items.size())) return ImageData();
    return _items[static_cast<size_t>(index)];
}

// False for an empty list at any index, so callers that test it may index _items directly.
bool MediaListLayer::hasCurrentItem() const {
    return _current_index >= 0 && _current_index < static_cast<int>(_items.size());
}

// The size is cast to int before the subtraction, so an empty list gives -1 and not a huge
// unsigned number. With 3 items, index 1 has a next one (2 <= 2) and index 2 has none.
bool MediaListLayer::hasNextIndex() const { return _current_index + 1 <= static_cast<int>(_items.size()) - 1; }

// Tests _current_index; the argument is not read, and the callers here pass that same index.
bool MediaListLayer::hasPrevIndex(int) const { return _current_index - 1 >= 0; }

void MediaListLayer::createPhotoSlideLayer() {
    // An empty local list, or a start outside it, leaves the page empty as after an error.
    if (!hasCurrentItem()) {
        QelConsoleUtil::Log("MediaListLayer: no item at index %d of %d", _current_index,
                            static_cast<int>(_items.size()));
        return;
    }
    // The slide starts with three items: for a list of 3 opened at index 0 it gets "no item", item
    // 0 and item 1.
    const ImageData prev = hasPrevIndex(_current_index) ? itemAt(_current_index - 1) : ImageData();
    const ImageData current = itemAt(_current_index);
    const ImageData next = hasNextIndex() ? itemAt(_current_index + 1) : ImageData();
    updateDownloadButtonByCurrentImage();

    // The slide keeps no list of its own: it asks for further items through the first two
    // callbacks and has the bars hidden and shown through the other two. All four capture this
    // viewer, and the slide is added below as its child.
    PhotoSlideLayer* slide = PhotoSlideLayer::create(
        PhotoSlideLayer::FIT_WHOLE_PICTURE, vantor::Size(720.f, kSlideHeight), prev, current, next,
        [this] { return onPrevImage(); }, [this] { return onNextImage(); },
        [this] {
            hideUpsideUi();
            hideDownsideUi();
        },
        [this] {
            showUpsideUi();
            showDownsideUi();
        });
    if (slide == nullptr) return;
    addChild(slide, kPhotoSlideZ, kPhotoSlideTag);
    updateNumber();
}

// Called by the slide when it goes back one item. Of 5 items at index 3, the index becomes 2, the
// counter reads "3/5" and item 1 is returned as the new neighbour. When index 0 is reached, the
// "no item" value is returned.
ImageData MediaListLayer::onPrevImage() {
    _current_index -= 1;
    updateDownloadButtonByCurrentImage();
    updateNumber();
    return hasPrevIndex(_current_index) ? itemAt(_current_index - 1) : ImageData();
}

// The mirror of onPrevImage: from index 3 of 5 the index becomes 4, the counter reads "5/5" and
// "no item" is returned, because nothing follows.
ImageData MediaListLayer::onNextImage() {
    _current_index += 1;
    updateDownloadButtonByCurrentImage();
    updateNumber();
    return hasNextIndex() ? itemAt(_current_index + 1) : ImageData();
}

void MediaListLayer::updateNumber() {
    vantor::Sprite* bar = getUpsideBar();
    if (bar == nullptr) return;
    // The old label is removed first, as a new one is made on each change; otherwise the numbers
    // would pile up on top of each other.
    bar->removeChildByTag(kNumberTag);
    // People count from 1, so index 0 of 5 items shows "1/5".
    const std::string text = toString(_current_index + 1) + "/" + toString(static_cast<int>(_items.size()));
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 30);
    label->setTextColor(vantor::Color4B(255, 255, 255, 255));
    label->enableOutline(vantor::Color4B(255, 255, 255, 255), 0);
    label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    const vantor::Size& size = bar->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    bar->addChild(label, 1, kNumberTag);
}

void MediaListLayer::updateDownloadButtonByCurrentImage() {
    if (!hasCurrentItem()) return;
    const std::string& type = _items[static_cast<size_t>(_current_index)].type;
    // Movies cannot be saved, since the download path decodes the reply as an image. Any type
    // other than these two leaves the button unchanged.
    if (type == "movie") {
        disableDownloadButton();
    } else if (type == "picture") {
        enableDownloadButton();
    }
}

// Null when the bar has not been built, so the callers test the result before using it.
vantor::Sprite* MediaListLayer::getUpsideBar() const { return dynamic_cast<vantor::Sprite*>(getChildByTag(kUpsideTag)); }

vantor::Sprite* MediaListLayer::getDownsideBar() const {
    return dynamic_cast<vantor::Sprite*>(getChildByTag(kDownsideTag));
}

vantor::Button* MediaListLayer::getDownloadButton() const {
    vantor::Sprite* bar = getDownsideBar();
    return bar ? dynamic_cast<vantor::Button*>(bar->getChildByTag(kDownloadButtonTag)) : nullptr;
}

PhotoSlideLayer* MediaListLayer::getPhotoSlideLayer() const {
    return dynamic_cast<PhotoSlideLayer*>(getChildByTag(kPhotoSlideTag));
}

void MediaListLayer::enableDownloadButton() {
    if (vantor::Button* button = getDownloadButton()) button->setEnabled(true);
}

void MediaListLayer::disableDownloadButton() {
    if (vantor::Button* button = getDownloadButton()) button->setEnabled(false);
}

void MediaListLayer::hideUpsideUi() {
    vantor::Sprite* bar = getUpsideBar();
    if (bar == nullptr) return;
    // Moving up by its own height puts the bar's lower edge at kSlideHeight, just above the slide
    // area.
    bar->runAction(vantor::MoveTo::create(0.1f, vantor::Vec2(0, kSlideHeight + bar->getContentSize().height)));
}

void MediaListLayer::showUpsideUi() {
    // The target is an absolute position, so the bar ends in the right place even if the call
    // comes while it is still hiding.
    if (vantor::Sprite* bar = getUpsideBar()) bar->runAction(vantor::MoveTo::create(0.1f, vantor::Vec2(0, kSlideHeight)));
}

void MediaListLayer::hideDownsideUi() {
    vantor::Sprite* bar = getDownsideBar();
    if (bar == nullptr) return;
    // Puts the bar's upper edge at y = 0, just below the screen.
    bar->runAction(vantor::MoveTo::create(0.1f, vantor::Vec2(0, -bar->getContentSize().height)));
}

void MediaListLayer::showDownsideUi() {
    if (vantor::Sprite* bar = getDownsideBar()) bar->runAction(vantor::MoveTo::create(0.1f, vantor::Vec2(0, 0)));
}

// --- Saving into the gallery ---

std::string MediaListLayer::tmpDownloadFilePath(int n) {
    // Lies in the app's writable folder; n = 3 gives "tmp_download_file_3.png".
    return vantor::FileUtils::instance().getWritablePath() + "tmp_download_file_" + toString(n) + ".png";
}

void MediaListLayer::startDownload() {
    // A tap before the list has arrived (or on an empty one) has nothing to save.
    if (!hasCurrentItem()) return;
    // Switched off before the request goes out, so that a second tap cannot start the same save
    // again. A successful save turns it back on, and so does sliding to a picture.
    disableDownloadButton();
    downloadRequest(_items[static_cast<size_t>(_current_index)].id, [] {});
}

void MediaListLayer::downloadRequest(const std::string& id, const std::function<void()>& onFinished) {
    _tmp_download_file_no += 1;
    const std::string url = HostManager::getInstance()->getHostName() +
                            "upload/get_image_by_upload_image_reference_id.php" + "?upload_image_reference_id=" + id;
    // Registered under this viewer like the list request, so leaving the page cancels a download
    // that is still running.
    HttpConnectNew::sendHttpRequest(
        this, url, "",
        [this, id, onFinished](vantor::HttpClient*, vantor::HttpResponse* response) {
            if (response == nullptr || !response->isSucceed()) {
                QelConsoleUtil::Log("アップロード画像ダウンロード通信失敗");
                return;
            }
            const std::vector<char>& data = response->getResponseData();
            vantor::RefPtr<vantor::Image> image(new vantor::Image());
            image->release();  // the RefPtr holds the only count
            // The bytes must decode as an image before anything is written, so a reply that is
            // something else, such as an error text, creates no file.
            if (data.empty() ||
                !image->initWithImageData(reinterpret_cast<const unsigned char*>(data.data()), data.size())) {
                return;
            }
            const std::string path = tmpDownloadFilePath(_tmp_download_file_no);
            // The gallery is handed a path and not the picture itself, so the file must be
            // complete before saveIntoGallery is called.
            if (!image->saveToFile(path, true)) {
                QelConsoleUtil::Log("MediaListLayer: %s not written", path.c_str());
                return;
            }
            saveIntoGallery(path);
        },
        false, HttpConnectNew::PRIORITY_MEDIA_LIST, HttpConnectNew::UNSPECIFIED);
}

void MediaListLayer::saveIntoGallery(const std::string& path) {
    // The gallery answers on a Java thread, maybe after the viewer has gone: the answer
    // is carried to the main thread, where the file goes in any case and the button
    // changes only while the viewer still exists.
    const MainThreadReceiver<MediaListLayer> receiver = _main_thread;
    // Holds copies of the receiver and the path and does not capture this, so it can outlive the
    // viewer.
    auto answer = [receiver, path](bool saved) {
        receiver.postEvenIfGone([path, saved](MediaListLayer* viewer) {
            removeTemporaryFile(path);
            QelConsoleUtil::Log(saved ? "保存成功" : "保存失敗");
            // The file has been removed by now; a null viewer means it has gone and there is no
            // button left to update.
            if (viewer == nullptr) return;
            if (saved) {
                viewer->onGallerySaved();
            } else {
                viewer->onGalleryFailed();
            }
        });
    };
    // Both outcomes go through the same answer, so the temporary file is removed after a success
    // and after a failure alike.
    SaveImageIntoCamerarollOrGallery::saveImage(path, [answer] { answer(true); }, [answer] { answer(false); });
}

// Undoes the switch-off in startDownload, so the picture can be saved again.
void MediaListLayer::onGallerySaved() { enableDownloadButton(); }

// Keeps the button off after a failed save; it comes back when the slide moves to a picture.
void MediaListLayer::onGalleryFailed() { disableDownloadButton(); }
