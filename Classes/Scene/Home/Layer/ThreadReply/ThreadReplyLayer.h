// The detail of one bulletin post (node name "ThreadReplyLayer"): the post block on top
// (node "thread_block"), its replies from the oldest to the newest (CommentBlockSprite),
// and the closing board under the last reply (node "bottom_block"), in one vertical
// scroll view under a header whose return button runs the opener's close callback.
//
// Opened by the board panel (ThreadListLayer, z 2, tag 2) with the panel's lower edge,
// which forwards every drawer move to updateBottomPositionY, or by the town scene (z 9,
// tag 9) from a notice with the lower edge 100. It never removes itself: it closes only
// through onClose, and the opener slides it away.
//
// Children: the scroll view (z 10, anchor (0.5, 0), at (360, lower edge + 16), 720 x
// 1280 - lower edge - a, a = 108 - header slide clamped into [0, 108]); the header (z 200,
// tag 123), slid up by 0..66 as the view scrolls towards the newer replies; the
// notification bar's clip (z 1000, tag 12487). The layer swallows every touch that its
// children leave, so nothing under the detail reacts.
// The lower edge: at least 200, then at most the limit: 112 without a board panel in the
// scene (so over the town it always ends at 112), else the panel's height - 104.
//
// Requests: "get_thread_reply" {"write_thread_id": id as a string} on the area socket
// 0.01 s after entering, then every 5 s. The first record (and the first after the post's
// edit has finished) builds every block and shows the top; later records add only the
// replies not yet shown (known by "write_reply_id"), following the bottom when the view
// was there and otherwise keeping the shown content in place. A reply of a blocked user
// is added hidden (scale 0): it takes no room, moves nothing and is not counted.
// Room socket: like and unlike of the post ("thread_like_add_send" / "_remove_send") and
// the removal of the own post or reply; "like_response" (ignored until the first record),
// and the finish events: a post edit rebuilds on the next record, a reply edit or removal
// drops its block (an edited reply comes back with the next record), a post removal
// closes the detail; each but the post removal shows the notification bar.
//
// Hosts: the reply writer (opened 0.3 s after entering when asked, and by the reply
// button, sliding up from (0, -1280) in 0.3 s), the confirmation popups, the post writer,
// the copy balloon and the media viewer go to the node named "TownScene"; the avatar tap
// to the chat drawer "TalkScene". Over the category map's board neither exists, and those
// taps do nothing.
//
// Costs: a record costs a set lookup per reply (the shown ids), one pass that merges the
// new blocks into the order (each block's numeric id is read once) and one pass that
// stacks the blocks.
//
// Main thread only.
#pragma once

// The board's post list brings what the detail's blocks are made of: the layer, the
// scroll view, the socket delegate, the link rules and the controls' declarations.
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"

class ThreadReplyLayer : public vantor::Layer, public TalkSocketDelegate, public vantor::ScrollViewDelegate {
public:
    class CommentBlockSprite;

    /// Where calcScroll leaves the content after a layout.
    enum class ScrollBehaviorType : int {
        ShowTop = 0,       ///< the top of the content at the top of the view
        ShowBottom = 1,    ///< offset (0, 0), animated: the newest reply in view
        KeepPosition = 2,  ///< what was on screen stays where it was
    };

    static constexpr int kScrollViewZ = 10;
    static constexpr int kHeaderZ = 200;
    static constexpr int kNotificationBarZ = 1000;
    static constexpr float kBottomWithoutPanel = 112.f;
    static constexpr float kScrollViewLift = 16.f;
    static constexpr float kHeaderArea = 108.f;
    static constexpr float kHeaderSlide = 66.f;
    static constexpr float kWriterDelay = 0.3f;
    static constexpr float kWriterSlide = 0.3f;
    static constexpr int kClipZ = 100;
    static constexpr int kEditButtonTag = 1234;
    static constexpr const char* kShareKind = "thread_posting";
    static constexpr const char* kShareSuffix = "[クイルモア]";
    static constexpr const char* kPostEditedText = "コメントを編集しました。";
    static constexpr const char* kReplyEditedText = "リプライを編集しました。";
    static constexpr const char* kReplyRemovedText = "リプライを削除しました。";
    static constexpr const char* kPollKey = "ThreadReplyLayer.poll";

