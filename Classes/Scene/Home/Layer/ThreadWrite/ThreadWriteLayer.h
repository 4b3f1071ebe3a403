// The full-screen post writer of the boards, over the town (the opener adds it to the node
// "TownScene" at z 17). One class, four modes: a new post to a board (the id is the board's
// category sub id), a reply to a post (the post's id), and the edit of an own post or reply
// (its id). The player types up to 200 characters and attaches up to 100 pictures and
// movies, uploaded at once through the platform's picker; sending emits one event on the
// room socket and closes the writer (no answer is awaited):
//   mode 0 "write_thread"      {category_sub_id, comment, id_list, type_list}
//   mode 1 "reply_thread"      {comment, id_list, type_list, write_thread_id}
//   mode 2 "edit_write_thread" {comment, id_list, type_list, write_thread_id}
//   mode 3 "edit_write_reply"  {comment, id_list, type_list, write_reply_id}
// every value a JSON string, the lists the attachments' upload ids and types in order.
//
// Modes 0 and 1 build the screen when the writer enters the scene; modes 2 and 3 first ask
// "thread/get_write_thread_data.php?a=a" / "thread/get_reply_data.php?a=a" (HttpConnect,
// with its overlay) for the comment and "media_id_list" (a numbered object); an
// "error_message" is shown over the town (z 21) and the writer closes.
//
// Children (z): the white page (0); the title bar "init/Thread/header_post.png" at
// (360, 1238) with cancel at (85, 1198) and the post button "post_menu" at (635, 1198)
// (100, grey and inactive without text); the player's thumbnail at (10, 1148) (200); the
// scroll view 720 x 1068 (100) whose container holds the label or the edit box (200), the
// tiles (300) and the "他N件" overlay on the fifth tile (400); the send panel (300) with the
// bar "init/Thread/bk_post.png" and the add-media button at (38, 40), which toggles the
// upload choice overlay (UploadButtonLayer, tag 0, z 100) at (360, bar height - 6).
//
// Touches: the writer swallows every touch. A touch ending on a tile opens the media viewer
// over the town (z 10000) at the last attachment with the tapped tile's id, with a delete
// that removes the attachment from all three lists; one ending strictly between y 110 and
// 1058 opens the keyboard. Neither happens within about 0.2 s after a scroll.
//
// Failures: an empty comment ("コメントを書きましょう") or one with an NG word
// ("NGワードが含まれています") is not sent; a send that the room socket did not take (not
// authenticated) leaves the writer open with its text and attachments and shows
// "ソケット通信エラーにより接続に失敗しました". The 101st attachment is refused before the
// picker opens. An upload answer is used only when it is JSON with "upload_success" true.
// Upload results come on a Java thread: they are carried to the main thread and reach only
// a writer that is still alive, and a writer that leaves withdraws its callbacks.
//
// Main thread only (but for the upload results, see above).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"
#include "platform/MainThreadReceiver.h"
#include "ui/EditBox.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
class HttpClient;
class HttpResponse;
class Label;
class Sprite;
}

class ThreadWriteLayer : public vantor::Layer, public vantor::EditBoxDelegate, public vantor::ScrollViewDelegate {
public:
    enum PostType : int {
        CreateWriteThread = 0,
        CreateReply = 1,
        EditWriteThread = 2,
        EditReply = 3,
    };

    static constexpr int kMaxComment = 200;
    static constexpr int kUploadOverlayTag = 0;
    static constexpr float kScrollSettle = 0.2f;
    static constexpr const char* kEmptyText = "コメントを書きましょう";
    static constexpr const char* kNgWordText = "NGワードが含まれています";
    static constexpr const char* kPostMenuName = "post_menu";

    static ThreadWriteLayer* createForCreateWriteThread(long categorySubId);
    static ThreadWriteLayer* createForCreateReply(std::string writeThreadId);
    static ThreadWriteLayer* createForEditWriteThread(std::string writeThreadId);
    static ThreadWriteLayer* createForEditReply(std::string writeReplyId);
    static ThreadWriteLayer* create(std::string id, PostType type);
    virtual bool init(std::string id, PostType type);

    ~ThreadWriteLayer() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    void editBoxEditingDidBegin(vantor::EditBox* editBox) override;
    void editBoxEditingDidEnd(vantor::EditBox* editBox) override;
    void editBoxTextChanged(vantor::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(vantor::EditBox* editBox) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void getWriteThreadDataRequest();
    void getReplyDataRequest();
    void getWriteThreadDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void getReplyDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);

