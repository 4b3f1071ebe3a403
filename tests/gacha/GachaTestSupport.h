// Shared fixture of the gacha suites: the footer fixture (running scene, placeholder
// assets, fake HTTP, a stored account) with a gacha opened over a host node, its hooks
// recorded in order, and small gacha list replies.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "FooterTestSupport.h"
#include "Scene/Common/Layer/Gacha/ChoiceGachaLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Gacha/GachaTabBase.h"
#include "Tools/Utility.h"
#include "image/TextureCache.h"
#include "ui/Button.h"
#include "ui/Widget.h"

namespace gachatest {

/// One gacha list entry, every value as text.
inline std::string entry(const std::string& type, const std::string& id, const std::string& pull,
                         const std::string& coin, const std::string& tickets, const std::string& count,
                         const std::string& button) {
    return R"({"gacha_type": ")" + type + R"(", "gacha_id": ")" + id + R"(", "pull_type": ")" + pull +
           R"(", "coin": ")" + coin + R"(", "ticket_count": ")" + tickets + R"(", "count": ")" + count +
           R"(", "banner_image_path": "init/Gacha/banner/banner_)" + type +
           R"(.png", "button_image_path": "init/Gacha/button/)" + button +
           R"(.png", "button_image_path_gray": "init/Gacha/button/)" + button + R"(_gray.png", "confirm_gacha_message": "draw )" + id + R"(?"})";
}

/// "free" held (one ticket entry), "normal" held (ticket, 100 and 900 coins), "season"
/// only a coin entry (not held), "vip" nothing; pickups: free 1, normal 7 and 8 (8 a set).
inline std::string listReply(const std::string& coin = "500", const std::string& vip = "false",
                             const std::string& sex = "1") {
    return R"({"sex": ")" + sex + R"(", "coin": ")" + coin + R"(", "vip_gacha_flg": )" + vip +
           R"(, "vip_gacha_error_message": "VIP only",
              "gacha_list": {"0": )" + entry("free", "1", "ticket", "0", "1", "1", "bt_ticket1") +
           R"(, "1": )" + entry("normal", "2", "ticket", "0", "2", "1", "bt_ticket1") +
           R"(, "2": )" + entry("normal", "3", "coin", "100", "2", "0", "bt_coin1") +
           R"(, "3": )" + entry("normal", "4", "coin", "900", "2", "0", "bt_coin10") +
           R"(, "4": )" + entry("season", "5", "coin", "100", "0", "0", "bt_coin1") + R"(},
              "pickup_clothes_list": {
                "free": {"0": {"no": "1", "man_set_body_flg": "N", "woman_set_body_flg": "N"}},
                "normal": {"0": {"no": "7", "man_set_body_flg": "N", "woman_set_body_flg": "N"},
                           "1": {"no": "8", "man_set_body_flg": "Y", "woman_set_body_flg": "N"}},
                "season": {}, "vip": {}}})";
}

inline std::string successReply(int won = 1) {
    std::string list;
    for (int i = 0; i < won; ++i) list += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"no": "7", "parts": "head"})";
    return R"({"error_message": "", "error_type": "", "result_list": {)" + list +
           R"(}, "gacha_animation_data": {"back_image_path": "init/Gacha/animation/back.png"}})";
}

class GachaTest : public footertest::FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        SankeyDiagramDataPoster::resetInstance();
        host = vantor::Layer::create();
        scene->addChild(host, 0);
    }
    void TearDown() override {
        SankeyDiagramDataPoster::resetInstance();
        FooterTest::TearDown();
    }

    /// Opens the gacha on the host at z 3, tag 3, as the footer does.
    void open() {
        gacha = GachaBackLayer::create([this] { hooks.push_back("result"); }, [this] { hooks.push_back("coin"); },
                                       [this] { hooks.push_back("drawStart"); },
                                       [this] { hooks.push_back("backToChoice"); }, host);
        ASSERT_NE(gacha, nullptr);
        host->addChild(gacha, 3, 3);
        frame();
    }
    /// Opens the gacha and answers its list request; the choice page is in place after it.
    void openWithList(const std::string& reply = listReply()) {
        open();
        answer("gacha/gacha_list", reply);
        advance(0.2f);
    }
    /// Answers the newest unanswered call to the path (relative to the host).
    void answer(const std::string& path, const std::string& body) {
        std::string url = std::string(kHost) + path;
        if (path == "gacha/gacha_list") url = std::string(kHost) + "gacha/get_gacha_list.php";
        for (size_t i = http->count(); i-- > 0;) {
            if (http->call(i).url == url && !http->call(i).answered) {
                reply(i, body);
                return;
            }
        }
        ADD_FAILURE() << "no pending call to " << url;
    }
    /// The number of calls to the path (relative to the host).
    size_t callCount(const std::string& path) const { return callsTo(std::string(kHost) + path).size(); }

    ChoiceGachaLayer* choice() const { return dynamic_cast<ChoiceGachaLayer*>(gacha->getChildByTag(101)); }
    GachaTabBase* tab(const std::string& name) const { return choice()->getTabs().at(name).tab; }

    /// The children of parent with tag (any z), in child order.
    static std::vector<vantor::Node*> tagged(vantor::Node* parent, int tag) {
        std::vector<vantor::Node*> out;
        for (vantor::Node* child : parent->getChildren())
            if (child->getTag() == tag) out.push_back(child);
        return out;
    }
    /// The buttons (widgets) inside node, depth first.
    static void collectButtons(vantor::Node* node, std::vector<vantor::Node*>& out) {
        for (vantor::Node* child : node->getChildren()) {
            if (dynamic_cast<vantor::Widget*>(child) || dynamic_cast<vantor::MenuItem*>(child)) {
                out.push_back(child);
            } else {
                collectButtons(child, out);
            }
        }
    }
    /// Taps button index (0 No, 1 Yes for PopupNoYes) of an opened popup.
    void tapPopupButton(vantor::Node* popup, size_t index) {
        advance(0.2f);
        std::vector<vantor::Node*> buttons;
        collectButtons(popup, buttons);
        ASSERT_GT(buttons.size(), index);
        tap(buttons[index]);
        advance(0.5f);
    }

    vantor::Layer* host = nullptr;
    GachaBackLayer* gacha = nullptr;
    std::vector<std::string> hooks;
};

}  // namespace gachatest
