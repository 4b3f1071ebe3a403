// The title flow: registration, the user check, the start data, the cache sweep, the terms
// and the screen's buttons and side bars, against the fake HTTP service.
#include "TitleTestSupport.h"

#include <filesystem>

#include "Common/PopupOk.h"
#include "Common/PopupStay.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Title/Layer/Terms/TermsYesNoLayer.h"
#include "Scene/Title/TitleScene.h"
#include "Scene/Title/TouchScreenSprite.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "base/Log.h"
#include "net/DownloadScene.h"
#include "ui/WebView.h"

using namespace titletest;

namespace {

// These addresses end where the stored resource version is appended, so calls are found by prefix.
// With "old" stored, the check goes to kCheckUrl + "old".
const std::string kRegistUrl = "http://game.test/user/user_regist.php?a=a&resource_version=";
const std::string kCheckUrl = "http://game.test/user/user_check.php?resource_version=";
const std::string kStartUrl = "http://game.test/user/get_starting_data.php";

// The scene owns each title. Tests that run several in a loop remove one before starting the next,
// so that searches and taps meet a single title.
class TitleSceneTest : public TitleTest {
public:
    /// A title on the running scene, after its first frame.
    TitleScene* start() {
        // The frame lets the title send its first request. Whatever decides between registration
        // and user check has to be stored before this call.
        TitleScene* t = TitleScene::create();
        scene->addChild(t);
        frame();
        return t;
    }
    // The two numbers steer the flow after a passed check: 1, 1 goes on to the start data, while
    // 1, 0 brings up the terms first.
    void storeAccount(int tutorialStatus, int termsStatus) {
        SaveData::saveString("user_master_id", "41");
        SaveData::saveString("password", "pw41pw41pw41");
        SaveData::saveInt("tutorialStatus", tutorialStatus);
        SaveData::saveInt("useTermsStatus", termsStatus);
    }
    /// Answers the newest call to prefix (which must exist).
    void answer(const std::string& prefix, const std::string& body) {
        // Signed, because lastCallTo() gives -1 when there is no such call; it must be checked
        // before the cast to size_t.
        const long i = lastCallTo(prefix);
        ASSERT_GE(i, 0) << "no call to " << prefix;
        reply(static_cast<size_t>(i), body);
    }
    /// The text of the flow's popup (tag 2 at z 4), "" when there is none.
    std::string popupText(TitleScene* t) {
        // Tag and z order must both match, and only direct children are looked at, so texts of
        // other layers on the title do not pass for the flow's popup.
        for (vantor::Node* c : t->getChildren()) {
            if (c->getTag() == TitleScene::kPopupTag && c->getLocalZOrder() == TitleScene::kPopupZ) return textsUnder(c);
        }
        return "";
    }
    // Null when no terms popup is up. Callers ask again after each tap, since a tap may remove the
    // popup.
    TermsYesNoLayer* terms(TitleScene* t) { return findUnder<TermsYesNoLayer>(t); }
    // The assertion leaves only this helper, not the calling test, so a missing popup is reported
    // and the test runs on.
    void tapTermsButton(TitleScene* t, const char* name) {
        ASSERT_NE(terms(t), nullptr);
        advance(0.2f);  // the opening scale
        tap(named(terms(t), name));
        frame();
    }
};

// Carries a version although no download is needed, so a test can show that "rv1" is not stored.
constexpr const char* kNoDownload = R"("download_info": {"needs_download": false, "resource_version": "rv1"})";

TEST_F(TitleSceneTest, ANewDeviceRegistersStoresTheAccountAndGoesToTapToStart) {
    TitleScene* t = start();
    ASSERT_GE(lastCallTo(kRegistUrl), 0);
    EXPECT_EQ(http->call(lastCallTo(kRegistUrl)).method, vantor::HttpRequest::Type::GET);
    // Stored between the request and its reply, so the 0.5 below proves that a registration
    // overwrites an existing volume.
    SaveData::saveFloat("bgm_volume", 0.9f);
    answer(kRegistUrl, std::string(R"({"user_master_id": "77", "password": "Secret77Secret77", )") + kNoDownload +
                           R"(, "ng_word_list": {"0": {"text": "ばか"}}})");
    EXPECT_EQ(SaveData::loadString("user_master_id"), "77");
    EXPECT_EQ(SaveData::loadString("password"), "Secret77Secret77");
    EXPECT_FLOAT_EQ(SaveData::loadFloat("bgm_volume"), 0.5f);
    EXPECT_FLOAT_EQ(SaveData::loadFloat("effect_volume"), 0.5f);
    for (const char* key : {"tutorialStatus", "useTermsStatus", "ageBuyStatus"}) EXPECT_EQ(SaveData::loadInt(key), 0) << key;
    // The list is kept as JSON text and handed to EditBoxUtil in the same form, so saved data and
    // edit boxes agree without a restart.
    EXPECT_EQ(SaveData::loadString("ng_word_list"), R"({"0": {"text": "ばか"}})");
    EXPECT_EQ(EditBoxUtil::ng_word_list, SaveData::loadString("ng_word_list"));
    EXPECT_EQ(t->getUserMasterId(), "77");
    // needs_download false: no download, the resource version stays as it was.
    EXPECT_EQ(t->getChildByTag(TitleScene::kDownloadTag), nullptr);
    EXPECT_EQ(SaveData::loadString("resource_version"), "");
    EXPECT_NE(findUnder<TouchScreenSprite>(t), nullptr);
    EXPECT_TRUE(t->isTouchListening());
    // The item sits inside a menu, so two tag lookups are needed: first the menu on the title,
    // then the item in it.
    auto* transfer = dynamic_cast<vantor::MenuItem*>(
        t->getChildByTag(TitleScene::kTransferMenuTag)->getChildByTag(TitleScene::kTransferItemTag));
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(transfer->isEnabled());
}

// A reply counts as a registration only with both an id and a password. The last row has the id
// "8" with an empty password, and even that id must not be stored. The server's text is shown when
// there is one, the built-in text otherwise.
TEST_F(TitleSceneTest, ARefusedRegistrationShowsTheServerOrTheBuiltInTextAndStoresNothing) {
    const struct {
        const char* name;
        std::string body;
        std::string shown;
    } cases[] = {
        {"server text", R"({"user_master_id": "", "check_error_message": "ただいま登録できません"})", "ただいま登録できません"},
        {"no text", R"({"user_master_id": ""})", TitleScene::kRegistFailedText},
        {"not JSON", "maintenance", TitleScene::kRegistFailedText},
        {"an id without a password", R"({"user_master_id": "8", "password": ""})", TitleScene::kRegistFailedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpConnect::reset();
        TitleScene* t = start();
        answer(kRegistUrl, c.body);
        EXPECT_NE(findUnder<PopupStay>(t), nullptr);
        EXPECT_EQ(popupText(t), c.shown);
        // This also keeps the loop honest: a stored id or password would send the next title to
        // the user check instead of to registration.
        EXPECT_EQ(SaveData::loadString("user_master_id"), "");
        EXPECT_EQ(SaveData::loadString("password"), "");
        // The flow ends at the popup; a tap on the screen must not carry it further.
        EXPECT_FALSE(t->isTouchListening());
        t->removeFromParent();
        frame();
    }
}

// One credential is enough to rule out a new registration, and the missing one is sent as an empty
// field. In the second row "p+w&1" must arrive as "p%2Bw%261": a bare & would end the field early
// and a bare + would be read as a space.
TEST_F(TitleSceneTest, EitherStoredCredentialLeadsToTheUserCheckWithBothInTheBody) {
    const struct {
        std::string id, password, body;
    } cases[] = {
        {"41", "", "user_master_id=41&password=&application_version=1.01&os=android"},
        {"", "p+w&1", "user_master_id=&password=p%2Bw%261&application_version=1.01&os=android"},
    };
    for (const auto& c : cases) {
        HttpConnect::reset();
        SaveData::saveString("user_master_id", c.id);
        SaveData::saveString("password", c.password);
        TitleScene* t = start();
        EXPECT_EQ(lastCallTo(kRegistUrl), -1);
        const long i = lastCallTo(kCheckUrl);
        ASSERT_GE(i, 0);
        EXPECT_EQ(http->call(i).body, suffixed(c.body));
        t->removeFromParent();
        frame();
    }
}

TEST_F(TitleSceneTest, TheUserCheckReplyTable) {
    // Sets the version flag as well, to show that maintenance is tested first. The server writes a
    // line break as a yen sign followed by n, and the popup must show a real newline.
    const std::string maintenance = R"("maintenance_and_version_info": {"app_maintenance_check": true, "app_status_detail": "点検中¥nです", "app_version_check": true})";
    // The first condition that holds wins, in the order maintenance, version, ban, check_flg. The
    // rows set later flags too: the first one has all four, yet only the maintenance text appears.
    // A body that is no JSON ends like a refusal without a text.
    const struct {
        const char* name;
        std::string body;
        std::string shown;  // "" = goes on to the start data
        bool storePage;
    } cases[] = {
        {"maintenance wins over the version", "{" + maintenance + R"(, "ban_check": true, "check_flg": true})", "点検中\nです", false},
        {"forced update", R"({"maintenance_and_version_info": {"app_version_check": true}, "ban_check": true})", TitleScene::kUpdateText, true},
        {"ban wins over a pass", R"({"ban_check": true, "ban_text": "利用停止中です", "check_flg": true})", "利用停止中です", false},
        {"pass", std::string(R"({"check_flg": true, )") + kNoDownload + "}", "", false},
        {"refused with a text", R"({"check_flg": false, "check_error_message": "確認できません"})", "確認できません", false},
        {"refused without a text", R"({"check_flg": false})", TitleScene::kCheckFailedText, false},
        {"a control reply", "maintenance", TitleScene::kCheckFailedText, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpConnect::reset();
        // Start-data calls are looked for from this index on, so a refused row cannot match the
        // request that the pass row made before it.
        const size_t since = http->count();
        storeAccount(1, 1);
        vantor::LogCapture log;
        QelConsoleUtil::setVisibleLog(true);  // to see the store page being opened
        TitleScene* t = start();
        answer(kCheckUrl, c.body);
        if (c.shown.empty()) {
            EXPECT_EQ(popupText(t), "");
            EXPECT_GE(lastCallTo(kStartUrl, since), 0);
        } else {
            EXPECT_EQ(popupText(t), c.shown);
            EXPECT_EQ(lastCallTo(kStartUrl, since), -1);
            // A stopped player can still reach the notices and the contact page, but not the
            // transfer menu.
            EXPECT_TRUE(t->getChildByTag(TitleScene::kNoticeMenuTag)->isVisible());
            EXPECT_TRUE(t->getChildByTag(TitleScene::kContactMenuTag)->isVisible());
            EXPECT_FALSE(t->getChildByTag(TitleScene::kTransferMenuTag)->isVisible());
        }
        const std::string opened = "openURL():[" + TitleScene::storePageUrl() + "]";
        if (c.storePage) {
            // The forced update takes two popups. The first has to be answered before the store
            // page opens, and then a staying popup with the same text takes its place, so the flow
            // cannot go on with the old app.
            auto* ok = findUnder<PopupOk>(t);
            ASSERT_NE(ok, nullptr);
            EXPECT_FALSE(log.contains(opened));
            advance(0.2f);
            tap(vantor::Vec2(20, 20));  // outside the frame answers OK
            advance(0.5f);
            EXPECT_TRUE(log.contains(opened));
            EXPECT_NE(findUnder<PopupStay>(t), nullptr);
            EXPECT_EQ(textsUnder(findUnder<PopupStay>(t)), TitleScene::kUpdateText);
        } else {
            EXPECT_FALSE(log.contains("openURL"));
        }
        t->removeFromParent();
        frame();
        QelConsoleUtil::setVisibleLog(false);
    }
}

// Two things switch the log on: the flag in the check reply, and a server that is not the
// production one, even without the flag. A false flag on production leaves the log as it was.
TEST_F(TitleSceneTest, AdminDebugFlagSwitchesTheLogOnAndNothingSwitchesItOff) {
    const struct {
        const char* body;
        bool testServer;
        bool on;
    } cases[] = {
        {R"({"admin_debug_flg": true, "check_flg": false})", false, true},
        {R"({"admin_debug_flg": false, "check_flg": false})", false, false},
        {R"({"check_flg": false})", true, true},
    };
    for (const auto& c : cases) {
        HttpConnect::reset();
        // The server in use stays the same; the row changes what counts as production. With
        // another address there, kHost is a test server.
        AppSettings::setProductionServerUrl(c.testServer ? "https://production.example/" : kHost);
        Utility::resetTestState();
        QelConsoleUtil::setVisibleLog(false);
        storeAccount(1, 1);
        TitleScene* t = start();
        answer(kCheckUrl, c.body);
        EXPECT_EQ(QelConsoleUtil::isVisibleLog(), c.on) << c.body;
        t->removeFromParent();
        frame();
    }
    // Second half: the log is on beforehand, and a false flag must not turn it off. The account
    // stored by the last row is still there, so this title goes to the user check too.
    QelConsoleUtil::setVisibleLog(true);
    HttpConnect::reset();
    AppSettings::setProductionServerUrl(kHost);
    Utility::resetTestState();
    TitleScene* t = start();
    answer(kCheckUrl, R"({"admin_debug_flg": false})");
    EXPECT_TRUE(QelConsoleUtil::isVisibleLog());
    t->removeFromParent();
}

// The version is stored last, so a download that breaks off leaves "old" in place and the next
// check still reports it to the server.
TEST_F(TitleSceneTest, APassThatAsksForADownloadStoresTheVersionOnlyWhenItCompletes) {
    storeAccount(1, 1);
    SaveData::saveString("resource_version", "old");
    TitleScene* t = start();
    EXPECT_EQ(http->call(lastCallTo(kCheckUrl)).url, kCheckUrl + "old");
    answer(kCheckUrl, R"({"check_flg": true, "download_info": {"needs_download": true, "resource_version": "new"}})");
    auto* download = dynamic_cast<DownloadScene*>(t->getChildByTag(TitleScene::kDownloadTag));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->getLocalZOrder(), TitleScene::kDownloadZ);
    EXPECT_TRUE(download->isVisible());
    EXPECT_TRUE(download->isFrameless());
    EXPECT_EQ(SaveData::loadString("resource_version"), "old");
    // Called directly in place of a finished download. It stores the version and then goes on to
    // the start data, since the account has the tutorial and the terms behind it.
    t->onCompleteDownload();
    EXPECT_EQ(SaveData::loadString("resource_version"), "new");
    EXPECT_GE(lastCallTo(kStartUrl), 0);
}

// An empty object is still taken as a full answer: the old name is replaced by "", and the missing
// word list is saved as the JSON text "null". The stored town 0 leads to AllTownScene, where the
// next test's town 2 leads to TownScene.
TEST_F(TitleSceneTest, StartDataWithMissingKeysSavesEmptyTextsSweepsEveryCacheAndGoesToTheMap) {
    storeAccount(1, 1);
    SaveData::saveString("user_name", "old");
    SaveData::saveInt("town_id", 0);
    const std::string base = writable() + "Resources/Mesh2D/";
    // The folder is brand new, yet it goes: with a limit of 0, even an age of 0 s has reached the
    // limit.
    writeFile(base + "0/12/time.txt", std::to_string(getNowTime()));
    writeFile(base + "common/model.json", "{}");
    TitleScene* t = start();
    answer(kCheckUrl, std::string(R"({"check_flg": true, )") + kNoDownload + "}");
    answer(kStartUrl, "{}");
    EXPECT_EQ(SaveData::loadString("user_name"), "");
    EXPECT_EQ(SaveData::loadString("comment"), "");
    EXPECT_EQ(SaveData::loadString("ng_word_list"), "null");
    EXPECT_FALSE(std::filesystem::exists(base + "0/12"));  // a missing limit reads 0
    EXPECT_TRUE(std::filesystem::exists(base + "common/model.json"));
    EXPECT_EQ(mainLayerName(), "TitleScene");  // 1 s before the change
    advance(0.9f);
    // The two waits bracket the one-second delay: at 0.9 s the old scene still runs, at 1.2 s the
    // new one does.
    EXPECT_EQ(director()->getRunningScene(), scene);
    advance(0.3f);
    EXPECT_EQ(mainLayerName(), "AllTownScene");
    (void)t;
}

TEST_F(TitleSceneTest, StartDataStoresNameCommentAndGoesToTheTownForAStoredTown) {
    storeAccount(1, 1);
    SaveData::saveInt("town_id", 2);
    start();
    answer(kCheckUrl, std::string(R"({"check_flg": true, )") + kNoDownload + "}");
    // The start data is asked for with both stored credentials, unlike the reply, which is read
    // from the entry "0" of user_data_list.
    EXPECT_EQ(http->call(lastCallTo(kStartUrl)).body, suffixed("user_master_id=41&password=pw41pw41pw41"));
    answer(kStartUrl, R"({"user_data_list": {"0": {"user_name": "さくら", "comment": "やあ"}}, "avatar_delete_time_in_seconds": 600, "ng_word_list": ["x"]})");
    EXPECT_EQ(SaveData::loadString("user_name"), "さくら");
    EXPECT_EQ(SaveData::loadString("comment"), "やあ");
    // The array is saved as its JSON text, not as a plain word.
    EXPECT_EQ(SaveData::loadString("ng_word_list"), R"(["x"])");
    advance(1.2f);
    EXPECT_EQ(mainLayerName(), "TownScene");
}

// A folder goes when now minus its time is at least the limit: an age of 3600 is removed, 3599 is
// kept. A missing or empty time.txt counts as expired, but only in the folders the sweep visits.
// common and avatar have no time either and stay.
TEST_F(TitleSceneTest, TheCacheSweepTable) {
    // The time is fixed and handed to the sweep, so the one-second edge does not depend on the
    // clock.
    const long now = 1700000000;
    const long limit = 3600;
    const std::string base = writable() + "Resources/Mesh2D/";
    const struct {
        std::string folder;
        std::string time;  // "-" = no time.txt
        bool kept;
    } cases[] = {
        {"0/5", std::to_string(now - limit), false},      // exactly at the limit
        {"0/6", std::to_string(now - limit + 1), true},   // one second under it
        {"0/7", "-", false},                              // no time.txt
        {"0/8", "", false},                               // an empty one
        {"1/10001", std::to_string(now), true},
        {"npc/0", "-", false},                            // NPC buckets have none
        {"common/x", "-", true},                          // never visited
        {"avatar/y", "-", true},
    };
    for (const auto& c : cases) {
        std::filesystem::create_directories(base + c.folder);
        // Every folder holds a file, so the sweep has to remove folders that are not empty.
        writeFile(base + c.folder + "/texture_00.png", "png");
        if (c.time != "-") writeFile(base + c.folder + "/time.txt", c.time);
    }
    TitleScene::sweepAvatarCache(base, limit, now);
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(base + c.folder), c.kept) << c.folder;
    // A missing folder is no error.
    TitleScene::sweepAvatarCache(writable() + "nothing/", limit, now);
}

// For a new player the terms appear on the tap, not by themselves. Disagreeing goes back to tap to
// start with the status still 0, so the next tap asks again. Consent stores 1 and goes to the
// sign-up scene.
TEST_F(TitleSceneTest, TermsForANewPlayerDisagreeRestartsTapToStartAndConsentGoesToSignUp) {
    TitleScene* t = start();
    answer(kRegistUrl, std::string(R"({"user_master_id": "77", "password": "Secret77Secret77", )") + kNoDownload + "}");
    tap(vantor::Vec2(360, 640));
    frame();
    ASSERT_NE(terms(t), nullptr);
    EXPECT_EQ(terms(t)->getLocalZOrder(), TitleScene::kTermsZ);
    // The touch sprite is gone while the terms are up; the check after Disagree relies on that to
    // show that it was created anew.
    EXPECT_EQ(findUnder<TouchScreenSprite>(t), nullptr);
    EXPECT_EQ(textsUnder(terms(t)).find(TitleScene::kTermsQuestion), std::string::npos);
    // A tap beside the frame reaches neither the popup's buttons nor the title.
    tap(vantor::Vec2(20, 20));
    frame();
    EXPECT_NE(terms(t), nullptr);

    tapTermsButton(t, TermsYesNoLayer::kDisagreeItemName);
    EXPECT_EQ(terms(t), nullptr);
    EXPECT_NE(findUnder<TouchScreenSprite>(t), nullptr);
    EXPECT_EQ(SaveData::loadInt("useTermsStatus"), 0);
    tap(vantor::Vec2(360, 640));
    frame();
    ASSERT_NE(terms(t), nullptr);

    tapTermsButton(t, TermsYesNoLayer::kConsentItemName);
    EXPECT_EQ(SaveData::loadInt("useTermsStatus"), 1);
    // Checked after a single frame: this change has no one-second wait, unlike the one after the
    // start data.
    EXPECT_EQ(mainLayerName(), "RegistrationScene");
}

// With the tutorial done, the terms follow the passed check without a tap. Disagreeing stops the
// flow: no touch sprite, no touch listening and no start-data request, so the player cannot get
// past the terms.
TEST_F(TitleSceneTest, TermsForARegisteredPlayerDisagreeStaysAndConsentLoadsTheStartData) {
    storeAccount(1, 0);
    TitleScene* t = start();
    answer(kCheckUrl, std::string(R"({"check_flg": true, )") + kNoDownload + "}");
    ASSERT_NE(terms(t), nullptr);
    tapTermsButton(t, TermsYesNoLayer::kDisagreeItemName);
    EXPECT_EQ(terms(t), nullptr);
    EXPECT_EQ(findUnder<TouchScreenSprite>(t), nullptr);
    EXPECT_FALSE(t->isTouchListening());
    EXPECT_EQ(lastCallTo(kStartUrl), -1);

    // Runs the step again by hand. The stored status is still 0, so the same terms come back, and
    // this time consent lets the flow reach the start data.
    t->nextStep();  // as on the next start
    tapTermsButton(t, TermsYesNoLayer::kConsentItemName);
    EXPECT_EQ(SaveData::loadInt("useTermsStatus"), 1);
    EXPECT_GE(lastCallTo(kStartUrl), 0);
}

// The page hangs under the terms popup and not under the title, so the popup stays in place
// beneath it and the choice is still open.
TEST_F(TitleSceneTest, TheTermsButtonOpensThePageOverThePopup) {
    storeAccount(1, 0);
    TitleScene* t = start();
    answer(kCheckUrl, std::string(R"({"check_flg": true, )") + kNoDownload + "}");
    tapTermsButton(t, TermsYesNoLayer::kTermsItemName);
    auto* page = findUnder<WebViewLoadLayer>(terms(t));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getLocalZOrder(), TermsYesNoLayer::kWebPageZ);
    EXPECT_NE(terms(t), nullptr);
}

