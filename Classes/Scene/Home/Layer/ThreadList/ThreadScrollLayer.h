// The post list of a board (node name "ThreadScrollLayer"), child tag 1, z 1 of the thread
// list panel (ThreadListLayer). One post block per post of the "get_write_thread" replies
// that the panel hands over (setScroll), each post once (by its id text, also within one
// reply), ordered by the decimal value of the id: the oldest lowest, the newest at the
// top. A blocked author's post stays in the list scaled to 0 and takes no height.
//
// Children: the scroll view (z 20, anchor (0.5, 0), at (360, lower edge + 16), vertical,
// bounceable) whose container holds the blocks. The view is 720 wide and
// 1280 - lower edge - a high, a = 198 - the scroll sum clamped into [0, 198]: the panel's
// title bar and write bar (198 points) give their room to the list as it scrolls
// towards older posts, and the list tells the panel the sum
// (ThreadListLayer::updateUpperAreaContentsHeight) on every scroll, unless the drawer
// bar is being dragged. Each touch begin on the layer clamps the sum into [0, 156].
//
// Where the view goes after a reply (offsets are set at once, never animated or
// clamped): to the newest posts when the list was empty, when the reply is exactly one
// post by the player, or when the view was within 100 points of the newest end;
// otherwise the distance from the top of the content to the top of the view is kept.
//
// Requests: when the view comes within 300 points of the oldest post of a list taller
// than its view, "get_write_thread" on the area socket with the oldest id as a string
// ("last_id"), at most once per 2 s (the reply comes back through the panel).
// Read marks: each post whose top comes into the top 400 points of the view (800 at the
// oldest end) is stored as read once (AlreadyReadThreadStorage) and its unread mark
// fades out in 1.2 s.
// Room socket events: "like_response" (remove, then add, of the like and its count),
// "finish_edit_write_thread" and "finish_remove_write_thread" (the panel's notification
// bar, and the post leaves the list; an edited post comes back with a later reply).
//
// Registers with both sockets when it is made, and leaves both when it leaves the scene
// and when it is destroyed (a list made and never shown hears nothing after it is gone).
//
// Costs: a reply costs a set lookup per post and one pass over the shown blocks (the
// numeric ids are read once per block; the order is restored by merging the new blocks
// in). A scroll event walks the blocks from the newest end only as far as the read band.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "2d/Layer.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Tools/QelVector.h"
#include "json11.hpp"
#include "net/TalkSocketDelegate.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class MenuItem;
class MenuItemSprite;
class Sprite;
}
class ScrollAbleMenu;

class ThreadScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate, public TalkSocketDelegate {
public:
    class CommentBlockSprite;

    static constexpr int kScrollViewZ = 20;
    static constexpr float kTopArea = 198.f;
    static constexpr float kScrollViewLift = 16.f;
    static constexpr float kStickDistance = 100.f;
    static constexpr float kPagingDistance = 300.f;
    static constexpr float kPagingInterval = 2.0f;
    static constexpr float kReadBand = 400.f;
    static constexpr float kReadBandAtOldest = 800.f;
    static constexpr float kUnreadFade = 1.2f;
    static constexpr const char* kEditedText = "コメントを編集しました。";
    static constexpr const char* kRemovedText = "コメントを削除しました。";

    static ThreadScrollLayer* create(float bottomPositionY, int categorySubId);
    virtual bool init(float bottomPositionY, int categorySubId);

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;
    void receiveLikeResponse(std::string data) override;
    void receiveFinishEditWriteThread(std::string data) override;
    void receiveFinishRemoveWriteThread(std::string data) override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    void onEnter() override;
    void onExit() override;

    const std::string& getSearchText() const { return _search_text; }
    /// Adds the posts of one reply (an array of posts) for searchText.
    void setScroll(const json11::Json& list, const std::string& searchText);
    /// Sorts and stacks the blocks; stick shows the newest posts at the top of the view.
    void calcScroll(bool stick);
    /// Moves the lower edge by dy (clamped as the panel's) and the content with it.
    void updateBottomPositionY(float dy);
    void updateViewSizeOfScrollView();
    void updateContinuousScrollSumY(float dy);
    /// Asks the area socket for the page older than lastId.
    void getWriteThead(int categorySubId, const std::string& lastId, const std::string& searchText);
    /// Takes every block of the post out of the list.
    void removeThreadFromDisplay(const std::string& writeThreadId);

    // --- for the panel ---
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    void setIsDrawerMoving(bool moving) { _is_drawer_moving = moving; }
    bool getIsDrawerMoving() const { return _is_drawer_moving; }

    // --- state, for tests ---
    /// The blocks in list order (ascending id after each layout).
    const std::vector<CommentBlockSprite*>& getBlocks() const { return _blocks; }
    int getContentHeight() const { return _content_height; }
    bool isLoading() const { return _is_loading; }
    float getBottomPositionY() const { return _bottom_position_y; }
    float getContinuousScrollSumY() const { return _continuous_scroll_sum_y; }

