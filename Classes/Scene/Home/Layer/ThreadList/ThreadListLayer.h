// The board of one category over the town (node name "ThreadListLayer"): the town scene
// adds it with z 7, tag 7 when the own avatar reaches a board building, after starting
// the zoom-in on it. The post list, the post block, the thread detail and the write bar
// find it by name.
//
// Children (tag, z):
//   0, 0      background "init/Thread/back.png", anchor (0, 0), at (0, lower edge)
//   1, 1      the post list ThreadScrollLayer, at (0, 0)
//   2, 2      the thread detail ThreadReplyLayer, while open
//   4, 4      clipping node: stencil 720 x 1280 from the lower edge up (alpha threshold
//             0.01), holding the write bar EditBlockNode (tag 0, z 0) at (360, 1172)
//   5, 7      title bar (HeaderLayer, green) with the comment search
//   6, 5      drawer bar "init/Thread/list_drawer_bar.png", anchor (0.5, 1), at (360, lower edge)
//   7, 6      the drawer's touch layer
//   12487, 1000  the notification bar's clip (0, 1208, 720, 30), made on first use
//
// Requests: "get_write_thread" on the area socket with "last_id" 0 and the search text,
// 0.01 s after the contents are built and then every 5 s, on every new search text and
// whenever the search ends. Every "get_write_thread" reply (the list's paging replies
// too) goes to the post list 0.1 s later; a reply for another search text first
// replaces the list with a new, empty one.
//
// Touches: the drawer's touch layer claims (and swallows) every touch that begins on the
// drawer bar or below the lower edge; a drag that began on the bar moves the edge within
// [200, panel height - 104], and the list and the detail move with it. Touches above the
// edge go on to the title bar and the list. The panel's own swallowing listener takes
// whatever none of its children took, so the town below never reacts.
//
// Closing (the title bar's return): withdraws the thumbnail and link fetches (tag -9999);
// in the town, while a zoom animation runs, it does nothing; otherwise it zooms out when
// zoomed in, lets the town check its event (checkEventClear) and removes the panel.
// Without a node "TownScene" (the category map) it only removes the panel; there the
// blocked-user list is empty and the write bar opens nothing.
//
// Registers with both sockets when it enters the scene and leaves both when it leaves
// it and when it is destroyed.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"
#include "net/TalkSocketDelegate.h"

namespace vantor {
class ClippingNode;
class EventListenerTouchOneByOne;
class Sprite;
}
class HeaderLayer;
class ThreadScrollLayer;

class ThreadListLayer : public vantor::Layer, public TalkSocketDelegate {
public:
    class EditBlockNode;

    enum ChildTag : int {
        TAG_BACK = 0,
        TAG_SCROLL = 1,
        TAG_REPLY = 2,
        TAG_CLIP = 4,
        TAG_HEADER = 5,
        TAG_DRAWER_BAR = 6,
        TAG_DRAWER_TOUCH = 7,
    };
    static constexpr int kNotificationBarTag = 12487;
    static constexpr int kNotificationBarZ = 1000;
    static constexpr float kReplyDelay = 0.1f;
    static constexpr float kInitialBottom = 100.f;
    static constexpr float kEditBlockY = 1172.f;
    static constexpr float kSlideDuration = 0.3f;
    static constexpr const char* kPollKey = "ThreadListLayer.poll";
    static constexpr const char* kSearchPlaceholder = "コメント検索";

    static ThreadListLayer* create(int categorySubId, const std::string& name);
    virtual bool init(int categorySubId, const std::string& name);
    virtual void onInputSearchBox(std::string text);
    virtual void onEndSearch();
    void receiveGetWriteThread(std::string data) override;
    void onEnter() override;
    void onExit() override;

    /// Asks for the newest page of the current search.
    void getRecentWriteThread();
    /// After 0.1 s: the list for searchText (a new one when the text changed) gets list.
    void updateThreadScrollLayer(const std::string& searchText, const json11::Json& list);
    void updateBottomPositionY(float dy);
    /// Slides the title bar and the write bar up by h (clamped into [0, 156]).
    void updateUpperAreaContentsHeight(float h);
    void slideOutThreadListContents();
    void slideInThreadListContents();
    void createAndSlideInThreadReplyLayer(const std::string& writeThreadId, bool openReply, QelVector<int> ngUserIds);
    bool existThreadReplyLayer();
    void removeAndSlideOutThreadReplyLayer();
    /// The short bar under the title bar: slides in, stays 3 s, slides out.
    void showNotificationBar(const std::string& text);
    /// The title bar's return: see the header comment.
    void close();

    // --- state, for tests ---
    int getCategorySubId() const { return _category_sub_id; }
    const std::string& getBoardName() const { return _title; }
    const std::string& getSearchText() const { return _search_text; }
    float getBottomPositionY() const { return _bottom_position_y; }
    ThreadScrollLayer* getThreadScrollLayer() const { return _thread_scroll_layer; }
    EditBlockNode* getEditBlockNode() const { return _edit_block_node; }
    bool isDraggingDrawer() const { return _is_dragging_drawer; }

    ~ThreadListLayer() override;

protected:
    ThreadListLayer() = default;

    void createClippingNode();
    void initEventListener();
    void initTapControlLayer();
    void recreateContents();
    void onUpdate(float dt);

private:
    void leaveSockets();
    /// A new post list in place of the current one.
    void replaceThreadScrollLayer();

    int _category_sub_id = 0;
    int _notification_bar_tag = kNotificationBarTag;
    std::string _search_text;
    std::string _title;
    ThreadScrollLayer* _thread_scroll_layer = nullptr;
    EditBlockNode* _edit_block_node = nullptr;
    float _bottom_position_y = kInitialBottom;
    vantor::ClippingNode* _clipping_node = nullptr;
    bool _is_dragging_drawer = false;
    vantor::Sprite* _stencil = nullptr;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};

// The write bar at the top of the board: the player's own thumbnail, the prompt
// "コメントを書く" and one menu item "init/Thread/bk_comment.png" (anchor (0.5, 1)) whose
// tap opens the post writer over the town.
class ThreadListLayer::EditBlockNode : public vantor::Node {
public:
    static EditBlockNode* create();
    bool init() override;
    /// The write bar's tap (its menu item).
    void onTouchWrite();

protected:
    EditBlockNode() = default;
};