    static ThreadReplyLayer* create(float bottomPositionY, std::string writeThreadId, bool openReply,
                                    QelVector<int> ngUserIds, std::function<void()> onClose);
    virtual bool init(float bottomPositionY, std::string writeThreadId, bool openReply, QelVector<int> ngUserIds,
                      std::function<void()> onClose);

    void onEnter() override;
    void onExit() override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void receiveGetThreadReply(std::string data) override;
    void receiveLikeResponse(std::string data) override;
    void receiveFinishEditWriteThread(std::string data) override;
    void receiveFinishEditWriteReply(std::string data) override;
    void receiveFinishRemoveWriteThread(std::string data) override;
    void receiveFinishRemoveWriteReply(std::string data) override;

    /// Asks the opener to close the detail (as the header's return button does).
    void Finish();
    /// Moves the lower edge by dy (floor 200, then the limit) and the content with it.
    void updateBottomPositionY(float dy);
    void updateViewSizeOfScrollView();
    /// Slides the header up by offset, clamped into [0, 66].
    void updateHeaderPosition(float offset);
    /// The bar sliding down under the header for 3 s with text.
    void showNotificationBar(std::string text);
    /// Refreshes the post block, sorts and stacks the blocks and places the content.
    void calcScroll(ScrollBehaviorType behaviour);
    /// Takes every reply block of the id out of the detail.
    void removeWriteReplyFromDisplay(std::string writeReplyId);
    /// The poll.
    void onUpdate(float dt);
    /// The long date rule of the board ("9:05" today, "3/7 9:05" this year, else "2015/03/07").
    std::string dateCasting(std::string date);
    /// Fills _thread_block / _bottom_block (after they were made and added).
    void makeThreadBlock();
    void makeBottomBlock();
    /// The order of the blocks, the lowest on screen first: the bottom block, the replies
    /// from the greatest id down, the post block.
    static bool compareThreadBlocks(vantor::Node* a, vantor::Node* b);

    // --- state, for the openers and tests ---
    const std::string& getThreadId() const { return _write_thread_id; }
    const QelVector<int>& getNgUserIds() const { return _ng_user_ids; }
    float getBottomPositionY() const { return _bottom_position_y; }
    float getHeaderOffset() const { return _header_offset; }
    bool getNeedsRebuild() const { return _needs_rebuild; }
    int getContentHeight() const { return _content_height; }
    int getHiddenReplyCount() const { return _hidden_reply_count; }
    int getLikeCount() const { return _like_count; }
    bool getLikeSended() const { return _like_sended; }
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    /// The blocks in display order after the last layout (bottom block first).
    const std::vector<vantor::Node*>& getBlocks() const { return _blocks; }
    /// The reply blocks, oldest first.
    std::vector<CommentBlockSprite*> getReplyBlocks() const;
    vantor::Node* getThreadBlock() const { return _thread_block; }
    vantor::Node* getBottomBlock() const { return _bottom_block; }
    vantor::Label* getCommentLabel() const { return _comment_label; }
    vantor::Label* getReplyCountLabel() const { return _reply_count_label; }
    vantor::Label* getLikeCountLabel() const { return _like_count_label; }
    vantor::MenuItemSprite* getLikeButton() const { return _like_button; }
    vantor::MenuItemSprite* getReplyButton() const { return _reply_button; }
    vantor::MenuItem* getAvatarItem() const { return _avatar_item; }
    ScrollAbleMenu* getCommentTouchMenu() const { return _comment_touch_menu; }
    const std::vector<vantor::Sprite*>& getTiles() const { return _tiles; }
    const std::vector<vantor::MenuItem*>& getTileItems() const { return _tile_items; }
    vantor::Label* getMoreLabel() const { return _more_label; }
    int getImageAreaHeight() const { return _image_area_height; }
    int getUrlAreaHeight() const { return _url_area_height; }
    vantor::Node* getEditButton() const;
    std::string shareText() const { return _comment + kShareSuffix; }
    std::string shareLink() const;

