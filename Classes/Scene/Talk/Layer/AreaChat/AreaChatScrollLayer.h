// Page 3 of the talk drawer: the public chat of the town channel (node name
// "AreaChatScrollLayer"), oldest message at the top. The drawer hands it every
// "get_area_chat" page 0.1 s after the event; a message whose "area_talk_id" is shown
// already is dropped, each new one becomes an AreaCommentBlockSprite in the container, and
// the rows are sorted by the id's numeric value (99 before 100).
//
// Blocked senders: each setScroll copies the town layer's blocked ids (the town scene is
// the third ancestor: page container, drawer, town scene). A blocked sender's row is kept
// at scale 0, takes no height and shows no balloon, but is still the oldest row for the
// paging id. Every other new message with a non-empty "comment_map" shows that text in a
// balloon over its sender's avatar (TownLayer::commentModel).
//
// Layout: the scroll view (z 10) is anchored top left at (0, 1005); its height is the
// drawer's y + 1060 - the layer's y (0 when negative). The first page into an empty list
// scrolls to the newest message; later pages keep the offset. A scroll within 300 points
// of the oldest end asks the area socket for the older page ("get_area_chat"
// {"channel_no": c, "last_id": "<oldest area_talk_id>", "town_id": t}), at most once per 2 s.
//
// Touches: the listener never swallows, so the scroll view and the town below keep them.
//
// Main thread only.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Common/CommonScrollLayer.h"
#include "Tools/QelVector.h"
#include "json/json11.hpp"

class AreaCommentBlockSprite;

class AreaChatScrollLayer : public CommonScrollLayer {
public:
    VANTOR_CREATE_FUNC(AreaChatScrollLayer)
    bool init() override;
    /// Empties the list (a channel change); the paging flag and blocked ids stay.
    void resetChat();
    /// Adds the messages of a page (a JSON array) that are not shown yet, then lays out.
    void setScroll(const json11::Json& messages);
    /// Sorts and places the rows; firstFill scrolls to the newest message.
    void calcScroll(bool firstFill);

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    // --- State (tests, the benchmark) ---
    /// The rows in the order of the last layout, blocked ones included.
    std::vector<AreaCommentBlockSprite*> getRows() const;
    bool isLoading() const { return _loading; }
    const QelVector<int>& getNgUserIds() const { return _ng_user_ids; }

protected:
    AreaChatScrollLayer() = default;

private:
    bool _loading = false;
    QelVector<int> _ng_user_ids;
    // The ids held, so a repeated delivery is found without walking the rows.
    std::unordered_set<std::string> _area_talk_ids;
};
