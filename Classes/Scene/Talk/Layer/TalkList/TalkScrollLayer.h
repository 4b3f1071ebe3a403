// Page 2 of the talk drawer (node name "TalkScrollLayer"): one TalkBlockSprite row per room
// of the player, newest conversation on top. The drawer hands it the room objects of its
// socket replies (setScroll) and the changes of a listed room (updateScroll: a message, a
// new name, a member leaving); a change for a room it does not list makes it ask the area
// socket "get_add_talk_group" {"talk_group_id": n}, whose answer comes back through the
// drawer. Every layout (calcScroll) updates the rows in place, sorts them by their last
// date and scrolls back to the top. With no room it shows the guide picture (tag 0).
//
// Touches: a drag whose first move is at most 0.9 as steep as it is wide (|dy/dx| <= 0.9)
// slides the touched row instead of the list (its content kept within [-1440, 0]); on
// lifting, a row moved more than 50 to the left over the last five moves opens, any
// other closes.
//
// The scroll view (z 10) is anchored top left at (0, 1092); the drawer sets its height.
//
// Main thread only.
#pragma once

#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "Common/CommonScrollLayer.h"
#include "json/json11.hpp"

class TalkBlockSprite;

class TalkScrollLayer : public CommonScrollLayer {
public:
    static constexpr int kGuideTag = 0;
    static constexpr float kSwipeSlope = 0.9f;
    static constexpr float kOpenDistance = -50.f;
    static constexpr float kContentMinX = -1440.f;
    static constexpr size_t kRecentPoints = 5;

    VANTOR_CREATE_FUNC(TalkScrollLayer)
    bool init() override;

    /// Adds the rooms not listed yet (matched by JSON-equal "talk_group_id") and merges the
    /// others (updateScroll), then lays out once.
    void setScroll(const std::vector<json11::Json>& rooms);
    /// Merges object into the listed room of the same talk_group_id (read as ints) and lays
    /// out, or asks the server for a room it does not list.
    void updateScroll(const json11::Json& object);
    /// Rows in line with the rooms, sorted newest first, laid out, back to the top.
    void calcScroll();
    /// Forgets a room and its row; no layout.
    void leaveGroup(int talkGroupId);

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    /// The 14-digit number of a date ("" counts as the oldest) the list sorts by.
    static long long dateOrder(const std::string& lastTalkDate);
    /// The date a merged room keeps: the incoming "last_talk_date", else its
    /// "insert_date", else the listed room's.
    static std::string mergedDate(const json11::Json& listed, const json11::Json& incoming);

    // --- State (tests, the room screen) ---
    const std::vector<json11::Json>& getRooms() const { return _rooms; }
    /// The rows in display order after the last layout.
    std::vector<TalkBlockSprite*> getRows() const;
    TalkBlockSprite* findRow(int talkGroupId) const;
    bool isSwiping() const { return _swipe_mode; }
    TalkBlockSprite* getSelectedRow() const { return _selected; }

protected:
    TalkScrollLayer() = default;

private:
    TalkBlockSprite* _selected = nullptr;
    bool _first_move_seen = false;
    bool _swipe_mode = false;
    std::deque<vantor::Vec2> _recent_points;
    std::vector<json11::Json> _rooms;
    // The talk_group_ids given (added or merged) since the last layout, and its day.
    std::unordered_set<int> _given;
    std::string _layout_day;
};
