// The gacha's choice page against the engine's fake HTTP service: its plates per tab, the
// tab taps and their sounds, the vip refusal and its help page, the closed panel, the
// balance replies, and the avatar preview with its motion cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupBranchLayer.h"
#include "Common/WebViewLoadLayer.h"
#include "GachaTestSupport.h"
#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "ui/Button.h"
#include "ui/WebView.h"

using gachatest::GachaTest;
using gachatest::listReply;
using vantor::Node;
using vantor::Vec2;

namespace {

class ChoiceGachaLayerTest : public GachaTest {
public:
    static std::string labelOf(Node* plate) {
        for (Node* child : plate->getChildren())
            if (auto* label = dynamic_cast<vantor::Label*>(child)) return label->getString();
        return "(no label)";
    }
    /// Puts a finger down on the node and keeps it there.
    static void touchDown(Node* node) { vantor::TouchInjector().began(centreOf(node)); }
    static void lift(Node* node) { vantor::TouchInjector().ended(centreOf(node)); }
    std::vector<WebViewLoadLayer*> webPages() const {
        std::vector<WebViewLoadLayer*> out;
        for (Node* child : host->getChildren())
            if (auto* page = dynamic_cast<WebViewLoadLayer*>(child)) out.push_back(page);
        return out;
    }
    /// The one web page open on the host, after checking that it stands over everything and
    /// loads the game's page `name` for the player; nullptr (a failure) when there is not
    /// exactly one or it has no web view.
    WebViewLoadLayer* onlyWebPageLoading(const std::string& name) const {
        const std::vector<WebViewLoadLayer*> pages = webPages();
        EXPECT_EQ(pages.size(), 1u);
        if (pages.size() != 1) return nullptr;
        EXPECT_EQ(pages[0]->getLocalZOrder(), 1000001);
        EXPECT_NE(pages[0]->getWebView(), nullptr);
        if (!pages[0]->getWebView()) return nullptr;
        EXPECT_EQ(pages[0]->getWebView()->getLoadRequests(),
                  std::vector<std::string>{std::string(kHost) + "user/index.php?&p=" + name + "&user_master_id=12345"});
        return pages[0];
    }
    /// The avatar models on the page.
    static std::vector<Mesh2DAppModel*> models(ChoiceGachaLayer* page) {
        std::vector<Mesh2DAppModel*> out;
        for (Node* child : page->getChildren())
            if (auto* m = dynamic_cast<Mesh2DAppModel*>(child)) out.push_back(m);
        return out;
    }
    /// Frames until the page's avatar has been added (at most 10).
    void untilModel() {
        for (int i = 0; i < 10 && choice()->getModel() == nullptr; ++i) frame();
    }
};

TEST_F(ChoiceGachaLayerTest, EachTabShowsItsBackgroundPlatesAndPanel) {
    openWithList();
    ChoiceGachaLayer* page = choice();
    Node* header = page->getChildByTag(107);
    ASSERT_NE(dynamic_cast<HeaderLayer*>(header), nullptr);
    EXPECT_EQ(header->getLocalZOrder(), 9);

    struct Case {
        const char* tab;
        Vec2 ticketAt;
        bool coinShown;
        const char* ticket;
        bool closed;
    };
    const Case cases[] = {
        {"free", Vec2(360, 374), false, "1", false},
        {"normal", Vec2(188, 374), true, "2", false},
        {"season", Vec2(188, 374), true, "", true},  // only a coin entry: not held
        {"vip", Vec2(188, 374), true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        page->tabChange(c.tab);
        EXPECT_EQ(page->getCurrentTab(), c.tab);
        EXPECT_EQ(gacha->getGachaType(), c.tab) << "the gacha learns every opened tab";
        EXPECT_TRUE(shows(page->getChildByTag(101), std::string("back_gacha_") + c.tab + ".png"));
        Node* ticket = page->getChildByTag(110);
        ASSERT_NE(ticket, nullptr);
        EXPECT_TRUE(shows(ticket, std::string("bk_ticket_") + c.tab + ".png"));
        EXPECT_EQ(ticket->getPosition(), c.ticketAt);
        EXPECT_EQ(labelOf(ticket), c.ticket);
        Node* coin = page->getChildByTag(109);
        ASSERT_NE(coin, nullptr);
        EXPECT_EQ(coin->getPosition(), Vec2(530, 374));
        EXPECT_EQ(coin->isVisible(), c.coinShown);
        EXPECT_EQ(labelOf(coin), "500");
        EXPECT_EQ(tagged(page, 109).size(), 1u);
        EXPECT_EQ(tagged(page, 110).size(), 1u);
        Node* panel = page->getChildByTag(111);
        EXPECT_EQ(panel != nullptr, c.closed);
        if (panel) {
            EXPECT_EQ(panel->getLocalZOrder(), 7);
            EXPECT_EQ(labelOf(panel), "このガチャは現在開催しておりません");
        }
        for (const auto& entry : page->getTabs()) {
            const bool open = entry.first == c.tab;
            EXPECT_EQ(entry.second.button->getScale(), open ? 1.f : 0.f) << entry.first;
            EXPECT_EQ(entry.second.grayButton->getScale(), open ? 0.f : 1.f) << entry.first;
            EXPECT_EQ(entry.second.tab->getScale(), open ? 1.f : 0.f) << entry.first;
            const float x = entry.first == "free" ? 90 : entry.first == "normal" ? 270 : entry.first == "season" ? 450 : 630;
            EXPECT_EQ(entry.second.grayButton->getPosition(), Vec2(x, 1122)) << entry.first;
            EXPECT_EQ(entry.second.button->getPosition(), Vec2(x, 1122)) << entry.first;
        }
    }
}

TEST_F(ChoiceGachaLayerTest, TabsActOnTouchDownWithTheSoundFirstAndTheCoinPlateCallsBackFirst) {
    openWithList();
    ChoiceGachaLayer* page = choice();

    // A tab: the sound, then the change, with the finger still down.
    clearSounds();
    touchDown(page->getTabs().at("free").grayButton);
    EXPECT_EQ(page->getCurrentTab(), "free");
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    lift(page->getTabs().at("free").grayButton);

    // The open tab cannot be tapped again: its gray button is gone, its coloured one is inert.
    clearSounds();
    tap(Vec2(90, 1122));
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(page->getCurrentTab(), "free");

    // The coin plate: the gacha's callback (the store), then the sound.
    page->tabChange("normal");
    clearSounds();
    gacha->removeChildByTag(104);
    Node* coin = page->getChildByTag(109);
    touchDown(coin);
    EXPECT_NE(gacha->getChildByTag(104), nullptr) << "the coin store opens at touch-down";
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    lift(coin);
}

TEST_F(ChoiceGachaLayerTest, TheCoinPlatesCallbackRunsBeforeItsSound) {
    std::vector<size_t> soundsSeen;
    openWithList();
    auto* page = ChoiceGachaLayer::create([](int) {}, [](const std::string&) {},
                                          [&] { soundsSeen.push_back(sounds().size()); }, "normal", "10", host);
    gacha->removeChildByTag(101);
    gacha->addChild(page, 101, 101);  // in the real page's place, on the same gacha data
    frame();
    clearSounds();
    touchDown(page->getChildByTag(109));
    EXPECT_EQ(soundsSeen, std::vector<size_t>{0});
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
}

TEST_F(ChoiceGachaLayerTest, TheVipTabRefusesWithTheServersMessageAndItsHelpPage) {
    for (const char* flag : {"false", "true"}) {
        SCOPED_TRACE(flag);
        openWithList(listReply("500", flag));
        ChoiceGachaLayer* page = choice();
        clearSounds();
        tap(page->getTabs().at("vip").grayButton);
        EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
        PopupBranchLayer* popup = nullptr;
        for (Node* child : page->getChildren())
            if (auto* p = dynamic_cast<PopupBranchLayer*>(child)) popup = p;
        if (std::string(flag) == "true") {
            EXPECT_EQ(popup, nullptr);
            EXPECT_EQ(page->getCurrentTab(), "vip");
            gacha->removeFromParent();
            continue;
        }
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getLocalZOrder(), 8);
        EXPECT_EQ(page->getCurrentTab(), "normal");
        std::vector<Node*> buttons;
        collectButtons(popup, buttons);
        ASSERT_EQ(buttons.size(), 2u);
        tapPopupButton(popup, 1);  // the help image
        WebViewLoadLayer* help = onlyWebPageLoading("page__help_stage");
        ASSERT_NE(help, nullptr);
        help->removeFromParent();
        gacha->removeFromParent();
    }
}

TEST_F(ChoiceGachaLayerTest, TheCostumeListOpensOnTheHost) {
    openWithList();
    auto* header = dynamic_cast<HeaderLayer*>(choice()->getChildByTag(107));
    ASSERT_NE(header, nullptr);
    Node* list = nullptr;
    std::function<void(Node*)> find = [&](Node* n) {
        for (Node* c : n->getChildren()) {
            if (c->getTag() == HeaderLayer::TAG_GACHA_OR_SETTINGS && dynamic_cast<vantor::Widget*>(c)) list = c;
            find(c);
        }
    };
    find(header);
    ASSERT_NE(list, nullptr);
    tap(list);
    advance(0.5f);
    EXPECT_NE(onlyWebPageLoading("page__gacha_clothes_list"), nullptr);
}

TEST_F(ChoiceGachaLayerTest, BalanceRepliesRebuildThePlatesAndEveryTabsButtons) {
    struct Case {
        const char* title;
        std::string reply;
        std::string coin;
        bool tenDrawAffordable;
    };
    const Case cases[] = {
        {"a new balance", R"({"coin": "900"})", "900", true},
        {"with error false", R"({"error": false, "coin": "950"})", "950", true},
        {"a number is not a balance", R"({"coin": 900})", "", false},
        {"error true", R"({"error": true, "coin": "900"})", "500", false},
        {"not JSON", "Service Unavailable", "500", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        openWithList();
        ChoiceGachaLayer* page = choice();
        GachaTabBase* normal = tab("normal");
        Node* ten = normal->getChildByTag(110);
        ASSERT_NE(ten, nullptr);
        ASSERT_TRUE(buttonShows(ten, "bt_coin10_gray.png"));
        page->tabChange("free");  // a closed tab page is rebuilt too
        const size_t sent = callCount("user/get_coin_data.php?");
        page->setCoinTicketUpdate();
        const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/get_coin_data.php?");
        ASSERT_EQ(calls.size(), sent + 1);
        EXPECT_EQ(http->call(calls.back()).body, suffixed("&user_master_id=12345"));
        answer("user/get_coin_data.php?", c.reply);
        EXPECT_EQ(page->getCoin(), c.coin);
        EXPECT_EQ(labelOf(page->getChildByTag(109)), c.coin);
        ten = normal->getChildByTag(110);
        ASSERT_NE(ten, nullptr);
        EXPECT_TRUE(buttonShows(ten, c.tenDrawAffordable ? "bt_coin10.png" : "bt_coin10_gray.png"));
        gacha->removeFromParent();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(ChoiceGachaLayerTest, TheAvatarWearsThePickupCostumeOfUserZeroAndWavesAtTicksFiveAndSix) {
    openWithList();
    ChoiceGachaLayer* page = choice();
    untilModel();
    ASSERT_NE(page->getModel(), nullptr);
    // prepare(0, sex, (1, 1, 1, 7, 7, 7)): the look is composed into user 0's folder.
    EXPECT_EQ(slurp(writable() + "Resources/Mesh2D/0/0/setting.txt"), "1,1,1,1,7,7,7");
    // The free tab has one card, so no carousel turn changes the costume under the clock.
    page->tabChange("free");
    untilModel();
    Mesh2DAppModel* model = page->getModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(slurp(writable() + "Resources/Mesh2D/0/0/setting.txt"), "1,1,1,1,1,1,1");
    AvatarData* record = page->getAvatarData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getTag(), 108);
    EXPECT_EQ(record->getAvatarNoHead(), 1);
    EXPECT_FALSE(record->getSetBodyFlg());
    // setup(0, "", "forward1", 0.8, ...) at the pedestal.
    EXPECT_EQ(model->getUserMasterId(), 0);
    EXPECT_EQ(model->getUserName(), "");
    EXPECT_EQ(model->getModelName(), "forward1");
    EXPECT_FLOAT_EQ(model->getScale(), 0.8f);
    EXPECT_EQ(model->getLocalZOrder(), 6);
    const float k = 1.f / 0.8f;
    EXPECT_NEAR(model->getNowPoint().x, (2.f * 568.f / 720.f - 1.f) * k - 1.f, 1e-5);
    EXPECT_NEAR(model->getNowPoint().y, (2.f * 513.f / 1280.f - 1.f) * k + 1.f, 1e-5);

    std::string timeline;
    for (int tick = 1; tick <= 11; ++tick) {
        advance(1.0f);
        timeline += page->getCurrentMotion() == "bye" ? "B" : "p";
    }
    EXPECT_EQ(timeline, "ppppBBppppp");

    // A new costume rebuilds the avatar and starts the cycle over; the same one does not.
    page->changeClothes("8");
    untilModel();
    Mesh2DAppModel* second = page->getModel();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(page->getActionCount(), 0);
    EXPECT_EQ(slurp(writable() + "Resources/Mesh2D/0/0/setting.txt"), "1,1,1,1,8,8,8");
    page->changeClothes("8");
    EXPECT_EQ(page->getModel(), second);
    advance(4.0f);
    EXPECT_EQ(page->getCurrentMotion(), "pause");
    advance(1.0f);
    EXPECT_EQ(page->getCurrentMotion(), "bye");
    EXPECT_EQ(models(page).size(), 1u);

    // A tab whose gacha is not held keeps the costume.
    page->tabChange("season");
    EXPECT_EQ(page->getCurrentMultipleNo(), "8");
    EXPECT_EQ(page->getModel(), second);
}

TEST_F(ChoiceGachaLayerTest, OnlyTheNewestCompositionAddsAModelAndNoneAfterThePageHasGone) {
    openWithList();
    ChoiceGachaLayer* page = choice();
    untilModel();
    ASSERT_NE(page->getModel(), nullptr);
    // Two costumes before either composition is answered: one model, the newer look.
    page->changeClothes("31");
    page->changeClothes("32");
    EXPECT_EQ(page->getModel(), nullptr);
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(models(page).size(), 1u);
    EXPECT_EQ(page->getAvatarData()->getAvatarNoHead(), 32);

    // A composition answered after the page left adds nothing and reaches nothing.
    page->changeClothes("33");
    vantor::RefPtr<ChoiceGachaLayer> keep(page);
    page->removeFromParent();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(page->getModel(), nullptr);
    EXPECT_TRUE(models(page).empty());
}

}  // namespace
