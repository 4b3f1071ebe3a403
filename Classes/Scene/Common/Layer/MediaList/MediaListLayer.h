// The full-screen viewer of uploaded pictures and movies. The chat rooms, the area chat and
// the thread screens open it around one tapped item (the server answers the list that item
// belongs to); the thread writer opens it over its own attachments, with a delete button
// that hands the chosen one back. The caller adds it to a parent of its choice; the viewer
// removes itself (return, delete, or the photo slide's drag-down close).
//
// Children (z, tag): the black back (0), the PhotoSlideLayer 720x1238 at the origin (1, 0),
// the top bar 720x100 at (0, 1238) with anchor (0, 1) (2, 1) holding return (50, 50), the
// optional delete (670, 50) and the counter "n/total" (z 1, tag 3419); the bottom bar
// 720x100 at the origin (3, 2) holding the download button (666, 50) (z 1, tag 0). The
// buttons act on a release less than 50 points from where the touch began; return and
// delete after 0.01 s. The viewer swallows every touch that reaches it.
//
// Requests: a server list asks "media_list/get_media_list.php?a=a" when it enters; a reply
// is used only when it has at least one item and its "current_index" lies within them,
// otherwise the viewer stays empty (black page and both bars) as after an "error_message".
// The download button asks "upload/get_image_by_upload_image_reference_id.php" (priority
// 0, no resend), writes the picture without alpha to "tmp_download_file_<n>.png" under the
// writable path and hands it to the gallery. The gallery answers on a Java thread; the
// answer is carried to the main thread, the temporary file is removed whatever the answer
// and whether the viewer still exists, and only a viewer that still exists changes its
// button. Leaving the scene withdraws the viewer's requests.
//
// The download button is disabled until the slide exists; then a movie disables it and a
// picture enables it, a save disables it until the gallery says yes (or the item changes).
//
// Main thread only, except the gallery's answers (see above).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "Scene/Common/Layer/MediaList/ImageData.h"
#include "platform/MainThreadReceiver.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Button;
class Sprite;
}
class PhotoSlideLayer;

class MediaListLayer : public vantor::Layer {
public:
    /// Where the list comes from; 0 to 4 are sent to the server as listTypeText gives.
    enum ListType : int {
        AREA_TALK = 0,
        TALK = 1,
        WRITE_THREAD = 2,
        WRITE_REPLY_BY_WRITE_REPLY_IMAGE_ID = 3,
        WRITE_REPLY_BY_WRITE_THREAD_IMAGE_ID = 4,
        LOCAL = 5,  ///< a list handed to createWithImageDataVector; nothing is requested
    };

    static constexpr int kBackZ = 0;
    static constexpr int kPhotoSlideZ = 1, kPhotoSlideTag = 0;
    static constexpr int kUpsideZ = 2, kUpsideTag = 1;
    static constexpr int kDownsideZ = 3, kDownsideTag = 2;
    static constexpr int kNumberTag = 3419;
    static constexpr int kDownloadButtonTag = 0;
    static constexpr float kSlideHeight = 1238.f;
    static constexpr float kBarHeight = 100.f;
    static constexpr float kTapDistance = 50.f;

    /// A local list shown from startIndex; onDelete (may be empty) gets the index deleted.
    static MediaListLayer* createWithImageDataVector(const std::vector<ImageData>& items, int startIndex,
                                                     const std::function<void(int)>& onDelete);
    /// A local list from its first item, without a delete button.
    static MediaListLayer* createWithImageDataVector(const std::vector<ImageData>& items);
    /// The server's list around the item relatedPrimaryId.
    static MediaListLayer* createWithRelatedPrimaryId(const std::string& relatedPrimaryId, ListType listType);
    /// The media of the area chat around the message with this "area_talk_id".
    static MediaListLayer* createForAreaChatScrollLayer(const std::string& areaTalkId);
    /// The media of a chat room around the message with this "talk_id".
    static MediaListLayer* createForTalkScrollLayer(const std::string& talkId);
    /// The media of a thread around this "write_thread_image_id".
    static MediaListLayer* createForThreadScrollLayer(const std::string& writeThreadImageId);
    /// The media of a thread's replies around this "write_reply_image_id".
    static MediaListLayer* createForThreadReplyLayerByWriteReplyImageId(const std::string& writeReplyImageId);
    /// The media of a thread's replies around the thread's "write_thread_image_id".
    static MediaListLayer* createForThreadReplyLayerByWriteThreadImageId(const std::string& writeThreadImageId);

