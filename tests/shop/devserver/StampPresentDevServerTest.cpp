// The stamp shop and the present box against the development server, drawn on an offscreen
// 720 x 1280 view, with their screens kept under the build tree as
// tests/shop/screens/stamp_*.png and present_*.png. すず (seed user 40) opens the shop from
// the menu's stamp banner, buys a package with her ticket, is refused when she asks for it
// again, buys another with coins and finds the gacha's coin plate lower by its price. こはる
// (seed user 41) pages through her three presents, receives one, then the rest of the page,
// and a resend of that receive-all with its token grants nothing more. No other suite
// plays either player.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "ClassesTestSupport.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "DevServerGameTest.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/Gacha/ChoiceGachaLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Menu/MenuLayer.h"
#include "Scene/Common/Layer/PresentList/PresentListLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopListScrollLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageListSprite.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

namespace {

using classestest::textsUnder;

// Compares whole strings, so a text that merely contains the wanted one does not count. The ticket
// check for "1" below depends on this: a label reading "150" would not satisfy it.
bool hasText(vantor::Node* node, const std::string& text) {
    const std::vector<std::string> texts = textsUnder(node);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Walks depth first in child order and returns the topmost menu items and widgets. The node passed
// in is never tested itself, and a match is not searched further, so a button nested in another
// widget is not listed separately. Callers pick buttons by index, which makes the child order part
// of what they rely on.
std::vector<vantor::Node*> buttonsUnder(vantor::Node* node) {
    std::vector<vantor::Node*> out;
    // Held in a std::function captured by reference so that the lambda can call itself by name.
    std::function<void(vantor::Node*)> find = [&](vantor::Node* n) {
        for (vantor::Node* c : n->getChildren()) {
            if (dynamic_cast<vantor::MenuItem*>(c) || dynamic_cast<vantor::Widget*>(c)) out.push_back(c);
            else find(c);
        }
    };
    find(node);
    return out;
}

class StampPresentDevServerTest : public classestest::DevServerGameTest {
public:
    const char* viewName() const override { return "shop"; }
    void SetUp() override {
        DevServerGameTest::SetUp();
        // Set after the base set-up so that lookups go to the save folder, the same folder
        // download() writes into.
        Utility::setSearchPath(Utility::getDownloadSavePath());
    }

    /// Lays a served file into the save folder, as the first-run archives would.
    void download(const std::string& rel) {
        const std::string bytes = fetch(base + "files/" + rel, nullptr, {});
        // A fatal assertion in a helper returns from the helper only. A file that could not be
        // fetched is therefore not written, the failure is recorded with its path, and the calling
        // test carries on.
        ASSERT_FALSE(bytes.empty()) << rel;
        writeFile(Utility::getDownloadSavePath() + rel, bytes);
    }
    /// Taps button `index` of the popup once it has opened.
    void answerPopup(vantor::Node* popup, size_t index) {
        // The popup gets 0.3 seconds to open before its buttons are looked up and tapped.
        runFor(0.3f);
        const std::vector<vantor::Node*> buttons = buttonsUnder(popup);
        // Guards the indexing below. With two buttons, index 1 passes and index 2 stops here.
        ASSERT_GT(buttons.size(), index);
        tapNode(buttons[index]);
        runFor(0.3f);
    }

    /// Saves the next drawn frame as tests/shop/screens/<name>.png under the build folder.
    void screenshot(const std::string& name) { saveFrame("tests/shop/screens", name); }

    /// The gacha's coin plate as it shows after opening the gacha from the footer.
    std::string gachaCoinPlate(FooterLayer* footer, const std::string& shot) {
        // Each way out before the plate is read returns a text in brackets instead of asserting.
        // The caller compares the result with a number, so the failure message itself tells how
        // far the gacha got.
        footer->openFooterContents("gacha");
        auto* gacha = dynamic_cast<GachaBackLayer*>(footer->getFooterContents(FooterLayer::kGachaTag));
        if (gacha == nullptr) return "(no gacha)";
        if (!runUntil([&] { return gacha->getLayerName() == "choice_layer"; })) return "(no choice page)";
        runFor(0.2f);
        auto* page = dynamic_cast<ChoiceGachaLayer*>(gacha->getChildByTag(GachaBackLayer::kPageTag));
        if (page == nullptr) return "(no page)";
        // The plate is read on the normal tab when the page opens on the free one. The tab change
        // may queue requests, so the queue is drained before the picture and the reading.
        if (page->getCurrentTab() == "free") page->tabChange("normal");
        runUntil(queueIdle);
        runFor(0.2f);
        screenshot(shot);
        vantor::Node* plate = page->getChildByTag(ChoiceGachaLayer::kCoinPlateTag);
        std::string shown = "(no plate)";
        // If the plate has several labels as direct children, the last one is returned.
        if (plate)
            for (vantor::Node* child : plate->getChildren())
                if (auto* label = dynamic_cast<vantor::Label*>(child)) shown = label->getString();
        // The gacha is closed again so that the footer is free for the next contents, and the
        // second reading later in the test starts from a fresh opening.
        footer->removeAllFooterContents();
        runFor(0.1f);
        return shown;
    }
};

TEST_F(StampPresentDevServerTest, StampPackagesBoughtWithATicketAndWithCoinsAndOneRefusedAsOwned) {
    // The balance at the start is the baseline for the coin checks below, so it must be taken
    // before anything is bought.
    const int coins = playAs(40);
    // Six pictures for each of three packages, 18 files in all, are put in place before the shop
    // is opened.
    for (int p : {1, 2, 3}) {
        download("download/stamp/" + std::to_string(p) + "/preview.png");
        for (int n = 1; n <= 5; ++n) download("download/stamp/" + std::to_string(p) + "/" + std::to_string(n) + ".png");
    }
    FooterLayer* footer = FooterLayer::create([] { return true; }, nullptr, nullptr, host);
    host->addChild(footer, 15, 16);
    ASSERT_TRUE(runUntil([&] { return footer->getChildByTag(FooterLayer::kButtonTag) != nullptr; }));
    EXPECT_EQ(gachaCoinPlate(footer, "stamp_gacha_before"), std::to_string(coins));

    // The menu's stamp banner opens the shop on the footer.
    footer->openFooterContents("menu");
    auto* menu = dynamic_cast<MenuLayer*>(footer->getFooterContents(FooterLayer::kMenuTag));
    ASSERT_NE(menu, nullptr);
    // Calls the banner's handler directly with no sender, so this step tests what the banner does
    // and not where it can be touched.
    menu->onTouchStampBannerMenuItem(nullptr);
    StampShopLayer* shop = nullptr;
    for (vantor::Node* child : footer->getChildren())
        if (auto* s = dynamic_cast<StampShopLayer*>(child)) shop = s;
    ASSERT_NE(shop, nullptr);
    StampShopListScrollLayer* list = nullptr;
    // The list is looked up afresh on each poll because it may not exist yet. The pointer left by
    // the last poll is the one openDetail uses from here on, so the shop must stay open until the
    // last package is bought.
    ASSERT_TRUE(runUntil([&] {
        list = dynamic_cast<StampShopListScrollLayer*>(shop->getChildByTag(StampShopLayer::kListTag));
        return list && list->getRows().size() == 3;
    }));
    runFor(0.2f);
    screenshot("stamp_shop_list");

    // Taps the row of the package, picks up the detail page that the tap added to the shop, and
    // waits for its grid and for the queue to drain. Returns null when no page appears or the grid
    // never comes.
    auto openDetail = [&](int packageId) -> StampShopPackageDetailLayer* {
        for (vantor::Node* row : list->getRows())
            if (static_cast<StampShopPackageListSprite*>(row)->getPackageId() == packageId) tapNode(row);
        StampShopPackageDetailLayer* detail = nullptr;
        // The last detail page among the children wins. The callers remove the previous page
        // before opening another, so the one found belongs to the latest tap.
        for (vantor::Node* child : shop->getChildren())
            if (auto* d = dynamic_cast<StampShopPackageDetailLayer*>(child)) detail = d;
        if (detail == nullptr) return nullptr;
        if (!runUntil([&] { return detail->getChildByTag(StampShopPackageDetailLayer::kGridTag) != nullptr; })) return nullptr;
        runUntil(queueIdle);
        runFor(0.3f);
        return detail;
    };
    // Plays one purchase from button to result popup, and returns null if the button is missing,
    // the question is missing or its wording differs. The result is also null if no answer arrives
    // in time, so callers assert on the pointer before using it.
    auto confirmAndBuy = [&](StampShopPackageDetailLayer* detail, int buttonTag, const std::string& confirmText,
                             const std::string& shot) -> PopupOk* {
        vantor::Node* button = detail->getChildByTag(buttonTag);
        if (button == nullptr) return nullptr;
        tapNode(button);
        auto* confirm = dynamic_cast<PopupNoYes*>(detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag));
        if (confirm == nullptr || !hasText(confirm, confirmText)) return nullptr;
        runFor(0.3f);
        screenshot(shot + "_confirm");
        // Index 1 is the button that agrees to the purchase; the request follows from it.
        answerPopup(confirm, 1);
        PopupOk* result = nullptr;
        // The question and the result share one tag, and only the type tells them apart. While the
        // question is still there the cast gives null and the wait goes on.
        runUntil([&] {
            result = dynamic_cast<PopupOk*>(detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag));
            return result != nullptr;
        });
        runFor(0.3f);
        screenshot(shot);
        return result;
    };

