// The talk drawer of the town (node name "TalkScene"): added by the town layer to the town
// scene (z 10, tag 10) 0.1 s after the area socket is in, it lies over the town for the
// scene's life. Closed (y -1124) only its header band shows at the bottom of the screen;
// dragged by its handle (or slid by startTalk1on1) it rises to y -30 and covers the town
// with three pages side by side in pageContainer (x 0, -720, -1440): the friend page, the
// talk list with the open room over it, and the area chat. The tabs (a menu at z 100) page
// between them; the room and area bars sit under the room and the area chat; overlays open
// over the pages and append themselves to scrollLayers, which every vertical move sizes.
//
// Children: the shade (z 0), pageContainer (z 5), the tab menu (z 100), the handle (z 120).
// In pageContainer: the header band (z 1), the page titles (z 200), the write button's menu
// (z 100), both bars (z 200), the room's title node (z 1200), the room menu (z 1201, tag 1),
// the friend page and talk list (z 10), the area chat (z 10), the open room (z 20).
//
// Requests: on entering, area socket "get_group_friend" {}; opening a room, area socket
// "get_talk" {"last_id": 0, "size": 15, "talk_group_id": n} and "get_talk_group"; a tapped
// avatar, room socket "start_talk_1on1" {"user_master_id": n}; "get_area_chat" for the
// channel. Leaving the scene withdraws its HTTP requests and unregisters from both sockets.
//
// Socket events (TalkSceneEvents.cpp): the drawer hears both sockets and hands each reply
// to its page, at once or 0.1 s later (then as an action of the drawer, so nothing runs
// once it has left): the room lists, messages and room data, friend changes, group
// events (the drawer's own system posts "talk" {"comment", "talk_group_id": "<n>"} after an
// invitation, a made group or its own rename), the block result and the penalty notices,
// whose popups go on "TownScene" (z 21).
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

#include <vector>

#include "2d/Layer.h"
#include "math/Math.h"
#include "net/HttpConnectNew.h"
#include "json/json11.hpp"
#include "net/TalkSocketDelegate.h"
#include "platform/MainThreadReceiver.h"
#include "ui/EditBox.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Menu;
class MenuItemImage;
class Sprite;
class Texture2D;
}
class ChatRoomScrollLayer;
class CommonScrollLayer;
class TalkScrollLayer;

class TalkScene : public vantor::Layer, public TalkSocketDelegate {
public:
    /// The shared base of the two input bars (TalkSceneEditBlock.cpp): a text box that
    /// grows with its text (60 to 126 high, the background scaled up to 1.55), a send
    /// button, a plus button that opens the upload panel (footer tag 11) and a stamp button
    /// that opens the stamp picker (footer tag 10), both at z 10000 above the bar; a second
    /// press of the same button closes its panel, the other button replaces it.
    ///
    /// Sending: an empty text sends nothing; a text with an NG word shows
    /// "NGワードが含まれています" on "TownScene" (z 21) and stays in the box. The box
    /// empties only when the event went out; a send the socket dropped keeps the text and
    /// shows "ソケット通信エラーにより接続に失敗しました". The return key sends nothing.
    ///
    /// Uploads: the picture or movie goes to "upload/upload_chat_picture.php" or
    /// "upload/upload_chat_movie.php" ?user_master_id=<id> as "<id>_<epoch seconds>"
    /// (1000 x 1000 at most); an answer with "upload_success" true sends its
    /// "upload_image_reference_id" with its "talk_type". The uploader answers on a Java
    /// thread: the bar takes the answer on the main thread, and withdraws its callbacks
    /// when it leaves the scene. A chosen stamp sends its id as text with "talk_type"
    /// "stamp". While editing, a touch outside the bar closes the keyboard (the
    /// keyboard-close layer, child tag 0, which does not swallow).
    class EditBlockNodeBase : public vantor::Node {
    public:
        static constexpr int kKeyboardCloseTag = 0;
        static constexpr int kStampPickerTag = 10;
        static constexpr int kUploadPanelTag = 11;
        static constexpr int kPanelZ = 10000;
        static constexpr int kPopupZ = 21;
        static constexpr int kUploadMaxSide = 1000;
        static constexpr const char* kNgWordText = "NGワードが含まれています";