    ~ThreadReplyLayer() override;

protected:
    ThreadReplyLayer() = default;

private:
    void leaveSockets();
    /// The lower edge's upper limit.
    float bottomLimit() const;
    /// The post block refresh: counts, like button, count row, board and height.
    void refreshThreadBlock();
    void openReplyWriter();
    void onTapLikeAdd();
    void onTapLikeRemove();
    void onTapEdit();
    void onTapAvatar();
    void onTapTile(const std::string& writeThreadImageId);
    void onLongPressComment();
    void showSocketError();
    void addShareRow();
    void addTiles();
    /// Keeps the order after new blocks were appended: sorts them and merges them in.
    void sortBlocks();

    float _bottom_position_y = 0.f;
    int _notification_bar_tag = 12487;
    float _header_offset = 0.f;
    bool _is_calculating = false;
    float _last_offset_y = 0.f;
    int _header_tag = 123;
    int _content_height = 0;
    std::function<void()> _on_close;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    std::string _write_thread_id = "0";
    bool _open_reply = false;
    std::string _user_name;
    std::string _comment;
    int _reply_count = 0;
    int _hidden_reply_count = 0;
    int _like_count = 0;
    int _user_master_id = 0;
    std::string _insert_date;
    bool _like_sended = false;
    QelVector<int> _ng_user_ids;
    vantor::ScrollView* _scroll_view = nullptr;
    vantor::Layer* _container = nullptr;
    vantor::Node* _thread_block = nullptr;
    vantor::Node* _bottom_block = nullptr;
    std::vector<vantor::Node*> _blocks;
    /// The write_reply_id of every reply block in _blocks.
    std::unordered_set<std::string> _shown_reply_ids;

    // The post block's parts.
    vantor::Label* _comment_label = nullptr;
    vantor::Sprite* _board_body = nullptr;
    vantor::Sprite* _board_top = nullptr;
    vantor::Label* _reply_count_label = nullptr;
    vantor::Label* _like_count_label = nullptr;
    ScrollAbleMenu* _count_menu = nullptr;
    json11::Json::array _thread_images;
    int _comment_width = 0;
    int _comment_height = 0;
    MessageRule::Links _links;
    int _url_area_height = 0;
    int _url_card_height = 420;
    ScrollAbleMenu* _comment_touch_menu = nullptr;
    int _image_area_height = 0;
    int _image_tile_height = 348;
    vantor::MenuItemSprite* _like_button = nullptr;
    vantor::MenuItemSprite* _reply_button = nullptr;
    vantor::MenuItem* _avatar_item = nullptr;
    std::vector<vantor::Sprite*> _tiles;
    std::vector<vantor::MenuItem*> _tile_items;
    vantor::Label* _more_label = nullptr;

    bool _needs_rebuild = false;
    int _edit_button_tag = kEditButtonTag;
};

// One reply of the detail: under a separator line 10 below its top, the author's
// thumbnail (50, -45), name (90, -30) and date (92, -60), the text (20, -100, 680 wide at
// most), a card per link (as in the post list), up to five picture or movie tiles (the
// sixth and later counted over the fifth as "他N件"), and on the player's own replies the
// edit arrow (668, -50, tag 1235). Its height is the integer text height + 115 + the link
// area (420 a range) + the media area (0 or 368).
//
// Taps: thumbnail -> the chat drawer's user callback; tile -> the reply media viewer over
// the town (z 10000); link card -> the web view (z 1000001); long press on the text ->
// the copy balloon (z 100); edit arrow -> the balloon, put into the detail's scroll
// content at the block's position + (668, -90) so that it reaches over the next reply; its
// remove asks and sends "remove_write_reply", its edit asks and opens the writer over the
// town (z 17). Without a town (or a drawer) those taps do nothing. A removal that the
// room socket did not send shows the socket error popup.
//
// Tile fetches hold only a weak handle on the block: a fetch that never answers keeps
// nothing alive, and one that answers after the block has gone does nothing.
class ThreadReplyLayer::CommentBlockSprite : public vantor::Node {
public:
    static constexpr float kLineY = -10.f;
    static constexpr float kCommentX = 20.f;
    static constexpr float kCommentY = kLineY - 90.f;
    static constexpr float kCommentWidth = 680.f;
    static constexpr int kEditButtonTag = 1235;
    static constexpr int kMaxTiles = 5;
    static constexpr int kBalloonZ = 300;

