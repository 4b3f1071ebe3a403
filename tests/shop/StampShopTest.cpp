// The stamp shop, the package detail and the stamp grid against the engine's fake HTTP
// service: the list layout for 0, 1 and 3 packages, the row release rule, the error popup,
// owned and not owned packages, both confirmations and purchases (the token kept by a
// resend), success and refusal, the coin badge, and the grid's layout and enlarging.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "FooterTestSupport.h"
#include "ShopScreenTestSupport.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopListScrollLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageListSprite.h"
#include "Scene/Common/Layer/StampShop/StampShopStampListScrollLayer.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/TouchInjector.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

using footertest::FooterTest;
using vantor::Node;
using vantor::Vec2;

namespace {

// The tests play the server for the shop screens: packageList() and detailReply() write the
// replies, openShop() and openDetail() put a layer on the scene so that it sends its request, and
// the answer then builds the nodes that are checked. Past calls stay recorded, so the newest call
// to a URL is the one to answer. The pictures named in the replies are written to the download
// directory beforehand, which gives the layouts known sizes. Loops remove their layer before the
// next case begins.
std::string packageList(int n) {
    std::string out = R"({"error_message": "", "ticket_image_path": "init/StampShop/icon_ticket.png",
        "coin_image_path": "init/StampShop/icon_coin.png", "stamp_package_list": {)";
    // For i = 2 the key is "2", the id and the price are "3" and the coin price is "300". Key and
    // id differ on purpose in value, so a row that used the key as its id would be noticed.
    for (int i = 0; i < n; ++i) {
        const std::string id = std::to_string(i + 1);
        out += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"stamp_package_list_id": ")" + id +
               R"(", "price": ")" + std::to_string(i + 1) + R"(", "coin": ")" + std::to_string(100 * (i + 1)) +
               R"(", "name": "パック)" + id + R"(", "comment": "説明", "image_path_preview": "download/stamp/)" + id +
               R"(/preview.png"})";
    }
    return out + "}}";
}

// Numbers come in both forms, ticket_count as a number and user_coin as a text. Stamp pictures are
// numbered from 1 and SetUp() writes nine of them, so stamps should not exceed 9. The comment is
// pasted into the JSON unescaped and must hold no quotes or backslashes.
std::string detailReply(bool owned, int stamps, const std::string& comment = "ねこの説明") {
    std::string list;
    for (int i = 0; i < stamps; ++i)
        list += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"image_path": "download/stamp/2/)" +
                std::to_string(i + 1) + R"(.png"})";
    return R"({"error_message": "", "stamp_package_list": {"name": "ねこ", "comment": ")" + comment +
           R"(", "price": "1", "coin": "100", "image_path_preview": "download/stamp/2/preview.png"},
        "ticket_image_path": "init/StampShop/icon_ticket.png", "ticket_count": 3, "user_coin": "1200",
        "purchase_flg": )" + std::string(owned ? "true" : "false") +
           R"(, "coin_button_image_path": "init/StampShop/bt_buy_coin.png",
        "ticket_button_image_path": "init/StampShop/bt_buy_ticket.png", "stamp_list": {)" + list + "}}";
}

using classestest::textsUnder;

// Walks depth first in child order and does not look inside a button it found, so parts of a
// button are not listed separately. The resulting order is what tapPopupButton() uses for its
// index.
void collectButtons(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (dynamic_cast<vantor::Widget*>(child) || dynamic_cast<vantor::MenuItem*>(child)) out.push_back(child);
        else collectButtons(child, out);
    }
}