// All of this is read before any reply arrives. A registered player starts with the logo and
// without the three menus, a new one the other way round. The test-server labels depend on the
// server alone.
TEST_F(TitleSceneTest, ScreenPiecesForANewAndARegisteredPlayer) {
    const struct {
        bool registered;
        bool testServer;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        HttpConnect::reset();
        if (c.registered) storeAccount(1, 1);
        SaveData::saveFloat("bgm_volume", 0.25f);
        AppSettings::setProductionServerUrl(c.testServer ? "https://production.example/" : kHost);
        Utility::resetTestState();
        TitleScene* t = start();
        const std::string texts = textsUnder(t);
        EXPECT_NE(texts.find("ver 1.01"), std::string::npos);
        EXPECT_EQ(texts.find("テスト") != std::string::npos, c.testServer);
        EXPECT_EQ(texts.find("GooglePlay") != std::string::npos, c.testServer);
        EXPECT_EQ(t->getChildByTag(TitleScene::kLogoTag) != nullptr, c.registered);
        for (int tag : {TitleScene::kNoticeMenuTag, TitleScene::kContactMenuTag, TitleScene::kTransferMenuTag}) {
            EXPECT_EQ(t->getChildByTag(tag)->isVisible(), !c.registered) << tag;
        }
        // Without stored credentials the music starts at 0.5 whatever is stored.
        EXPECT_FLOAT_EQ(vantor::AudioEngine::instance().getBackgroundMusicVolume(), c.registered ? 0.25f : 0.5f);
        t->removeFromParent();
        frame();
        // The next row must start from its own account state, and a leftover id or password would
        // make a new player look registered.
        SaveData::deleteValueForKey("user_master_id");
        SaveData::deleteValueForKey("password");
        SaveData::deleteValueForKey("tutorialStatus");
    }
}

