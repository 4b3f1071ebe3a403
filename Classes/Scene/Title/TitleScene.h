// The title: the first screen of the game's own logic (start-up runs it, the older
// requester returns to it on a "maintenance" or "application_version_NG" reply, both
// transfer layers after a transfer). Node name "TitleScene", which the older requester
// looks for. From entry to the scene change it decides everything about the account on
// this device:
//   1. no stored id and no stored password: registration ("user/user_regist.php?a=a",
//      GET), which stores the new credentials and resets the settings of a new player;
//   2. otherwise the user check ("user/user_check.php?"): maintenance, forced update or
//      ban block the title behind a popup (notice and contact stay usable), a pass goes on;
//   3. the download folder goes first in the search paths, and when the reply asks for it
//      the download scene runs (z 1000, tag 10); its end stores the resource version;
//   4. a new player ("tutorialStatus" 0 when the layer was made) taps to start; whoever has
//      not agreed to the terms ("useTermsStatus" 0) gets the terms popup (z 10000001);
//   5. a new player goes to the sign-up scene (1 s fade); a registered one loads the start
//      data ("user/get_starting_data.php"), which also sweeps the composed avatar caches
//      older than "avatar_delete_time_in_seconds", and goes to the town category map
//      ("town_id" <= 0) or the town, after 1 s, with a 1 s fade.
//
// The screen (entry, in this order: createBg, cutLeftAndRightVisibleSpace, createVersionCode,
// setupBgm, createInfoButton):
//   opening animations "opening1" (z 3, its end shows the download scene) and "opening2"
//   (z 1) for a new player, the logo (z 1, tag 1) for a registered one; the version plate
//   or label (z 2) and, against a test server, the "テスト" and "GooglePlay" plates; the
//   notice (menu tag 3, item 4), contact (menu 8, item 7) and transfer (menu 6, item 5)
//   buttons at z 6, hidden for a registered player and the transfer one disabled until
//   tap-to-start; notice and contact open their pages at z 1000001, tag 9; transfer opens
//   PopupModelChangeLayer at z 8. Popups of the flow sit at z 4, tag 2; the blinking
//   tap-to-start picture at (360, 165), z 2, tag 2.
//
// Neither the password nor the id with it is ever written to the log. Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Ref.h"
#include "json11.hpp"

class TouchScreenSprite;

namespace vantor {
class EventListenerTouchOneByOne;
class HttpClient;
class HttpResponse;
}

class TitleScene : public vantor::Layer {
public:
    static constexpr int kPopupTag = 2, kPopupZ = 4;
    static constexpr int kTouchScreenTag = 2, kTouchScreenZ = 2;
    static constexpr int kDownloadTag = 10, kDownloadZ = 1000;
    static constexpr int kTermsZ = 10000001;
    static constexpr int kLogoTag = 1;
    static constexpr int kNoticeMenuTag = 3, kNoticeItemTag = 4;
    static constexpr int kContactMenuTag = 8, kContactItemTag = 7;
    static constexpr int kTransferMenuTag = 6, kTransferItemTag = 5;
    static constexpr int kInfoMenuZ = 6;
    static constexpr int kWebPageTag = 9, kWebPageZ = 1000001;
    static constexpr int kTransferPopupZ = 8;
    static constexpr const char* kBgm = "init/BGM/alltown.mp3";
    static constexpr const char* kVersion = "1.01";
    /// The registration failure text (no line break at the end) and the user-check one.
    static constexpr const char* kRegistFailedText =
        "ネットワーク通信を行いましたが、\nデータを取得することができませんでした\n\nしばらく時間を置いた後、\n再度アクセスしてください。";
    static constexpr const char* kCheckFailedText =
        "ネットワーク通信を行いましたが、\nデータを取得することができませんでした\n\nしばらく時間を置いた後、\n再度アクセスしてください。\n";
    static constexpr const char* kUpdateText =
        "最新のバージョンが公開されました。\nお手数ですがGooglePlayから\nアップデートを行ってください。";
    static constexpr const char* kTermsQuestion = "利用規約に同意しますか？";

    /// A new, autoreleased scene whose first child after its camera is a new title layer,
    /// placed so that the 720x1280 design area is centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(TitleScene)

    bool init() override;
    void onEnter() override;
    void onExit() override;

    /// Adds the side bars ("init/Common/side.png", names "left_sprite" and "right_sprite")
    /// to node when the visible area is wider than 9:16 by at least a whole pixel a side.
    static void cutLeftAndRightVisibleSpace(vantor::Node* node);

    /// The store page the forced-update popup opens (a setting of the build).
    static std::string storePageUrl();

    // --- the flow ---
    void checkUserData();
    void userRegistRequest();
    void userRegistCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void userCheckRequest();
    void userCheckCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void setupResource();
    void onCompleteDownload();
    void touchStart();
    void touchON();
    void touchOFF();
    void nextStep();
    void getStartingDataRequest();
    void startingDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void changeScene();
    void changeTutorialScene();

    /// Removes, under base (the writable path + "Resources/Mesh2D/" in the game), every
    /// second-level folder whose "time.txt" is missing, empty or at least limit seconds
    /// older than now; "common" and "avatar" are never visited.
    static void sweepAvatarCache(const std::string& base, long limit, long now);

    // --- the screen ---
    void createBg();
    void createBgFinish();
    void createVersionCode();
    void setupBgm();
    void createInfoButton();
    void openInfoButton();

    // --- state, for tests ---
    const std::string& getUserMasterId() const { return _user_master_id; }
    bool isNewUser() const { return _is_new_user; }
    bool getNeedsDownload() const { return _needs_download; }
    const std::string& getResourceVersion() const { return _resource_version; }
    bool isTouchListening() const { return _touch_listener != nullptr; }

protected:
    TitleScene() = default;

private:
    void showBlockingMessage(const std::string& message, const std::string& pageUrl);
    void takeDownloadInfo(const json11::Json& reply);
    void saveNgWordList(const json11::Json& reply);
    void openWebPage(const std::string& path, const std::string& title);
    void onTermsAgreed();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;  // owned by the dispatcher
    std::string _user_master_id;
    std::string _user_password;
    vantor::WeakRef<TouchScreenSprite> _touch_screen_sprite;
    bool _needs_download = true;
    std::string _resource_version;
    bool _is_new_user = false;
};