        bool init() override { return Node::init(); }
        void onExit() override;

        /// Measures the text and sizes the box, the background and the open footer panel.
        void adjuestEditBoxSize();
        /// Replaces the keyboard-close layer (child tag 0) with a new one for box.
        void recreateKeyboardCloseDetectLayer(vantor::EditBox* box, bool swallow);

        /// The upload's file name: the player's id, "_" and the time in epoch seconds.
        static std::string uploadFileName(const std::string& userMasterId, int epochSeconds);

        // The buttons' handlers, as the menus run them.
        void onSend();
        void onPlus();
        void onStamp();
        /// The upload answer text (main thread), the same for both kinds.
        void onUploadAnswer(const std::string& text, const std::string& talkType);
        void onStampChosen(int stampId);

        // --- State (tests) ---
        vantor::EditBox* getEditBox() const { return _edit_box; }
        const std::string& getText() const { return _text; }
        int getMeasuredHeight() const { return _measured_height; }
        vantor::Sprite* getBackground() const { return _background; }
        vantor::Sprite* getReferenceBackground() const { return _reference_background; }
        vantor::Label* getMeasuringLabel() const { return _measuring_label; }
        vantor::Menu* getSendMenu() const { return _send_menu; }
        vantor::MenuItemImage* getSendButton() const { return _send_button; }
        vantor::MenuItemImage* getPlusButton() const { return _plus_button; }
        vantor::MenuItemImage* getStampButton() const { return _stamp_button; }

    protected:
        EditBlockNodeBase() = default;

        /// Builds the bar's children; the box reports to delegate.
        void buildBar(vantor::EditBoxDelegate* delegate);
        /// The bar's own checks before a text goes out (the room bar needs an open room).
        virtual bool canSendText() const { return true; }
        /// Sends one message with these fields (the text, or a talk_type and comment);
        /// false when nothing went out.
        virtual bool emitMessage(json11::Json::object fields) = 0;
        /// After a text went out (the room bar's friend request).
        virtual void afterTextSent() {}

        void storeText(const std::string& text);
        void startUpload(bool movie);
        void uploadedPicture(std::string text);
        void uploadedMovie(std::string text);
        void showPopup(const std::string& text);
        /// The box back to one line after a send.
        void resetSize();
        /// The open stamp picker, else the open upload panel, placed over the box.
        void placeFooterPanel(float backgroundScale);

        vantor::EditBox* _edit_box = nullptr;
        vantor::Menu* _send_menu = nullptr;
        vantor::Label* _measuring_label = nullptr;
        std::string _text;
        int _max_line_width = 420;
        int _measured_height = 0;
        int _max_box_height = 126;
        int _min_box_height = 60;
        float _background_height = 0.f;
        vantor::Sprite* _reference_background = nullptr;
        vantor::Sprite* _background = nullptr;
        vantor::MenuItemImage* _send_button = nullptr;
        vantor::MenuItemImage* _plus_button = nullptr;
        vantor::MenuItemImage* _stamp_button = nullptr;

    private:
        MainThreadReceiver<EditBlockNodeBase> _main_thread{this};
    };
    /// The room bar under the open room; posts "talk" on the room socket to the open room
    /// ({"comment", "talk_group_id": n}, with "talk_type" for the other kinds), then after
    /// a text "follow_request" {"gps_data": "", "user_master_id": "<pair>"} when the
    /// player does not follow the room's other member. With no room open it sends nothing.
    class EditBlockNodeChat : public EditBlockNodeBase, public vantor::EditBoxDelegate {
    public:
        VANTOR_CREATE_FUNC(EditBlockNodeChat)
        bool init() override;
        void editBoxEditingDidBegin(vantor::EditBox* box) override;
        void editBoxEditingDidEnd(vantor::EditBox* box) override;
        void editBoxTextChanged(vantor::EditBox* box, const std::string& text) override;
        void editBoxReturn(vantor::EditBox* box) override;