class StampShopTest : public shoptest::ShopScreenTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        // The replies name pictures by relative path, so the download directory has to be searched
        // for them to be found.
        Utility::setSearchPath(Utility::getDownloadSavePath());
        for (int p = 1; p <= 3; ++p) addPicture("download/stamp/" + std::to_string(p) + "/preview.png", 240, 240);
        // The 280 x 280 size enters the grid test's arithmetic; changing it here changes every
        // expected position there.
        for (int i = 1; i <= 9; ++i) addPicture("download/stamp/2/" + std::to_string(i) + ".png", 280, 280);
    }
    void addPicture(const std::string& path, int w, int h) { writeFile(Utility::getDownloadSavePath() + path, pngBytes(w, h)); }

    StampShopLayer* openShop() {
        StampShopLayer* shop = StampShopLayer::create();
        scene->addChild(shop, 10);
        // The frame lets the request go out; the list itself appears only after a reply.
        frame();
        return shop;
    }
    // The package id is fixed at 2, which is why the stamps are stored under download/stamp/2.
    StampShopPackageDetailLayer* openDetail(const std::string& body) {
        StampShopPackageDetailLayer* detail = StampShopPackageDetailLayer::create(2);
        scene->addChild(detail, 100);
        frame();
        const std::vector<size_t> calls = callsTo(url("stamp_shop/get_stamp_list.php"));
        EXPECT_EQ(http->call(calls.back()).body, suffixed("user_master_id=12345&id=2"));
        reply(calls.back(), body);
        advance(0.1f);
        return detail;
    }
    static std::string url(const char* path) { return std::string(kHost) + path; }
    void tapPopupButton(Node* popup, size_t index) {
        // Gives the popup time to open before its buttons are located and tapped.
        advance(0.2f);
        std::vector<Node*> buttons;
        collectButtons(popup, buttons);
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_GT(buttons.size(), index);
        tap(buttons[index]);
        // Covers the popup's closing and whatever its button starts afterwards.
        advance(0.5f);
    }
};

TEST_F(StampShopTest, TheListStacksThePackagesUpwardAndOpensOnItsTop) {
    for (int n : {0, 1, 3}) {
        SCOPED_TRACE(n);
        // The poster is shared by the whole process and its queue may not be empty, so only the
        // difference counts.
        const size_t queued = SankeyDiagramDataPoster::getInstance()->getQueuedCount();
        StampShopLayer* shop = openShop();
        EXPECT_EQ(SankeyDiagramDataPoster::getInstance()->getQueuedCount(), queued + 1) << "analytics 6 at creation";
        const std::vector<size_t> calls = callsTo(url("stamp_shop/get_stamp_package_list.php"));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(http->call(calls.back()).body, suffixed("user_master_id=12345"));
        EXPECT_NE(shop->getChildByTag(StampShopLayer::kHeaderTag), nullptr);
        Node* banner = shop->getChildByTag(StampShopLayer::kBannerTag);
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(textsUnder(banner), std::vector<std::string>{"スタンプ一覧"});
        reply(calls.back(), packageList(n));

        auto* list = dynamic_cast<StampShopListScrollLayer*>(shop->getChildByTag(StampShopLayer::kListTag));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getRows().size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            auto* row = dynamic_cast<StampShopPackageListSprite*>(list->getRows()[i]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getPackageId(), i + 1) << "package \"0\" is the lowest row";
            // Rows are 160 high and stack from the bottom, so package "2" is at y = 320.
            EXPECT_EQ(row->getPosition(), Vec2(0, 160.f * i));
            const std::vector<std::string> texts = textsUnder(row);
            // The name comes first, then the ticket price, then the coin price: the third row
            // reads "パック3", "×3", "×300".
            EXPECT_EQ(texts, (std::vector<std::string>{"パック" + std::to_string(i + 1), "×" + std::to_string(i + 1),
                                                       "×" + std::to_string(100 * (i + 1))}));
        }
        auto* view = dynamic_cast<vantor::ScrollView*>(list->getChildByTag(StampShopListScrollLayer::kScrollViewTag));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getPosition(), Vec2(0, 75));
        EXPECT_EQ(view->getViewSize(), vantor::Size(720, 1147));
        // 91 points are added to the rows: three packages give 571 and an empty list 91.
        EXPECT_FLOAT_EQ(view->getContentSize().height, 160.f * n + 91.f);
        // The offset makes the top of the content meet the top of the view. For three packages it
        // is 1147 - 571 = 576, positive because the content is shorter than the view.
        EXPECT_FLOAT_EQ(view->getContentOffset().y, 1147.f - (160.f * n + 91.f));
        shop->removeFromParent();
        frame();
    }
}