    // Package 2 for her one ticket.
    StampShopPackageDetailLayer* detail = openDetail(2);
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->isOwned());
    EXPECT_TRUE(hasText(detail, "1")) << "her ticket";
    screenshot("stamp_detail_not_owned");
    PopupOk* bought = confirmAndBuy(detail, StampShopPackageDetailLayer::kTicketButtonTag,
                                    "あいさつスタンプをチケットで\n購入します。よろしいですか？", "stamp_bought_with_ticket");
    ASSERT_NE(bought, nullptr);
    EXPECT_TRUE(hasText(bought, "あいさつスタンプを購入しました。"));
    answerPopup(bought, 0);
    // One purchase closes both ways of paying: after the ticket is spent, the coin button must be
    // disabled too.
    for (int tag : {StampShopPackageDetailLayer::kTicketButtonTag, StampShopPackageDetailLayer::kCoinButtonTag})
        EXPECT_FALSE(static_cast<vantor::Button*>(detail->getChildByTag(tag))->isEnabled()) << tag;

    // Asked again (a second page of the same package, opened before the purchase): refused as owned.
    detail->purchaseStamp();
    PopupOk* refused = nullptr;
    ASSERT_TRUE(runUntil([&] {
        refused = dynamic_cast<PopupOk*>(detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag));
        return refused != nullptr;
    }));
    runFor(0.3f);
    screenshot("stamp_refused_as_owned");
    EXPECT_TRUE(hasText(refused, "このスタンプはすでに購入済みです。"));
    answerPopup(refused, 0);
    // The old page goes before the package is opened again, so that the ownership check below
    // reads a newly built page.
    detail->removeFromParent();
    runFor(0.1f);

    // Opened again, the package is owned: plain pictures instead of buttons.
    detail = openDetail(2);
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isOwned());
    EXPECT_EQ(detail->getChildByTag(StampShopPackageDetailLayer::kTicketButtonTag), nullptr);
    screenshot("stamp_detail_owned");
    detail->removeFromParent();
    runFor(0.1f);

    // Package 3 for 150 coins; the chat's stamp list now holds packages 1 to 3.
    detail = openDetail(3);
    ASSERT_NE(detail, nullptr);
    // The balance is still the one from the start, which shows that the ticket purchase took no
    // coins.
    EXPECT_TRUE(hasText(detail, std::to_string(coins)));
    bought = confirmAndBuy(detail, StampShopPackageDetailLayer::kCoinButtonTag,
                           "きもちスタンプをコインで\n購入します。よろしいですか？", "stamp_bought_with_coins");
    ASSERT_NE(bought, nullptr);
    EXPECT_TRUE(hasText(bought, "きもちスタンプを購入しました。"));
    answerPopup(bought, 0);
    shop->removeFromParent();
    runFor(0.1f);

    // Only the coin purchase changes the balance: from 1000 coins the plate would have to read
    // 850.
    EXPECT_EQ(gachaCoinPlate(footer, "stamp_gacha_after"), std::to_string(coins - 150));
    ASSERT_TRUE(runUntil(queueIdle));
}