    protected:
        EditBlockNodeChat() = default;
        bool canSendText() const override;
        bool emitMessage(json11::Json::object fields) override;
        void afterTextSent() override;
    };
    /// The area bar under the area chat; posts "area_chat" on the area socket to the stored
    /// town and channel ({"channel_no", "comment", "town_id"}, with "talk_type" for the
    /// other kinds).
    class EditBlockNodeArea : public EditBlockNodeBase, public vantor::EditBoxDelegate {
    public:
        VANTOR_CREATE_FUNC(EditBlockNodeArea)
        bool init() override;
        void editBoxEditingDidBegin(vantor::EditBox* box) override;
        void editBoxEditingDidEnd(vantor::EditBox* box) override;
        void editBoxTextChanged(vantor::EditBox* box, const std::string& text) override;
        void editBoxReturn(vantor::EditBox* box) override;

    protected:
        EditBlockNodeArea() = default;
        bool emitMessage(json11::Json::object fields) override;
    };
    /// The header of the open room, over the talk list's header.
    class TitleBlockNode : public vantor::Node {
    public:
        VANTOR_CREATE_FUNC(TitleBlockNode)
        vantor::Label* titleLabel = nullptr;

    protected:
        TitleBlockNode() = default;
    };

    static constexpr int kRoomMenuTag = 1;
    static constexpr int kRoomMenuButtonTag = 2;
    static constexpr float kTopY = -30.f;
    static constexpr float kNoShiftY = -75.f;
    static constexpr float kBarsY = -914.f;
    static constexpr float kHandleLineY = -1040.f;
    static constexpr float kSlideSpeed = 1500.f;

    /// A new drawer whose user-tap callback is userTap; null when init fails.
    static TalkScene* create(const std::function<void(int)>& userTap);
    virtual bool init(const std::function<void(int)>& userTap);
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    /// Pages the drawer: "1", "2", "3", "left", "right", "near" (the page nearest to the
    /// container's x, in 0.25 s) or "default" (page 3 at once). Ignored while a paging
    /// move runs (the room menu still closes); any other text does nothing.
    void changeTab(std::string tab);
    /// Opens room talkGroupId on page 2 and asks for its newest messages and its data.
    void getChatAtId(int talkGroupId, bool isPair);
    /// Room socket "start_talk_1on1" with {"user_master_id": id}, then slides up to y -124.
    void startTalk1on1(int userMasterId);
    void setMenuLayerButtonVisible(bool visible);
    void setMenuLayerButtonChange(bool open);
    /// A one-to-one room with a player who is not a friend: no room bar, no room menu.
    void chatEditBan();
    void chatEditOpen();
    void resetAreaChat();
    /// Area socket "get_area_chat" for the stored town and channel, from the newest.
    void getAreaChat();

    /// Moves the drawer by dy between -1124 and -30: the handle's picture, the bars' heights
    /// and every list's view height follow.
    void scrollMove(float dy);
    /// Slides the drawer to targetY at 1500 points a second.
    void talkSceneMoveStart(float targetY);
    void talkSceneMoveUpdate(float dt);
    /// Page 2 shows the open room (roomOpen) or the talk list (when switchPage); the
    /// overlay bars show at or above y -914.
    void setChatVisible(bool roomOpen, float y, bool switchPage);

    /// An overlay leaves: its entry in scrollLayers of the drawer of its scene, and its parent.
    static void closeOverlay(CommonScrollLayer* overlay);

    /// Called with a user id when the player taps another user's avatar or thumbnail.
    std::function<void(int)> userTapCallback;
    /// The layer that holds the pages side by side, the bars, the room header and overlays.
    vantor::Layer* pageContainer = nullptr;
    /// Friend page, talk list, area chat, open room, then every open overlay (not owned).
    std::vector<CommonScrollLayer*> scrollLayers;
    EditBlockNodeChat* chatBar = nullptr;
    EditBlockNodeArea* areaBar = nullptr;
    TitleBlockNode* titleNode = nullptr;