TEST_F(TitleSceneTest, TheNoticeAndContactPagesCarryTheStoredIdAtTheTap) {
    TitleScene* t = start();
    answer(kRegistUrl, std::string(R"({"user_master_id": "8", "password": "Secret77Secret77", )") + kNoDownload + "}");
    // Registration stored "8". Changing it now shows that the address is built at the tap and not
    // when the menus are made.
    SaveData::saveString("user_master_id", "9");
    // The two pages name the id differently, user_master_id for the notices and user_id for the
    // contact page, so the addresses are compared whole.
    const struct {
        int menu, item;
        std::string url;
    } cases[] = {
        {TitleScene::kNoticeMenuTag, TitleScene::kNoticeItemTag, "http://game.test/user/index.php?p=page__info&user_master_id=9"},
        {TitleScene::kContactMenuTag, TitleScene::kContactItemTag, "http://game.test/user/index.php?&p=page__inquiry&user_id=9"},
    };
    for (const auto& c : cases) {
        tap(t->getChildByTag(c.menu)->getChildByTag(c.item));
        frame();
        auto* page = dynamic_cast<WebViewLoadLayer*>(t->getChildByTag(TitleScene::kWebPageTag));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getLocalZOrder(), TitleScene::kWebPageZ);
        // The page creates its web view with a delay, so time has to pass before getWebView() is
        // asked. After that there must be exactly one load.
        advance(0.5f);
        ASSERT_NE(page->getWebView(), nullptr);
        EXPECT_EQ(page->getWebView()->getLoadRequests(), std::vector<std::string>{c.url});
        // Both pages use the same tag, so the first has to go or the next lookup could find it
        // again.
        page->removeFromParent();
        frame();
    }
}