TEST_F(StampShopTest, ARowReleasedWithin30PointsOpensItsDetailOnTheShop) {
    // The limit itself still counts as a tap: 30 opens the detail and 31 does not.
    for (float distance : {30.f, 31.f}) {
        SCOPED_TRACE(distance);
        StampShopLayer* shop = openShop();
        reply(callsTo(url("stamp_shop/get_stamp_package_list.php")).back(), packageList(1));
        auto* list = dynamic_cast<StampShopListScrollLayer*>(shop->getChildByTag(StampShopLayer::kListTag));
        ASSERT_NE(list, nullptr);
        release(list->getRows()[0], distance);
        StampShopPackageDetailLayer* detail = nullptr;
        for (Node* child : shop->getChildren())
            if (auto* d = dynamic_cast<StampShopPackageDetailLayer*>(child)) detail = d;
        EXPECT_EQ(detail != nullptr, distance <= 30.f);
        if (detail) {
            EXPECT_EQ(detail->getLocalZOrder(), StampShopLayer::kDetailZ);
            EXPECT_EQ(detail->getPackageId(), 1);
        }
        shop->removeFromParent();
        frame();
        // The detail that opened has sent a request which gets no answer here; the queue is reset
        // so that the next case starts without it.
        HttpConnectNew::resetQueue();
    }
}

TEST_F(StampShopTest, AnErrorReplyShowsItsPopupWhoseOkClosesTheShop) {
    // OK takes the shop off the scene, and this reference keeps it alive for the last check.
    vantor::RefPtr<StampShopLayer> shop(openShop());
    reply(callsTo(url("stamp_shop/get_stamp_package_list.php")).back(), R"({"error_message": "メンテナンス中です"})");
    Node* popup = shop->getChildByTag(StampShopLayer::kPopupTag);
    ASSERT_NE(dynamic_cast<PopupOk*>(popup), nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), StampShopLayer::kPopupZ);
    EXPECT_EQ(shop->getChildByTag(StampShopLayer::kListTag), nullptr);
    tapPopupButton(popup, 0);
    EXPECT_EQ(shop->getParent(), nullptr);
}

TEST_F(StampShopTest, TheShopSwallowsTouchesAndItsHeaderReturnClosesIt) {
    int touchesBelow = 0;
    addTouchCounter(scene, touchesBelow);
    vantor::RefPtr<StampShopLayer> shop(openShop());
    // No reply has arrived yet, so the shop must take touches even while its list is missing.
    tap(Vec2(360, 640));
    EXPECT_EQ(touchesBelow, 0);
    ASSERT_NO_FATAL_FAILURE(expectHeaderReturnCloses(shop.get(), StampShopLayer::kHeaderTag, StampShopLayer::kHeaderZ, "スタンプショップ"));
}

TEST_F(StampShopTest, LeavingBeforeTheReplyDropsIt) {
    StampShopLayer* shop = openShop();
    // Noted while the shop is still on the scene, so the answer below goes to exactly this
    // request.
    const size_t call = callsTo(url("stamp_shop/get_stamp_package_list.php")).back();
    vantor::RefPtr<StampShopLayer> keep(shop);
    shop->removeFromParent();
    frame();
    // The answer arrives after the shop has left. Because keep still holds the shop, the missing
    // list shows that the reply was ignored, not that there was no object to receive it.
    http->succeed(call, packageList(2));
    frame();
    EXPECT_EQ(shop->getChildByTag(StampShopLayer::kListTag), nullptr);
}