    /// The sort key of an id: its decimal value, or 0 for a text that is not all digits
    /// (or too long to read).
    static long long numericId(const std::string& writeThreadId);

    ~ThreadScrollLayer() override;

protected:
    ThreadScrollLayer() = default;

private:
    /// The lower edge's upper limit: the panel's height - 104 (1176 without a panel).
    float maxBottom() const;
    void leaveSockets();

    vantor::ScrollView* _scroll_view = nullptr;
    bool _is_drawer_moving = false;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    int _category_sub_id = 0;
    vantor::Layer* _container = nullptr;
    int _content_height = 0;
    bool _is_loading = false;
    bool _is_setting_scroll = false;
    std::vector<CommentBlockSprite*> _blocks;
    std::string _search_text;
    float _bottom_position_y = 0.f;
    float _continuous_scroll_sum_y = 0.f;
    float _last_offset_y = 0.f;
    /// The ids of the blocks in _blocks.
    std::unordered_set<std::string> _shown_ids;
};

// One post of the list: the author's thumbnail, name and date, the read marks, the comment,
// a card per link, up to five picture or movie tiles (the sixth and later counted over the
// fifth as "他N件"), the like and reply buttons with their counts, and on the player's own
// posts the edit arrow (tag 1235) that opens the remove and edit balloon. The block's origin
// is its top-left corner; its children hang below it and its content size, 720 x (S + 37)
// with S = comment height + 110 + link area (420 a range) + media area (0 or 368), is what
// the list stacks.
//
// Children (x, y, z): boards at (0, -40) z 100 (body stretched over S, bottom at -40 - S);
// unread mark (15, -35) z 300 over the read mark z 250; name (90, -40) and date (92, -70)
// z 200; thumbnail menu (50, -55) z 100; comment (20, -110) z 200, 680 wide at most; the
// comment tap area (z 200) and the long-press copy area (z 100) over it; the header tap area
// 300 x 110 at (230, -55) z 200; per link a card (image menu at (360, -255 - h - 420 i),
// title, description, frame); the tiles (z 300) from y comment bottom - link area - 10;
// the like and reply menu (z 100) at (155, r), r = the media bottom - 30, with the reply
// count at (655, r) and the like count at (210, r); the edit arrow at (668, -70) z 100.
//
// Every tap target but the edit arrow is a ScrollAbleMenu bound to the post list's scroll
// view. Taps: thumbnail -> the chat drawer's user callback; header, comment -> the thread
// detail (the reply button opens it with its writer); tile -> the media viewer over the
// town (z 10000); link card -> the web view (z 1000001); long press on the comment -> the
// copy balloon (z 100); like -> "thread_like_add_send" {to_user_master_id, write_thread_id}
// or "thread_like_remove_send" {write_thread_id} on the room socket, flipping only the flag
// until the list applies the like reply; edit arrow -> balloon; its remove asks and sends
// "remove_write_thread", its edit asks and opens the writer over the town (z 17).
// A like or removal that the room socket did not send (not authenticated) leaves the flag
// as it was and shows the socket error popup over the town.
//
// Tile fetches: a tile's completion holds only a weak handle on the block, so a fetch that
// never answers keeps nothing alive, and one that answers after the block has gone does
// nothing.
class ThreadScrollLayer::CommentBlockSprite : public vantor::Node {
public:
    static constexpr float kNameY = -40.f;
    static constexpr float kCommentX = 20.f;
    static constexpr float kCommentY = -110.f;
    static constexpr float kCommentWidth = 680.f;
    static constexpr int kEditButtonTag = 1235;
    static constexpr float kTileBoxHeight = 348.f;
    static constexpr int kMaxTiles = 5;
    static constexpr const char* kShareKind = "thread_posting";
    static constexpr const char* kShareSuffix = "[クイルモア]";

    /// A tile's box: top-left corner offset from the media origin, and size.
    struct TileBox {
        float x, y, width, height;
    };
    /// The boxes of n attachments (at most five).
    static std::vector<TileBox> tileBoxes(int n);

    VANTOR_CREATE_FUNC(CommentBlockSprite)
    bool init() override;

    virtual bool getIsNg() const { return _is_ng; }
    virtual void setIsNg(bool ng) { _is_ng = ng; }
    virtual int getNgCount() const { return _ng_count; }
    virtual void setNgCount(int count) { _ng_count = count; }

    /// Builds the block from one post (a ThreadPostRecord). callback, view and single
    /// are the list's and not used by the block.
    void setBlock(const json11::Json& post, const std::function<void(vantor::Ref*)>& callback, vantor::ScrollView* view,
                  bool single, QelVector<int> ngUserIds);
    /// Redraws the counters and the like button and lays the block out again.
    void calcBlock();
    /// The long-press copy area over the comment, made anew for the comment's size.
    void setDetailMenuItem();
    /// Opens this post's thread detail through the board panel, unless one is open.
    void changeThreadReplyLayer(bool openReply, QelVector<int> ngUserIds);
    /// The long date rule of the board: "" stays "", another year "2015/03/07", today
    /// "9:05", another day of this year "3/7 9:05".
    std::string dateCasting(std::string text);

