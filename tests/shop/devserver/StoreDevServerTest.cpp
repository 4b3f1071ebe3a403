// The coin store end to end: in a real Java VM with the stand-in store pointed at the
// development server, a seeded player in town 1 opens the store from the town's coin
// widget, answers the age question, buys a product from the list, and the purchase is
// verified and credited by the server before the game hears of it: the widget shows the
// new balance and the stage popups play. Then the receipts themselves: one credited once
// however often it is posted, a changed product or account refused, and a 15-and-under
// player past 5,000 yen over the limit. The screens are saved under the build tree as
// tests/shop/screens/*.png.
#include "ServerFetch.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BridgeSupport.h"
#include "JvmTestSupport.h"
#include "TownDevServerFixture.h"
#include "Common/PopupOk.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Shop/PopupAgeConfirmLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Common/Layer/Shop/StageProgressPopupLayer.h"
#include "net/HttpCredential.h"
#include "platform/InAppBillingManager.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

namespace {

// One POST with a player's credential, as the stand-in store sends it.
json11::Json post(const std::string& url, const std::string& body, int id, const std::string& password) {
    return qm::test::postAs(url, body, std::to_string(id), password);
}

std::string base64url(const std::string& bytes) {
    std::string text = HttpCredential::base64(bytes);
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    return text;
}

std::string unbase64url(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        const size_t i = alphabet.find(c);
        if (i == std::string::npos) break;
        value = ((value << 6) | static_cast<unsigned>(i)) & 0xFFFFu;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return out;
}

class StoreDevServerTest : public town_devserver::TownDevServerFixture {
public:
    // たける (users.json entry 1), whom no other end-to-end test charges, credits or takes
    // into a town (the login bonus case needs entry 2's first entry of the day).
    StoreDevServerTest() : TownDevServerFixture("store", 1) {}

    void SetUp() override {
        env_ = qmtest::bridgesEnv();
        ASSERT_NE(env_, nullptr) << "no Java VM";
        TownDevServerFixture::SetUp();
        qmtest::setProperty(env_, "quillmoor.billing.answer", "success");
        qmtest::setProperty(env_, "quillmoor.billing.server", base);
        const json11::Json user = town_devserver::seedUser(userIndex);
        password = user["password"].string_value();
        other = town_devserver::seedUser(0);
    }
    void TearDown() override {
        qmtest::setProperty(env_, "quillmoor.billing.server", "");
        InAppBillingManager::setDelegate(nullptr);
        TownDevServerFixture::TearDown();
    }

    json11::Json call(const std::string& path, const std::string& rest = std::string()) {
        return post(base + path, "user_master_id=" + std::to_string(own) + rest, own, password);
    }
    int serverCoins() { return fromString<int>(call("user/get_coin_data.php?")["coin"].string_value()); }

    void screenshot(const std::string& name) { saveScreen("tests/shop/screens/" + name + ".png"); }
    static void touchDown(vantor::Node* node) {
        const vantor::Size& s = node->getContentSize();
        vantor::TouchInjector().began(node->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2)));
    }
    static void tapNode(vantor::Node* node) {
        const vantor::Size& s = node->getContentSize();
        vantor::TouchInjector().tap(node->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2)));
    }
    static std::vector<vantor::Node*> rows(PurchaseLayer* store) {
        auto* list = dynamic_cast<vantor::ScrollView*>(store->getChildByTag(PurchaseLayer::kShopItemListTag));
        if (list == nullptr) return {};
        const vantor::NodeList children = list->getContainer()->getChildren();
        std::vector<vantor::Node*> out(children.begin(), children.end());
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->getPositionY() > b->getPositionY(); });
        return out;
    }
    static vantor::Button* priceButton(vantor::Node* row) {
        for (vantor::Node* child : row->getChildren())
            if (auto* b = dynamic_cast<vantor::Button*>(child)) return b;
        return nullptr;
    }
    static std::string widgetText(TownScene* town) {
        vantor::Node* coin = town->getTopLayer() ? town->getTopLayer()->getChildByTag(TownScene::kTopCoinTag) : nullptr;
        vantor::Node* frame = coin ? coin->getChildByTag(CoinLayer::kFrameTag) : nullptr;
        auto* label = frame ? dynamic_cast<vantor::Label*>(frame->getChildByTag(CoinLayer::kType0LabelTag)) : nullptr;
        return label ? label->getString() : "";
    }
    /// Closes the popup at tag by its OK button (frame child okTag) and lets it fade.
    void ok(PurchaseLayer* store, int tag, int okTag) {
        vantor::Node* popup = store->getChildByTag(tag);
        ASSERT_NE(popup, nullptr) << tag;
        tapNode(popup->getChildByTag(1)->getChildByTag(okTag));
        EXPECT_TRUE(runUntil([&] { return store->getChildByTag(tag) == nullptr; }, 5)) << "popup " << tag << " stayed";
        runFor(0.2);
    }

    JNIEnv* env_ = nullptr;
    std::string password;
    json11::Json other;
};