TEST_F(StampShopTest, AnOwnedPackageShowsPlainPicturesAndANewOneTwoButtons) {
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned);
        StampShopPackageDetailLayer* detail = openDetail(detailReply(owned, 5));
        EXPECT_EQ(detail->isOwned(), owned);
        // A plain picture is no Button, so the cast also gives null if an owned package shows one
        // under the same tag.
        for (int tag : {StampShopPackageDetailLayer::kTicketButtonTag, StampShopPackageDetailLayer::kCoinButtonTag}) {
            EXPECT_EQ(dynamic_cast<vantor::Button*>(detail->getChildByTag(tag)) != nullptr, !owned) << tag;
        }
        const std::vector<std::string> texts = textsUnder(detail);
        // "3" and "1200" are the user's tickets and coins from the reply, not the prices.
        for (const char* t : {"ねこ", "ねこの説明", "3", "1200"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
        // The plain pictures take no touch: nothing opens.
        tap(Vec2(364, 848));
        // For a package not yet owned the first tap has already opened the confirmation, and this
        // one must not make it go away.
        tap(Vec2(594, 848));
        advance(0.2f);
        EXPECT_EQ(dynamic_cast<PopupNoYes*>(detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag)) != nullptr,
                  !owned);
        detail->removeFromParent();
        frame();
    }
}

TEST_F(StampShopTest, BothPurchasesConfirmSendOneTokenThroughResendsAndAnswerTheirReplies) {
    struct Case {
        int tag;
        const char* confirm;
        const char* path;
        const char* reply;
        // True for an accepted purchase, which also queues one analytics entry; the refused one
        // leaves both buttons usable.
        bool disabled;
    };
    const Case cases[] = {
        {1, "ねこをチケットで\n購入します。よろしいですか？", "stamp_shop/purchase_stamp_package.php",
         R"({"error_message": "", "message": "ねこを購入しました。"})", true},
        {2, "ねこをコインで\n購入します。よろしいですか？", "stamp_shop/purchase_stamp_package_by_coin.php",
         R"({"error_message": "", "message": "ねこを購入しました。"})", true},
        {2, "ねこをコインで\n購入します。よろしいですか？", "stamp_shop/purchase_stamp_package_by_coin.php",
         R"({"error_message": "コインが足りません。"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        StampShopPackageDetailLayer* detail = openDetail(detailReply(false, 5));
        auto* button = dynamic_cast<vantor::Button*>(detail->getChildByTag(c.tag));
        ASSERT_NE(button, nullptr);
        // The two coin cases share a path, so earlier calls have to be counted and later cut away.
        const size_t before = callsTo(url(c.path)).size();
        release(button, 31.f);
        EXPECT_EQ(detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag), nullptr) << "31 points is a drag";
        release(button, 30.f);
        Node* confirm = detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag);
        ASSERT_NE(dynamic_cast<PopupNoYes*>(confirm), nullptr);
        EXPECT_EQ(confirm->getLocalZOrder(), StampShopPackageDetailLayer::kPopupZ);
        const std::vector<std::string> texts = textsUnder(confirm);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.confirm), texts.end());
        EXPECT_EQ(callsTo(url(c.path)).size(), before) << "nothing is sent before Yes";
        // In the confirmation the second button is Yes.
        tapPopupButton(confirm, 1);

        const std::string token = detail->getLastRequestToken();
        ASSERT_EQ(token.size(), 32u);
        // Stands for a request whose answer was lost; the frame after it lets the resend go out
        // without another tap.
        ASSERT_TRUE(http->fail(callsTo(url(c.path)).back()));
        frame();
        std::vector<size_t> calls = callsTo(url(c.path));
        calls.erase(calls.begin(), calls.begin() + static_cast<long>(before));
        ASSERT_EQ(calls.size(), 2u) << "a lost reply is sent again";
        // Both sends must carry the same single token. With a new token on the resend, one
        // purchase would look like two different ones.
        for (size_t i : calls) {
            EXPECT_EQ(http->call(i).body, suffixed("user_master_id=12345&id=2"));
            EXPECT_EQ(tokensOf(i), std::vector<std::string>{token});
        }
        // Taken right before the reply, so entries queued by opening the detail do not count.
        const size_t queued = SankeyDiagramDataPoster::getInstance()->getQueuedCount();
        reply(calls.back(), c.reply);
        EXPECT_EQ(SankeyDiagramDataPoster::getInstance()->getQueuedCount(), queued + (c.disabled ? 1 : 0));
        // The result appears under the tag the confirmation had, so the cast to PopupOk tells the
        // two apart.
        Node* result = detail->getChildByTag(StampShopPackageDetailLayer::kPopupTag);
        ASSERT_NE(dynamic_cast<PopupOk*>(result), nullptr);
        tapPopupButton(result, 0);
        // Both buttons are checked, not only the one pressed: after a purchase by ticket the coin
        // button must be disabled as well.
        for (int tag : {1, 2}) {
            auto* b = dynamic_cast<vantor::Button*>(detail->getChildByTag(tag));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->isEnabled(), !c.disabled) << tag;
        }
        detail->removeFromParent();
        frame();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(StampShopTest, TheCoinBadgeOpensTheStoreAtTouchDownAndTheCommentWrapsAt450) {
    StampShopPackageDetailLayer* detail =
        openDetail(detailReply(false, 1, "とても長い説明文がここに入ります。とても長い説明文がここに入ります。とても長い説明文です。"));
    for (Node* child : detail->getChildren()) {
        auto* label = dynamic_cast<vantor::Label*>(child);
        if (label && label->getPosition() == Vec2(250, 970)) {
            EXPECT_LE(label->getContentSize().width, 450.f);
        }
    }
    // Only the touch down is sent before the store is looked for, so a store that waited for the
    // release would fail here.
    vantor::TouchInjector().began(Vec2(530, 1080));
    frame();
    Node* store = detail->getChildByTag(StampShopPackageDetailLayer::kPurchaseTag);
    EXPECT_NE(dynamic_cast<PurchaseLayer*>(store), nullptr);
    if (store) {
        EXPECT_EQ(store->getLocalZOrder(), StampShopPackageDetailLayer::kPurchaseZ);
    }
    // Ends the touch so that it does not stay open beyond the checks.
    vantor::TouchInjector().ended(Vec2(530, 1080));
    frame();
}

