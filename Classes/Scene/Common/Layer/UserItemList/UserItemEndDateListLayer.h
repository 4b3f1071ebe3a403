// The end dates of one owned item ("有効期限一覧"), opened by the owned-item list's expiry
// button as its child (z 6, tag 7). On entry it asks "user/get_user_item_end_date_list.php?a=a"
// (body "&user_master_id=<id>&item_id=<n>", resent until it succeeds) and shows one row per
// end date: the picture, the server's end-date text in red at (170, 60) and the
// name-and-count text, in the layout of the owned-item list (UserItemListLayout.h).
//
// A reply with an "error_message" shows only that text, large, at the centre (z 1, tag 2),
// with no frame and no button; the header's return button closes this list and uncovers the
// owned-item list unchanged. Swallows every touch; rows take no taps. Leaving the scene
// withdraws the request. Main thread only.
#pragma once

#include <string>

#include "Common/SwallowingLayer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

namespace vantor {
class Sprite;
}

class UserItemEndDateListLayer : public SwallowingLayer, public vantor::ScrollViewDelegate {
public:
    static constexpr int kErrorTag = 2, kErrorZ = 1;

    /// Null when init fails.
    static UserItemEndDateListLayer* create(int itemId);
    ~UserItemEndDateListLayer() override;
    void onExit() override;
    virtual bool init(int itemId);
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void setupAfterOnEnter(int itemId);
    void getUserItemEndDateListRequest(int itemId);
    void getUserItemEndDateListCallback(const std::string& text);
    void createUserItemList(const json11::Json& list);
    vantor::Sprite* createUserItem(const json11::Json& row);
    void initEventListener();

protected:
    UserItemEndDateListLayer() = default;

private:
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
};