TEST_F(StoreDevServerTest, APurchaseFromTheTownIsCreditedOnceAndPlaysTheStageChain) {
    TownScene* town = startTown();
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(runUntil([&] { return town->getTownLayer()->getOwnModel() != nullptr; })) << "not in town";
    ASSERT_TRUE(runUntil([] { return HttpConnectNew::getRequestList().empty(); })) << "requests still queued";
    const int before = serverCoins();
    ASSERT_TRUE(runUntil([&] { return widgetText(town) == std::to_string(before); })) << widgetText(town);
    // What the server may open over the town (the day's login bonus, the review prompt)
    // is put away.
    closeLoginBonus(town);
    town->removeChildByTag(TownScene::kReviewTag);

    // The coin widget's plus button opens the store, which asks the age first.
    touchDown(town->getTopLayer()->getChildByTag(TownScene::kTopCoinTag)->getChildByTag(CoinLayer::kFrameTag)->getChildByTag(
        CoinLayer::kPlusButtonTag));
    vantor::TouchInjector().ended(vantor::Vec2(20, 20));
    auto* store = dynamic_cast<PurchaseLayer*>(town->getChildByTag(TownScene::kPurchaseTag));
    ASSERT_NE(store, nullptr);
    runFor(0.3);
    screenshot("store_age_question");
    auto* age = dynamic_cast<PopupAgeConfirmLayer*>(store->getChildByTag(PurchaseLayer::kAgeConfirmTag));
    ASSERT_NE(age, nullptr);
    touchDown(age->getFrame()->getChildByTag(PopupAgeConfirmLayer::kOver20Tag));
    vantor::TouchInjector().ended(vantor::Vec2(20, 20));
    ASSERT_TRUE(runUntil([&] { return rows(store).size() >= 3; })) << "no product list";
    runFor(0.3);
    screenshot("store_list");

    // The third product: 980 yen, 400 coins and 20 % more, which reaches stage 1.
    tapNode(priceButton(rows(store)[2]));
    EXPECT_NE(store->getChildByTag(PurchaseLayer::kModalTag), nullptr);
    ASSERT_TRUE(runUntil([&] { return store->getChildByTag(PurchaseLayer::kPurchasedPopupTag) != nullptr; }))
        << "the store never answered";
    EXPECT_EQ(serverCoins(), before + 480) << "credited by the server before the game heard of it";
    runFor(0.3);
    screenshot("store_purchased");
    auto* done = dynamic_cast<PopupOk*>(store->getChildByTag(PurchaseLayer::kPurchasedPopupTag));
    tapNode(done->getFrame());
    vantor::TouchInjector().tap(vantor::Vec2(20, 20));

    // The stage update's reply: the blocker goes, the widget follows, the chain plays.
    ASSERT_TRUE(runUntil([&] { return store->getChildByTag(PurchaseLayer::kStageProgressTag) != nullptr; }))
        << "no stage progress";
    EXPECT_EQ(store->getChildByTag(PurchaseLayer::kModalTag), nullptr);
    ASSERT_TRUE(runUntil([&] { return widgetText(town) == std::to_string(before + 480); })) << widgetText(town);
    runFor(3.5);
    screenshot("store_stage_progress");
    ok(store, PurchaseLayer::kStageProgressTag, StageProgressPopupLayer::kOkTag);
    ASSERT_NE(store->getChildByTag(PurchaseLayer::kStageUpTag), nullptr) << "stage 1 reached";
    screenshot("store_stage_up");
    ok(store, PurchaseLayer::kStageUpTag, 0);
    ASSERT_NE(store->getChildByTag(PurchaseLayer::kStageRewardTag), nullptr);
    screenshot("store_stage_reward");
    ok(store, PurchaseLayer::kStageRewardTag, 0);
    runFor(0.5);
    screenshot("store_after_purchase");
    EXPECT_EQ(serverCoins(), before + 480) << "credited once";
    EXPECT_FALSE(call("stage/update_user_stage_data.php")["appear_stage_popup_flg"].bool_value()) << "reported once";

    // The receipts themselves. One is credited once, however often it is posted.
    const json11::Json issued = call("dev/store_purchase.php", "&product_id=coin_120");
    const std::string receipt = issued["receipt"].string_value();
    const std::string signature = issued["signature"].string_value();
    ASSERT_FALSE(receipt.empty());
    const std::string verifyBody = "&password=" + password + "&signature=" + signature + "&receipt=";
    const json11::Json first = call("dev/verify_purchase.php", verifyBody + receipt);
    ASSERT_TRUE(first["verified"].bool_value()) << first.dump();
    const int afterFirst = serverCoins();
    EXPECT_EQ(call("dev/verify_purchase.php", verifyBody + receipt).dump(), first.dump());
    EXPECT_EQ(serverCoins(), afterFirst);
    // A changed product or account is refused.
    std::string text = unbase64url(receipt);
    std::string changed = text;
    changed.replace(changed.find("coin_120"), 8, "coin_9800");
    EXPECT_FALSE(call("dev/verify_purchase.php", verifyBody + base64url(changed))["verified"].bool_value());
    const int otherId = other["user_master_id"].int_value();
    const json11::Json theirs =
        post(base + "dev/verify_purchase.php",
             "user_master_id=" + std::to_string(otherId) + "&password=" + other["password"].string_value() +
                 "&signature=" + signature + "&receipt=" + receipt,
             otherId, other["password"].string_value());
    EXPECT_FALSE(theirs["verified"].bool_value());
    EXPECT_EQ(serverCoins(), afterFirst);

    // As 15 and under, 4,800 yen more would pass 5,000 yen this month: over the limit.
    const json11::Json list = call("user/get_shop_item_list.php", "&flg_age_under_15=true");
    bool listedOver = false;
    for (const auto& [key, item] : list["shop_item_list"].object_items())
        if (item["product_id"].string_value() == "coin_4800") listedOver = item["is_over_limit"].bool_value();
    EXPECT_TRUE(listedOver);
    const json11::Json big = call("dev/store_purchase.php", "&product_id=coin_4800");
    const json11::Json refused = call("dev/verify_purchase.php", "&password=" + password + "&signature=" +
                                                                     big["signature"].string_value() +
                                                                     "&receipt=" + big["receipt"].string_value());
    EXPECT_FALSE(refused["verified"].bool_value());
    EXPECT_EQ(serverCoins(), afterFirst);
}

}  // namespace