TEST_F(StampShopTest, TheGridFillsRowsOfFourFromTheTop) {
    // 280 x 280 stamps at 0.46: 128.8 wide and tall.
    const float s = 280.f * 0.46f;
    // Chosen around the row limit: one stamp, a full row, the first stamp of a second row, and the
    // first of a third.
    for (int n : {1, 4, 5, 9}) {
        SCOPED_TRACE(n);
        StampShopPackageDetailLayer* detail = openDetail(detailReply(false, n));
        auto* grid = dynamic_cast<StampShopStampListScrollLayer*>(detail->getChildByTag(StampShopPackageDetailLayer::kGridTag));
        ASSERT_NE(grid, nullptr);
        // The index of the top row, counted from 0 at the bottom: 1 and 4 stamps give 0, 5 gives 1
        // and 9 gives 2.
        const int top = (n - 1) / 4;
        EXPECT_EQ(grid->getTopRow(), top);
        ASSERT_EQ(grid->getStamps().size(), static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Reading order runs downward while y grows upward, so the first stamps get the
            // highest row. With 5 stamps, i = 0 is in row 1 and i = 4 alone in row 0.
            const int c = i % 4, row = top - i / 4;
            // The position is the stamp's centre, hence the added s / 2. The second column lies at
            // 30 + 128.8 + 64.4 + 60 = 283.2.
            EXPECT_NEAR(grid->getStamps()[i]->getPositionX(), c * 30.f + c * s + s / 2 + 60.f, 0.01f) << i;
            // Row 0 lies at 200 and row 1 at 20 + 128.8 + 200 = 348.8.
            EXPECT_NEAR(grid->getStamps()[i]->getPositionY(), row * 20.f + row * s + 200.f, 0.01f) << i;
        }
        auto* view = dynamic_cast<vantor::ScrollView*>(grid->getChildByTag(0));
        ASSERT_NE(view, nullptr);
        // Only the rows above the lowest add to the height: one row gives 225, three give 257.6 +
        // 75 + 60 + 150 = 542.6.
        const float H = top * s + 75.f + top * 30.f + 150.f;
        EXPECT_NEAR(view->getContentSize().height, H, 0.01f);
        if (n == 5) {
            // Repeats the two-row height with its constants summed, 75 + 30 + 150 = 255, as a
            // check on the formula above.
            EXPECT_NEAR(H, 280.f * 0.46f + 255.f, 0.01f);
        }
        // Places the content's top at the top of the 699 high view: five stamps give 699 - 383.8 =
        // 315.2.
        EXPECT_NEAR(view->getContentOffset().y, 699.f - H, 0.01f);
        detail->removeFromParent();
        frame();
    }
}