    virtual bool initWithImageDataVector(const std::vector<ImageData>& items, int index, int listType,
                                         const std::function<void(int)>& onDelete);
    virtual bool initWithRelatedPrimaryId(const std::string& relatedPrimaryId, int listType);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// The text sent as "list_type" for a list type: "area_talk", "talk", "write_thread",
    /// "write_reply_by_write_reply_image_id", "write_reply_by_write_thread_image_id"; "" otherwise.
    static std::string listTypeText(int listType);

    void hideUpsideUi();
    void showUpsideUi();
    void hideDownsideUi();
    void showDownsideUi();

    /// current index + 1 <= number of items - 1.
    bool hasNextIndex() const;
    /// current index - 1 >= 0 (the argument plays no part).
    bool hasPrevIndex(int index) const;

    /// Saves the current picture into the gallery (the download button).
    void startDownload();
    /// Fetches the picture id and hands it to the gallery; onFinished is kept, never called.
    void downloadRequest(const std::string& id, const std::function<void()>& onFinished);

    void updateNumber();
    void updateDownloadButtonByCurrentImage();
    void enableDownloadButton();
    void disableDownloadButton();

    // --- State (tests) ---
    const std::vector<ImageData>& getItems() const { return _items; }
    int getCurrentIndex() const { return _current_index; }
    int getListType() const { return _list_type; }
    const std::string& getRelatedPrimaryId() const { return _related_primary_id; }
    bool hasDeleteCallback() const { return static_cast<bool>(_on_delete); }
    PhotoSlideLayer* getPhotoSlideLayer() const;
    vantor::Sprite* getUpsideBar() const;
    vantor::Sprite* getDownsideBar() const;
    vantor::Button* getReturnButton() const { return _return_button; }
    vantor::Button* getDeleteButton() const { return _delete_button; }
    vantor::Button* getDownloadButton() const;
    /// The number of the latest temporary file (0 before the first save of the run).
    static int getTmpDownloadFileNo() { return _tmp_download_file_no; }
    /// The path of temporary file n under the writable path.
    static std::string tmpDownloadFilePath(int n);
    /// Back to the start of a run (tests).
    static void resetTmpDownloadFileNo() { _tmp_download_file_no = 0; }

protected:
    MediaListLayer() = default;
    ~MediaListLayer() override;

private:
    void initEventListener();
    void createBack();
    void createUpsideUI();
    void createDownsideUI();
    void createPhotoSlideLayer();
    void getMediaListRequest(const std::string& relatedPrimaryId, int listType);
    void getMediaListCallback(const std::string& reply);
    /// The item at index, or the "no item" value outside the list.
    ImageData itemAt(int index) const;
    bool hasCurrentItem() const;
    ImageData onPrevImage();
    ImageData onNextImage();
    void onTouchReturnButton();
    void onTouchDeleteButton();
    vantor::Button* makeButton(const std::string& normal, const std::string& disabled,
                               const std::function<void()>& onTap);
    void saveIntoGallery(const std::string& path);
    void onGallerySaved();
    void onGalleryFailed();

    std::function<void(int)> _on_delete;
    std::vector<ImageData> _items;
    int _current_index = 0;
    int _list_type = LOCAL;
    std::string _related_primary_id;

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Button* _return_button = nullptr;
    vantor::Button* _delete_button = nullptr;
    MainThreadReceiver<MediaListLayer> _main_thread{this};

    static int _tmp_download_file_no;
};
