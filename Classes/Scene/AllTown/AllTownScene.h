// The town category map (node name "AllTownScene"): an animated map with one button per
// town category over it. Tapping a button stores the town ("town_id", "town_name"; a new
// town resets "channel_no" to 0) and opens its town scene through a 1.0 s fade; with
// overlapping buttons every one under the finger is handled in list order, so the last
// one's town is the one entered.
//
// Entering (onEnterTransitionDidFinish) posts "town/get_category_list.php?a=a" (older
// requester). The reply, in this order: both sockets are closed and the room socket is
// opened at the reply's address, with the scene listening until its "user_auth_ok" (0.1 s
// later it stops; onExit stops too); then the map is built:
//   map animation "init/AllTown/animation/back_map.ssbp"   z 1, at (360, 640), played once
//   title picture "init/AllTown/title_genre.png"           z 1, name "bg", anchor (0, 0)
//   category buttons "init/AllTown/bt_empty.png"           z 2, at each entry's (x, y)
//   coin widget                                            z 1, tag 1
//   friend reward popup FriendPopupOk                      z 3 (when "result_message" is set)
//   thread list                                            z 5, tag 5 (addChildThreadListLayer; it
//                                                          opens the area socket at the reply's
//                                                          address for the board's reads)
//   login bonus LoginBonusLayer                            z 14
//   purchase screen PurchaseLayer                          z 15, tag 14
//   tutorial overlay TutorialExplanationLayer              z 16 (until seen; it holds back
//                                                          the login bonus and points at town 1)
//   tap effect TapEffectLayer                              z 17, tag 15
// and the link-preview cache under "url_info/" keeps only today's folder. The music
// "init/BGM/alltown.mp3" loops at the stored volumes.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "Tools/QelVector.h"
#include "json11.hpp"
#include "net/TalkSocketDelegate.h"

namespace vantor {
class EventListenerTouchOneByOne;
class HttpClient;
class HttpResponse;
class Sprite;
}
class CoinLayer;
class FooterLayer;

class AllTownScene : public vantor::Layer, public TalkSocketDelegate {
public:
    static constexpr const char* kCategoryListPath = "town/get_category_list.php?a=a";
    static constexpr int kCoinTag = 1, kCoinZ = 1;
    static constexpr int kButtonZ = 2;
    static constexpr int kFriendPopupZ = 3;
    static constexpr int kThreadListTag = 5, kThreadListZ = 5;
    static constexpr int kLoginBonusZ = 14;
    static constexpr int kPurchaseTag = 14, kPurchaseZ = 15;
    static constexpr int kTutorialZ = 16;
    static constexpr int kTapEffectTag = 15, kTapEffectZ = 17;

    /// A new autoreleased scene holding a new map layer, centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(AllTownScene)

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// The room socket's "user_auth_ok": the scene stops listening 0.1 s later.
    void receiveUserAuthOK(std::string data) override;

    void getCategoryListRequest();
    void getCategoryListCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// Closes both sockets and opens the room socket, listening until it is in.
    void connectSocketRequest();
    void setup();
    /// The login bonus popup, when the reply's "login_bonus" says there is one.
    void createLoginBonus();
    void createFriendAreaPresent();
    void setupBGM();
    void initEventListener();
    /// Deletes everything under "url_info/" of the download folder except today's folder.
    void purgeLinkCache();
    /// Stores the town and opens its town scene.
    void enterTown(const std::string& categoryMainId, const std::string& name);

    void addChildThreadListLayer(int categorySubId, const std::string& name);
    CoinLayer* createCoinLayer();
    void onFinishPurchase(bool purchased);
    /// The coin widget re-reads the balance, when there is one.
    void onChangeCoinCount();
    /// A motion picker that never lets a motion through (no screen adds it).
    vantor::Node* createMotionLayer();
    /// A new footer with the map's callbacks, hosted by this scene (no screen adds it).
    FooterLayer* createFooterLayer();

    // --- state, for tests ---
    const json11::Json& getCategoryList() const { return _category_list; }
    const json11::Json& getLoginBonus() const { return _login_bonus; }
    const QelVector<vantor::Sprite*>& getCategoryButtons() const { return _category_buttons; }
    const std::string& getRoomSocketAddress() const { return _socket_uri; }
    bool isListeningToRoomSocket() const { return _socket_registered; }

protected:
    AllTownScene() = default;

private:
    void connectAreaSocketForBoard();
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    json11::Json _category_list;
    json11::Json _login_bonus;
    QelVector<vantor::Sprite*> _category_buttons;
    json11::Json _friend_area_present;
    std::string _device_token;
    std::string _socket_uri;
    std::string _socket_area_uri;
    std::string _tutorial_town_id = "1";
    bool _socket_registered = false;
};