TEST_F(StampShopTest, ATappedStampGrowsOverTheVeilAndASecondTapRestoresTheFirstAtOnce) {
    StampShopPackageDetailLayer* detail = openDetail(detailReply(false, 5));
    auto* grid = dynamic_cast<StampShopStampListScrollLayer*>(detail->getChildByTag(StampShopPackageDetailLayer::kGridTag));
    ASSERT_NE(grid, nullptr);
    auto* view = dynamic_cast<vantor::ScrollView*>(grid->getChildByTag(0));
    Node* first = grid->getStamps()[0];
    Node* second = grid->getStamps()[1];
    // Called directly, so this test does not depend on how a touch is recognised.
    grid->selectStamp(first);
    advance(0.3f);
    EXPECT_FLOAT_EQ(first->getScale(), 0.7f);
    // Tag and z-order change together: 2 for a stamp at rest, 4 for the enlarged one. The veil at
    // 3 thus covers the other stamps but not this one.
    EXPECT_EQ(first->getTag(), 4);
    EXPECT_EQ(first->getLocalZOrder(), 4);
    Node* veil = view->getContainer()->getChildByTag(3);
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getOpacity(), 200);
    EXPECT_EQ(veil->getLocalZOrder(), 3);
    // Now 2.3 s after the first selection, so its three seconds are still running when the second
    // stamp is chosen.
    advance(2.0f);
    grid->selectStamp(second);
    // Checked before any frame runs: the first stamp drops below the veil at once, while its scale
    // takes some time to return.
    EXPECT_EQ(first->getTag(), 2);
    EXPECT_EQ(first->getLocalZOrder(), 2);
    advance(0.3f);
    EXPECT_FLOAT_EQ(first->getScale(), 0.46f);
    EXPECT_FLOAT_EQ(second->getScale(), 0.7f);
    // Counts the veils, since a second selection that simply added its own would darken the grid
    // twice.
    int veils = 0;
    for (Node* child : view->getContainer()->getChildren()) veils += child->getTag() == 3;
    EXPECT_EQ(veils, 1);
    // 1.8 s after the second selection but 4.1 s after the first, so a timer left over from the
    // first would already have shrunk this stamp.
    advance(1.5f);
    EXPECT_FLOAT_EQ(second->getScale(), 0.7f) << "the second tap started a new three seconds";
    // 3.3 s after the second selection its own time is up, the stamp is back at 0.46 and the veil
    // is gone with it.
    advance(1.5f);
    EXPECT_FLOAT_EQ(second->getScale(), 0.46f);
    EXPECT_EQ(second->getTag(), 2);
    EXPECT_EQ(view->getContainer()->getChildByTag(3), nullptr);
}

}  // namespace