    // What the list reads and writes.
    std::string _write_thread_id = "0";
    bool _is_already_read = false;
    vantor::Sprite* _mark_unread = nullptr;
    bool _like_sended = false;
    int _like_count = 0;

    /// The decimal value of the id, read once (ThreadScrollLayer::numericId).
    long long getNumericId() const { return _numeric_id; }
    int getUserMasterId() const { return _user_master_id; }
    const std::string& getComment() const { return _comment; }
    /// The links of the comment ("url_list", "url_index_list"; a range without "-" gives
    /// equal ends).
    const MessageRule::Links& getLinks() const { return _links; }

    // --- for tests and the list ---
    int getReplyCount() const { return _reply_count; }
    vantor::Label* getCommentLabel() const { return _comment_label; }
    vantor::Label* getReplyCountLabel() const { return _reply_count_label; }
    vantor::Label* getLikeCountLabel() const { return _like_count_label; }
    vantor::MenuItemSprite* getLikeButton() const { return _like_button; }
    vantor::MenuItemSprite* getReplyButton() const { return _reply_button; }
    vantor::MenuItem* getThumbnailItem() const { return _thumbnail_item; }
    vantor::MenuItem* getHeaderTapItem() const { return _header_tap_item; }
    vantor::MenuItem* getCommentTapItem() const { return _comment_tap_item; }
    ScrollAbleMenu* getDetailMenu() const { return _detail_menu; }
    const std::vector<vantor::Sprite*>& getTiles() const { return _tiles; }
    const std::vector<vantor::MenuItem*>& getTileItems() const { return _tile_items; }
    const QelVector<vantor::Sprite*>& getLinkCardImages() const { return _link_card_images; }
    const QelVector<ScrollAbleMenu*>& getLinkCardMenus() const { return _link_card_menus; }
    vantor::Label* getMoreLabel() const { return _more_label; }
    int getUrlAreaHeight() const { return _url_area_height; }
    int getImageAreaHeight() const { return _image_area_height; }
    vantor::Node* getEditButton() const { return getChildByTag(kEditButtonTag); }
    /// The share row's text and link.
    std::string shareText() const { return _comment + kShareSuffix; }
    std::string shareLink() const;

protected:
    CommentBlockSprite() = default;

private:
    void addLinkCards();
    void addTiles(const json11::Json& images);
    void onTapThumbnail();
    void onTapTile(const std::string& writeThreadImageId);
    void onTapLinkCard(const std::string& url);
    void onLongPressComment();
    void onTapLikeAdd();
    void onTapLikeRemove();
    void onTapEdit();
    void addShareRow();
    void showSocketError();
    void emitOrTellError(const std::string& event, const json11::Json& payload);

    bool _is_ng = false;
    int _ng_count = 0;
    long long _numeric_id = 0;
    std::string _user_name;
    std::string _comment;
    int _reply_count = 0;
    int _user_master_id = 0;
    std::string _insert_date;
    MessageRule::Links _links;
    QelVector<int> _ng_user_ids;
    vantor::ScrollView* _scroll_view = nullptr;
    vantor::Label* _name_label = nullptr;
    vantor::Label* _date_label = nullptr;
    vantor::Label* _comment_label = nullptr;
    vantor::Label* _reply_count_label = nullptr;
    vantor::Label* _like_count_label = nullptr;
    vantor::Label* _more_label = nullptr;
    vantor::Sprite* _board_body = nullptr;
    vantor::Sprite* _board_bottom = nullptr;
    vantor::Sprite* _thumbnail = nullptr;
    vantor::MenuItem* _thumbnail_item = nullptr;
    vantor::MenuItem* _header_tap_item = nullptr;
    vantor::MenuItem* _comment_tap_item = nullptr;
    vantor::MenuItemSprite* _like_button = nullptr;
    vantor::MenuItemSprite* _reply_button = nullptr;
    ScrollAbleMenu* _thumbnail_menu = nullptr;
    ScrollAbleMenu* _count_menu = nullptr;
    ScrollAbleMenu* _detail_menu = nullptr;
    int _comment_width = 0;
    int _comment_height = 0;
    int _url_area_height = 0;
    int _url_card_height = 420;
    QelVector<vantor::Sprite*> _link_card_images;
    QelVector<ScrollAbleMenu*> _link_card_menus;
    std::vector<vantor::Sprite*> _tiles;
    std::vector<vantor::MenuItem*> _tile_items;
    int _image_area_height = 0;
    int _image_tile_height = 348;
};
