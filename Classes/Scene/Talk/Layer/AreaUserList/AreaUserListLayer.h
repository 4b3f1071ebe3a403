// The players of the current town area (node name "AreaUserListLayer"): a full-screen
// overlay that swallows every touch, made by TownScene::createAreaUserListLayer (which no
// screen calls yet). Under the header "ユーザー一覧" with its return button, one framed row
// "init/Main/AreaUserList/fr_706_132.png" per player (132 high, 5 apart, the first player
// on top) with the avatar thumbnail (60, 66) and the name (120, 66), in a
// RegistrationScrollLayer (z 1, tag 2) at (0, 75) with a 720 x 1097 view. A tapped row
// hands its player's id to the drawer's userTapCallback.
//
// Request (older requester, no loading overlay): on entering,
// "town/get_area_user_list.php?a=a" with the stored resource version, user and town. The
// backdrop and the header are there before it goes out, so a failed or superseded request
// leaves an empty overlay that still closes. The return button closes it 0.1 s later, once.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"

namespace vantor {
class EventListenerTouchOneByOne;
class HttpClient;
class HttpResponse;
class Sprite;
}

class AreaUserListLayer : public vantor::Layer {
public:
    static constexpr const char* kListPath = "town/get_area_user_list.php?a=a";
    static constexpr int kListTag = 2;
    static constexpr float kRowHeight = 132.f;
    static constexpr float kRowGap = 5.f;
    static constexpr float kViewHeight = 1097.f;
    static constexpr float kCloseDelay = 0.1f;

    VANTOR_CREATE_FUNC(AreaUserListLayer)
    bool init() override;
    void onEnter() override;

    void initEventListener();
    void getAreaUserListRequest();
    void getAreaUserListCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void setup();
    void createAreaUserList();
    void onTouchAvatarThumb(int tag);
    void removeButtons();

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    // --- State (tests) ---
    const QelVector<vantor::Sprite*>& getRows() const { return _rows; }
    const QelVector<vantor::Vec2>& getRowPositions() const { return _row_positions; }
    bool isClosing() const { return _closing; }

protected:
    AreaUserListLayer() = default;

private:
    /// The backdrop and the header, once.
    void buildFrame();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    json11::Json _user_list;
    bool _closing = false;
    QelVector<vantor::Sprite*> _rows;
    QelVector<vantor::Vec2> _row_positions;
    bool _framed = false;
};