    VANTOR_CREATE_FUNC(CommentBlockSprite)
    bool init() override;

    virtual bool getIsNg() const { return _is_ng; }
    virtual void setIsNg(bool ng) { _is_ng = ng; }

    /// Builds the block from one reply record; view is the detail's scroll view, whose
    /// container gets the edit balloon. callback is not used.
    void setBlock(const json11::Json& reply, const std::function<void(vantor::Ref*)>& callback, vantor::ScrollView* view);
    /// Stretches the board and sets the block's height.
    void calcBlock();
    /// The long-press copy area over the text, made anew for the text's size.
    void setDetailMenuItem();
    std::string dateCasting(std::string text);
    /// A new separator line, anchor (0, 0.5).
    vantor::Sprite* createLine();

    const std::string& getWriteReplyId() const { return _write_reply_id; }
    /// The decimal value of the id, read once (0 for a text that is not all digits).
    long long getNumericId() const { return _numeric_id; }
    int getUserMasterId() const { return _user_master_id; }
    const std::string& getComment() const { return _comment; }

    // --- for tests ---
    vantor::Label* getCommentLabel() const { return _comment_label; }
    vantor::Label* getNameLabel() const { return _name_label; }
    vantor::Label* getDateLabel() const { return _date_label; }
    vantor::Sprite* getLine() const { return _line; }
    vantor::MenuItem* getThumbnailItem() const { return _thumbnail_item; }
    ScrollAbleMenu* getThumbnailMenu() const { return _thumbnail_menu; }
    ScrollAbleMenu* getDetailMenu() const { return _detail_menu; }
    const std::vector<vantor::Sprite*>& getTiles() const { return _tiles; }
    const std::vector<vantor::MenuItem*>& getTileItems() const { return _tile_items; }
    const QelVector<ScrollAbleMenu*>& getLinkCardMenus() const { return _link_card_menus; }
    vantor::Label* getMoreLabel() const { return _more_label; }
    int getUrlAreaHeight() const { return _url_area_height; }
    int getImageAreaHeight() const { return _image_area_height; }
    vantor::Node* getEditButton() const { return getChildByTag(_edit_button_tag); }

protected:
    CommentBlockSprite() = default;

private:
    void addLinkCards();
    void addTiles(const json11::Json& images);
    void onTapThumbnail();
    void onTapTile(const std::string& writeReplyImageId);
    void onTapLinkCard(const std::string& url);
    void onLongPressComment();
    void onTapEdit();

    bool _is_ng = false;
    int _edit_button_tag = kEditButtonTag;
    std::string _write_reply_id = "0";
    long long _numeric_id = 0;
    std::string _user_name;
    std::string _comment;
    int _user_master_id = 0;
    std::string _insert_date;
    vantor::ScrollView* _scroll_view = nullptr;
    vantor::Sprite* _board_body = nullptr;
    vantor::Label* _name_label = nullptr;
    vantor::Label* _comment_label = nullptr;
    vantor::Label* _date_label = nullptr;
    vantor::Sprite* _line = nullptr;
    vantor::Sprite* _thumbnail = nullptr;
    vantor::MenuItem* _thumbnail_item = nullptr;
    ScrollAbleMenu* _thumbnail_menu = nullptr;
    int _comment_width = 0;
    int _comment_height = 0;
    MessageRule::Links _links;
    int _url_area_height = 0;
    int _url_card_height = 420;
    QelVector<vantor::Sprite*> _link_card_images;
    QelVector<ScrollAbleMenu*> _link_card_menus;
    ScrollAbleMenu* _detail_menu = nullptr;
    int _image_area_height = 0;
    int _image_tile_height = 348;
    std::vector<vantor::Sprite*> _tiles;
    std::vector<vantor::MenuItem*> _tile_items;
    vantor::Label* _more_label = nullptr;
};