    // --- State (tests) ---
    int getCurrentTab() const { return _current_tab; }
    bool isTabMoving() const { return _tab_move; }
    float getSlideTarget() const { return _slide_target_y; }
    float getRestY() const { return _rest_y; }
    vantor::Sprite* getHandle() const { return _handle; }
    bool isHandleDragged() const { return _handle_drag; }
    vantor::MenuItemImage* getTabButton(int tab) const;
    vantor::MenuItemImage* getWriteButton() const { return _write_button; }
    vantor::Label* getAreaTitle() const { return _area_title; }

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
    /// An uploaded picture handed to apply(sprite, texture), which fits it its own way (the
    /// media viewer's slide); at once when it is cached.
    static void getPictureRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                  std::function<void(vantor::Sprite*, vantor::Texture2D*)> apply);
    /// The same for the still image of an uploaded movie.
    static void getMovieImageRequest(vantor::Sprite* sprite, std::string uploadImageReferenceId,
                                     std::function<void(vantor::Sprite*, vantor::Texture2D*)> apply);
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
    static void getMovieURLRequest(vantor::Ref* owner, std::string uploadImageReferenceId,
                                   std::function<void(std::string)> onUrl);

    /// The day folder of the link-text cache: save path + "url_info/" + today's YYYYMMDD.
    static std::string getUrlInfoDayFolder();

    // --- Socket events (TalkSceneEvents.cpp): each reply goes to the page that shows it ---

    /// A group's title in the room header: over 8 characters, the first 7 and "…".
    static std::string shortGroupTitle(const std::string& name);
    /// The notice after an invitation: the names of the members other than the player,
    /// joined by ",", and "を招待しました".
    static std::string invitationText(const json11::Json& members);

    void receiveGetTalk(std::string data) override;
    void receiveTalk(std::string data) override;
    void receiveGroupFriend(std::string data) override;
    void receiveFollowAction(std::string data) override;
    void receiveStartTalk1on1(std::string data) override;
    void receiveTalkGroup(std::string data) override;
    void receiveAddTalkGroup(std::string data) override;
    void receiveInviteGroup(std::string data) override;
    void receiveInviteGroupMaster(std::string data) override;
    void receiveLeaveGroup(std::string data) override;
    void receiveMakeTalkGroup(std::string data) override;
    void receiveGetAreaChat(std::string data) override;
    void receiveRegisterNgResult(std::string data) override;
    void receivePenaltyPopup(std::string data) override;
    void receiveNameUpdateTalkGroup(std::string data) override;

protected:
    TalkScene() = default;
    ~TalkScene() override;

private:
    /// Runs work with the parsed payload 0.1 s later, as an action of the drawer.
    void later(const std::string& data, std::function<void(const json11::Json&)> work);
    /// The room socket's system post of the drawer: {"comment", "talk_group_id": decimal text}.
    static void postSystemTalk(int talkGroupId, const std::string& comment);
    /// The room title of a group: the short title and the open room's member count.
    std::string groupTitle(const std::string& name);
    ChatRoomScrollLayer* openRoom() const;
    TalkScrollLayer* talkList() const;
    void showPopup(const std::string& text, const std::function<void()>& onOk);

    struct ImageFetch;
    static void fetchImage(vantor::Sprite* sprite, const ImageFetch& fetch);
    static void fetchUrlInfo(vantor::Label* title, vantor::Label* description, const std::string& url,
                             const std::string& path, const std::string& titleSuffix,
                             const std::string& descriptionSuffix);

    void buildChildren();
    void buildTitleNode();
    void openMakeTalkGroup();
    void openMemberList();
    void onReturn();
    void onRoomMenu();
    void setHandlePicture(const char* path, bool extraHeight);
    void addOverlay(CommonScrollLayer* overlay);

    vantor::Label* _area_title = nullptr;
    float _slide_target_y = -1124.f;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _handle = nullptr;
    bool _handle_drag = false;
    vantor::MenuItemImage* _tab_buttons[3] = {nullptr, nullptr, nullptr};
    vantor::MenuItemImage* _write_button = nullptr;
    bool _tab_move = false;
    int _current_tab = 1;
    float _rest_y = -1124.f;
    float _handle_extra_height = 35.f;
};