TEST_F(StampPresentDevServerTest, PresentsPagedThroughReceivedOneAndAPageAtATimeOnce) {
    const int coins = playAs(41);
    FooterLayer* footer = FooterLayer::create([] { return true; }, nullptr, nullptr, host);
    host->addChild(footer, 15, 16);
    ASSERT_TRUE(runUntil([&] { return footer->getChildByTag(FooterLayer::kButtonTag) != nullptr; }));

    // The footer's present button.
    vantor::Node* presentButton = nullptr;
    for (vantor::Node* child : footer->getChildren())
        if (child->getTag() == FooterLayer::kButtonTag && presentButton == nullptr) presentButton = child;
    ASSERT_NE(presentButton, nullptr);
    tapNode(presentButton);
    auto* box = dynamic_cast<PresentListLayer*>(footer->getFooterContents(FooterLayer::kPresentListTag));
    ASSERT_NE(box, nullptr);

    // A missing label gives "(none)", which matches no page text, so a wait on it goes on until it
    // times out.
    auto pageLabel = [&]() -> std::string {
        auto* label = dynamic_cast<vantor::Label*>(box->getChildByTag(PresentListLayer::kPageLabelTag));
        return label ? label->getString() : "(none)";
    };
    // Returns the list's rows as they are at the moment of the call. A missing list and an empty
    // one both give an empty vector, and the pointers should be fetched again after a page reload.
    auto rows = [&]() -> std::vector<vantor::Node*> {
        std::vector<vantor::Node*> out;
        auto* view = dynamic_cast<vantor::ScrollView*>(box->getChildByTag(PresentListLayer::kListTag));
        if (view && view->getContainer())
            for (vantor::Node* row : view->getContainer()->getChildren()) out.push_back(row);
        return out;
    };
    // Waits for the label and an idle queue together. The label alone is not enough: it reads
    // "1/1" both before and after the receive-all, so only the queue shows that the reload has
    // finished.
    auto settle = [&](const std::string& label) {
        const bool shown = runUntil([&] { return pageLabel() == label && queueIdle(); });
        runFor(0.3f);
        return shown;
    };

    // Three presents at two to a page make two pages, with two rows on the first and one on the
    // second.
    ASSERT_TRUE(settle("1/2"));
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(hasText(box, "コイン×100"));
    screenshot("present_page1");
    tapNode(box->getChildByTag(PresentListLayer::kNextTag));
    ASSERT_TRUE(settle("2/2"));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(hasText(box, "コイン×30"));
    EXPECT_FALSE(static_cast<vantor::Button*>(box->getChildByTag(PresentListLayer::kNextTag))->isEnabled());
    screenshot("present_page2");
    // Back to the first page, where the 100 coin present is, before anything is received.
    tapNode(box->getChildByTag(PresentListLayer::kPrevTag));
    ASSERT_TRUE(settle("1/2"));

    // Receive the top present: its popup, and the page reloaded with the rest moved up.
    vantor::Node* top = nullptr;
    // The row is found by its text, so the test does not depend on the order of the container's
    // children.
    for (vantor::Node* row : rows())
        if (hasText(row, "コイン×100")) top = row;
    ASSERT_NE(top, nullptr);
    std::vector<vantor::Node*> buttons = buttonsUnder(top);
    ASSERT_EQ(buttons.size(), 1u);
    tapNode(buttons[0]);
    PopupOk* popup = nullptr;
    ASSERT_TRUE(runUntil([&] {
        popup = dynamic_cast<PopupOk*>(box->getChildByTag(PresentListLayer::kPopupTag));
        return popup != nullptr;
    }));
    runFor(0.3f);
    screenshot("present_received_one");
    EXPECT_TRUE(hasText(popup, "コイン×100を受け取りました。"));
    answerPopup(popup, 0);
    // Two presents are left and fit on one page, so the count drops from 2 to 1 and the 30 coin
    // present moves up.
    ASSERT_TRUE(settle("1/1"));
    EXPECT_EQ(rows().size(), 2u);
    screenshot("present_after_one");

    // Receive the rest of the page.
    tapNode(box->getChildByTag(PresentListLayer::kAllReceiveTag));
    // The pointer still holds the popup answered earlier, and each poll overwrites it with what
    // the tag gives now.
    ASSERT_TRUE(runUntil([&] {
        popup = dynamic_cast<PopupOk*>(box->getChildByTag(PresentListLayer::kPopupTag));
        return popup != nullptr;
    }));
    runFor(0.3f);
    screenshot("present_received_all");
    EXPECT_TRUE(hasText(popup, "2件のプレゼントを受け取りました。"));
    ASSERT_NE(popup->getFrame(), nullptr);
    EXPECT_EQ(popup->getFrame()->getContentSize().height, 400.f);
    // Read before the popup is answered, so that no request sent afterwards can take the place of
    // the receive-all's token.
    const std::string token = box->getLastRequestToken();
    ASSERT_EQ(token.size(), 32u);
    answerPopup(popup, 0);
    ASSERT_TRUE(settle("1/1"));
    EXPECT_TRUE(rows().empty());
    screenshot("present_empty");

    // The receive-all again with its token, as the queue resends it after a lost reply: the
    // first reply, nothing granted twice.
    const json11::Json again =
        postAsPlayer("present/receive_all_present_in_one_page.php", "&user_master_id=41&page=1", token);
    // No presents are left at this point, so the same message with its count of two can only be
    // the first reply given again.
    EXPECT_EQ(again["error_message"].string_value(), "");
    EXPECT_EQ(again["receive_message"].string_value(), "2件のプレゼントを受け取りました。");
    const json11::Json balance = postAsPlayer("user/get_coin_data.php?", "&user_master_id=41");
    // The balance is asked from the server, not read off a screen. Granting the last two presents
    // twice would add another 80 and give 260 more than at the start instead of 180.
    EXPECT_EQ(balance["coin"].string_value(), std::to_string(coins + 180)) << "100, then 50 and 30";
    ASSERT_TRUE(runUntil(queueIdle));
}

}  // namespace
