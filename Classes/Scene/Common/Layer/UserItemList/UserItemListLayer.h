// The owned-item list ("アイテム一覧"), opened by the main menu at z 11, tag 8. On entry it
// asks "user/get_user_item_list.php?a=a" (body "&user_master_id=<id>", resent until it
// succeeds) and shows one row per item: its picture and the server's name-and-count text
// (layout: UserItemListLayout.h). A row whose "limited_item_flg" is exactly "Y" has an
// expiry button at (610, 54) that opens the item's end-date list on top (z 6, tag 7) when
// the finger is lifted on it less than 50 points from where it went down.
//
// A reply with an "error_message" shows it in a popup frame at the centre (z 1) and puts a
// swallowing layer over everything (z 7, tag 8): the first tap anywhere closes the whole
// screen. The screen swallows every touch; the header's return button closes it. Leaving
// the scene withdraws the request. Read-only; main thread only.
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

class UserItemListLayer : public SwallowingLayer, public vantor::ScrollViewDelegate {
public:
    static constexpr int kErrorPopupZ = 1;
    static constexpr int kErrorLabelTag = 2;
    static constexpr int kEndDateListTag = 7, kEndDateListZ = 6;
    static constexpr int kCloseLayerTag = 8, kCloseLayerZ = 7;
    /// An expiry button drag this long or longer opens nothing.
    static constexpr float kTapDistance = 50.f;

    /// A new autoreleased screen; null when init fails.
    VANTOR_CREATE_FUNC(UserItemListLayer)
    ~UserItemListLayer() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void getUserItemListRequest();
    void getUserItemListCallback(const std::string& text);
    void createUserItemList(const json11::Json& list);
    vantor::Sprite* createUserItem(const json11::Json& row);
    void createUserItemEndDateListLayer(int itemId);
    void initEventListener();

protected:
    UserItemListLayer() = default;

private:
    void showErrorPopup(const std::string& text);

    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
};
