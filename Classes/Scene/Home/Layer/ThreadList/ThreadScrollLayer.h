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
class Sprite;
}

class ThreadScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate, public TalkSocketDelegate {
public:
    class CommentBlockSprite;

    static constexpr int kScrollViewZ = 20;
    static constexpr float kMinBottom = 200.f;
    /// The panel's lower edge stays this far below its top.
    static constexpr float kTopMargin = 108.f - 4.f;
    static constexpr float kTopArea = 198.f;
    static constexpr float kMaxCollapse = 156.f;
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

// One post of the list: for now what the list reads and writes (id, blocked flag, read
// and like state, like count, height) and the author's name, the date and the comment on
// a board. The block's origin is its top-left corner; its children hang below it and its
// content size (720 x height) is what the list stacks.
class ThreadScrollLayer::CommentBlockSprite : public vantor::Node {
public:
    static constexpr float kNameY = -40.f;
    static constexpr float kCommentY = -110.f;
    static constexpr float kCommentWidth = 680.f;

    static CommentBlockSprite* create();
    bool init() override;

    virtual bool getIsNg() const { return _is_ng; }
    virtual void setIsNg(bool ng) { _is_ng = ng; }
    virtual int getNgCount() const { return _ng_count; }
    virtual void setNgCount(int count) { _ng_count = count; }

    /// Builds the block from one post (a ThreadPostRecord). callback, view and single
    /// are the list's and not used by the block.
    void setBlock(const json11::Json& post, const std::function<void(vantor::Ref*)>& callback, vantor::ScrollView* view,
                  bool single, QelVector<int> ngUserIds);
    /// Redraws the counters and lays the block out again.
    void calcBlock();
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

protected:
    CommentBlockSprite() = default;

private:
    bool _is_ng = false;
    int _ng_count = 0;
    long long _numeric_id = 0;
    std::string _user_name;
    std::string _comment;
    int _user_master_id = 0;
    std::string _insert_date;
    MessageRule::Links _links;
    vantor::Label* _name_label = nullptr;
    vantor::Label* _date_label = nullptr;
    vantor::Label* _comment_label = nullptr;
    vantor::Sprite* _board_body = nullptr;
    vantor::Sprite* _board_bottom = nullptr;
};