// At a height of 1280, nine by sixteen is 720 wide. Exactly 720 and the narrower 640 get no bars.
// 721 is wider by half a pixel per side and gets none either, while 724, two pixels per side,
// does.
TEST_F(TitleSceneTest, SideBarsOnlyForScreensWiderThanNineBySixteen) {
    const struct {
        float w, h;
        bool bars;
    } cases[] = {{720, 1280, false}, {640, 1280, false}, {721, 1280, false}, {724, 1280, true}, {960, 1280, true}};
    for (const auto& c : cases) {
        director()->setFrameSize(c.w, c.h);
        // The node is never added to the scene, so this reference is what keeps it alive. Each row
        // has a new one and cannot find the bars of the row before.
        vantor::RefPtr<vantor::Node> node(vantor::Node::create());
        TitleScene::cutLeftAndRightVisibleSpace(node.get());
        vantor::Node* left = node->getChildByName("left_sprite");
        vantor::Node* right = node->getChildByName("right_sprite");
        EXPECT_EQ(left != nullptr, c.bars) << c.w;
        EXPECT_EQ(right != nullptr, c.bars) << c.w;
        if (left && right) {
            // The largest 32-bit int, so nothing added to the same node can be drawn above the
            // bars. The left bar is anchored at its lower right corner and grows outwards from its
            // position, and the right one starts at x = 720, the right edge of the design area.
            EXPECT_EQ(left->getLocalZOrder(), 2147483647);
            EXPECT_EQ(left->getAnchorPoint(), vantor::Vec2(1, 0));
            EXPECT_EQ(right->getPosition(), vantor::Vec2(720, 0));
        }
    }
}

}  // namespace