    void setup();
    void setupHeader();
    void setupPostMenu();
    void setupSendPanel();
    void setupEditBox();
    void setupMediaList();
    /// The layout pass: tiles, text height, container size and offset.
    void calcScroll();
    void adjustEditBoxSize();
    void startEditing();
    void endEditing();

    /// The post button's tap: checks the text, emits the mode's event and closes.
    void onTouchPost();
    /// The cancel button's tap: closes without sending.
    void onTouchCancel();
    /// The add-media button's tap: opens or closes the upload choice overlay.
    void onTouchAddMedia();
    /// Starts a picture (or movie) upload through the platform's picker, unless the
    /// attachments are full (then the limit message).
    void startUpload(bool movie);
    /// An upload's answer text, on the main thread.
    void onUploadSuccess(std::string text, bool movie);
    /// The viewer's delete of the attachment at index.
    void onDeleteMedia(int index);

    void emitToThreadOrReply(std::string comment, std::vector<std::string> ids, std::vector<std::string> types);
    /// Emits the mode's event; false when the room socket did not send it.
    bool emitToThreadOrReply(std::string comment, std::vector<json11::Json> ids, std::vector<json11::Json> types);
    /// The payload of the mode's event ("" for a mode that sends nothing).
    std::string payloadFor(const std::string& comment, const std::vector<json11::Json>& ids,
                           const std::vector<json11::Json>& types) const;
    /// The mode's event name ("" for none).
    std::string eventName() const;

    /// The clock of the scroll flag, in seconds (tests set their own; null restores).
    static void setClock(std::function<double()> clock);

    // --- state, for tests ---
    PostType getPostType() const { return _post_type; }
    const std::string& getId() const { return _id; }
    const std::string& getInputText() const { return _input_text; }
    vantor::EditBox* getEditBox() const { return _edit_box; }
    vantor::Label* getInputLabel() const { return _input_label; }
    vantor::Label* getMoreLabel() const { return _more_label; }
    vantor::Sprite* getMoreShade() const { return _more_shade; }
    vantor::Layer* getSendPanel() const { return _send_panel; }
    vantor::Layer* getScrollContainer() const { return _scroll_container; }
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    const QelVector<vantor::Sprite*>& getMediaSprites() const { return _media_sprites; }
    const QelVector<std::string>& getMediaIds() const { return _media_ids; }
    const QelVector<std::string>& getMediaTypes() const { return _media_types; }
    bool isEditing() const { return _edit_flg; }
    bool isScrolling() const { return _scroll_flg; }
    int getMediaHeight() const { return _media_height; }
    int getTextHeight() const { return _text_height; }
    /// The upload URL and file name the next upload of the kind would use.
    std::string uploadUrl(bool movie) const;
    std::string uploadFileName() const;
    /// The tile box of attachment i of n (top-left corner in the container, size).
    struct TileBox {
        float x, y, width, height;
    };
    static TileBox tileBox(int n, int i);

protected:
    ThreadWriteLayer() = default;

private:
    void addPopup(vantor::Node* fallback, const std::string& text);
    void closeWriter();
    void applyEditData(const std::string& body);
    double now() const;

    bool _close_flg = false;
    PostType _post_type = CreateWriteThread;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    std::string _id;
    vantor::Layer* _send_panel = nullptr;
    vantor::Sprite* _send_bar = nullptr;
    vantor::ScrollView* _scroll_view = nullptr;
    vantor::Layer* _scroll_container = nullptr;
    vantor::EditBox* _edit_box = nullptr;
    vantor::Label* _input_label = nullptr;
    vantor::Label* _more_label = nullptr;
    vantor::Sprite* _more_shade = nullptr;
    bool _scroll_flg = false;
    double _scroll_time = 0;
    bool _edit_flg = false;
    std::string _input_text;
    int _header_button_y = 1238;
    int _text_width = 680;
    int _bottom_height = 110;
    int _keyboard_height = 0;
    int _strip_height = 90;
    int _text_height = 0;
    int _top_height = 0;
    int _media_height = 0;
    int _tile_area_height = 348;
    int _max_media_count = 100;
    QelVector<vantor::Sprite*> _media_sprites;
    QelVector<std::string> _media_ids;
    QelVector<std::string> _media_types;
    bool _built = false;
    MainThreadReceiver<ThreadWriteLayer> _main_thread{this};

    static std::function<double()> _clock;
};
