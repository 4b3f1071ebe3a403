// The rows of the notification list, built once from the reply of
// "notification/get_notification_list.php" when the layer enters a scene: a vertical,
// bouncing scroll view (tag 0) at (0, 75), 720 x 1189, whose container (tag 1) holds one
// NotificationListSprite per notice of "notification_list". Notice 0 is the lowest row,
// each row one row height above the one before; the content is n rows + 91 high and opens
// at its top, so the newest notice (the server sends them oldest first) shows first.
//
// A row acts when a touch that began on it ends on it at most 30 points from where it
// began (a longer move was a drag of the list): the button sound plays; a
// "thread_comment" or "thread_like" notice then opens its post over the town
// (TownScene::addChildThreadReplyLayer(id1)) or, on the town category map, its board
// (AllTownScene::addChildThreadListLayer(id2, text1) on the node three levels up, the
// footer's host), and the notification screen (this layer's parent) closes. Any other
// type only plays the sound.
//
// The ids arrive as decimal text; one that is not (or does not fit an int) reads 0.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

class NotificationListSprite;

class NotificationListScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr int kScrollViewTag = 0, kListTag = 1;
    static constexpr float kViewY = 75.f, kViewWidth = 720.f, kViewHeight = 1189.f;
    /// Room above the rows: 66 + 25.
    static constexpr float kContentMargin = 91.f;
    /// The longest move, start to end, that still counts as a tap on a row.
    static constexpr float kTapSlop = 30.f;

    static NotificationListScrollLayer* create(json11::Json json);
    virtual bool init(json11::Json json);

    ~NotificationListScrollLayer() override;
    void onEnter() override;

    /// Adds the scroll view with its rows (once).
    void createScrollView();
    /// A layer holding one row per notice.
    vantor::Layer* createList();

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    /// What a tap on a row does (after its distance test).
    void onTouchNotification(int notificationListId, const std::string& type, int id1, int id2,
                             const std::string& text1);

    /// The int of a decimal id text: 0 for anything but digits that fit an int.
    static int parseId(const std::string& text);

    vantor::ScrollView* getScrollView() const;
    NotificationListSprite* getLastRow() const { return _last_row; }
    const json11::Json& getJson() const { return _json; }

protected:
    NotificationListScrollLayer() = default;

private:
    NotificationListSprite* _last_row = nullptr;  // a child of the row layer
    json11::Json _json;
};
