// The coin store with the stand-in Java store in a real VM (no server set, so the store
// answers as "quillmoor.billing.answer" says) and the engine's fake HTTP service: the
// purchase starts on the Java side with the row's product and the player's id, the answer
// comes on the store's own thread and completes on the main thread, the attribution event
// carries the product id and the price as an int, and an answer that comes after the store
// has gone reaches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BridgeSupport.h"
#include "FooterTestSupport.h"
#include "JvmTestSupport.h"
#include "Scene/Common/Layer/Shop/PopupAgeConfirmLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "platform/InAppBillingManager.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using footertest::FooterTest;
using vantor::Node;

namespace {

const char* kList = R"({"shop_item_list": {
    "0": {"name": "コイン50枚", "price": "120", "product_id": "coin_120", "sum_coin_and_bonus": 50},
    "1": {"name": "コイン220枚", "price": "1,480", "product_id": "coin_480", "sum_coin_and_bonus": 220}}})";

class StoreJavaTest : public FooterTest {
public:
    void SetUp() override {
        env = qmtest::bridgesEnv();
        ASSERT_NE(env, nullptr) << "no Java VM";
        FooterTest::SetUp();
        QelConsoleUtil::setVisibleLog(true);
        qmtest::clearRecorded(env);
    }
    void TearDown() override {
        if (store) store->removeFromParent();
        store.reset();
        qmtest::setProperty(env, "quillmoor.billing.answer", "success");
        FooterTest::TearDown();
    }

    void openWithList() {
        store = vantor::RefPtr<PurchaseLayer>(PurchaseLayer::create([this](bool done) { finished.push_back(done); }));
        scene->addChild(store.get(), 18, 17);
        frame();
        auto* age = dynamic_cast<PopupAgeConfirmLayer*>(store->getChildByTag(PurchaseLayer::kAgeConfirmTag));
        advance(0.2f);
        tap(age->getFrame()->getChildByTag(PopupAgeConfirmLayer::kOver20Tag));
        advance(0.2f);
        answer("user/pay_check.php", R"({"check_flg": true})");
        answer("user/get_shop_item_list.php", kList);
        answer("stage/get_last_month_bonus_data.php", "{}");
    }
    void answer(const std::string& path, const std::string& body) {
        const std::vector<size_t> calls = callsTo(std::string(kHost) + path);
        ASSERT_FALSE(calls.empty()) << path;
        reply(calls.back(), body);
    }
    vantor::Button* priceButton(int row) const {
        auto* list = dynamic_cast<vantor::ScrollView*>(store->getChildByTag(PurchaseLayer::kShopItemListTag));
        const vantor::NodeList children = list->getContainer()->getChildren();
        std::vector<Node*> rows(children.begin(), children.end());
        std::sort(rows.begin(), rows.end(), [](Node* a, Node* b) { return a->getPositionY() > b->getPositionY(); });
        for (Node* child : rows.at(static_cast<size_t>(row))->getChildren())
            if (auto* b = dynamic_cast<vantor::Button*>(child)) return b;
        return nullptr;
    }
    /// Buys a row with the store answering `answer`, runs frames until the store's popup
    /// for it is up, and confirms it (and, after a success, answers the stage update).
    void buy(int row, const std::string& answer) {
        qmtest::setProperty(env, "quillmoor.billing.answer", answer);
        tap(priceButton(row));
        const int tag = answer == "cancel" ? PurchaseLayer::kPopupOkTag : PurchaseLayer::kPurchasedPopupTag;
        ASSERT_TRUE(qmtest::runFramesUntil([&] { return store->getChildByTag(tag) != nullptr; })) << answer;
        advance(0.2f);
        tap(vantor::Vec2(20, 20));
        advance(0.3f);
        if (answer == "cancel") return;
        reply(callsTo(std::string(kHost) + "stage/update_user_stage_data.php").back(), R"({"appear_stage_popup_flg": false})");
        reply(callsTo(std::string(kHost) + "user/pay_check.php").back(), R"({"check_flg": true})");
        reply(callsTo(std::string(kHost) + "user/get_shop_item_list.php").back(), kList);
        reply(callsTo(std::string(kHost) + "stage/get_last_month_bonus_data.php").back(), "{}");
    }
    std::vector<std::vector<std::string>> calls(const std::string& method) const {
        std::vector<std::vector<std::string>> out;
        for (const auto& entry : qmtest::recorded(env))
            if (entry.size() > 1 && entry[1] == method) out.push_back(entry);
        return out;
    }

    JNIEnv* env = nullptr;
    vantor::RefPtr<PurchaseLayer> store;
    std::vector<bool> finished;
};

TEST_F(StoreJavaTest, TheJavaStoresAnswersCompleteEachPurchaseOnce) {
    struct Case {
        const char* title;
        std::vector<std::string> answers;
        std::vector<bool> finished;
    };
    const Case cases[] = {
        {"two successes", {"success", "success"}, {true, true}},
        {"a cancel, then a success", {"cancel", "success"}, {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        finished.clear();
        qmtest::clearRecorded(env);
        openWithList();
        for (const std::string& a : c.answers) buy(0, a);
        EXPECT_EQ(finished, c.finished);
        const auto starts = calls("inAppBillingStart");
        ASSERT_EQ(starts.size(), c.answers.size());
        for (const auto& s : starts) {
            EXPECT_EQ(s[0], "GooglePlayInAppBilling");
            EXPECT_EQ(std::vector<std::string>(s.begin() + 3, s.end()), (std::vector<std::string>{"coin_120", "12345"}));
        }
        const auto events = calls("eventTrakingPurchase");
        ASSERT_EQ(events.size(), static_cast<size_t>(std::count(c.finished.begin(), c.finished.end(), true)));
        for (const auto& e : events)
            EXPECT_EQ(std::vector<std::string>(e.begin() + 3, e.end()), (std::vector<std::string>{"coin_120", "120"}));
        store->removeFromParent();
    }
}

TEST_F(StoreJavaTest, ThePriceGoesToTheAttributionAsTheIntOfItsText) {
    openWithList();
    buy(1, "success");
    const auto events = calls("eventTrakingPurchase");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(events[0].begin() + 3, events[0].end()),
              (std::vector<std::string>{"coin_480", "1"}))
        << "\"1,480\" reads as 1";
}

TEST_F(StoreJavaTest, AnAnswerAfterTheStoreWentReachesNothing) {
    openWithList();
    tap(priceButton(0));
    // The store goes at once, before the Java thread answers.
    store->removeFromParent();
    store.reset();
    EXPECT_EQ(InAppBillingManager::getDelegate(), nullptr);
    ASSERT_EQ(calls("inAppBillingStart").size(), 1u);
    // The store's thread answers a moment later; frames run meanwhile.
    qmtest::runFramesUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(calls("eventTrakingPurchase").empty());
}

}  // namespace
