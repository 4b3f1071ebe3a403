// What the drawer's server-backed runs share over the town fixture: their pictures kept
// under tests/talk/screens/ when the art set is built, and a feed that hands the server's
// friend lists to a friend page.
#pragma once

#include <string>

#include "../../town/devserver/TownDevServerFixture.h"
#include "2d/Menu.h"
#include "Common/PopupNoYes.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"

namespace talk_devserver {

class TalkDevServerFixture : public town_devserver::TownDevServerFixture {
public:
    using TownDevServerFixture::TownDevServerFixture;

    /// Saves the screen as tests/talk/screens/<name> after half a second for the pictures
    /// still on their way; nothing without the art set.
    void screenshot(const std::string& name) {
        if (haveArt) saveScreen("tests/talk/screens/" + name, 0.5);
    }
    /// Enters the settled town (see enterTown, kept in `town`); its talk drawer, or null
    /// after a failure.
    TalkScene* enterTownDrawer() {
        town = enterTown();
        if (town == nullptr || HasFailure()) return nullptr;
        auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(town, "TalkScene"));
        EXPECT_NE(talk, nullptr) << "no talk drawer";
        return talk;
    }
    /// The drawer's friend page (its first page), or null.
    static FriendScrollLayer* friendPage(TalkScene* talk) { return dynamic_cast<FriendScrollLayer*>(talk->scrollLayers[0]); }

    /// Chooses Yes on a yes/no popup once it has opened: its frame's menu holds No, then Yes.
    /// Run under ASSERT_NO_FATAL_FAILURE.
    void chooseYes(PopupNoYes* confirm) {
        runFor(0.3);
        vantor::Menu* choice = nullptr;
        for (vantor::Node* n : confirm->getFrame()->getChildren())
            if (auto* m = dynamic_cast<vantor::Menu*>(n)) choice = m;
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->getChildren().size(), 2u);
        tap(choice->getChildren()[1]);
    }

    TownScene* town = nullptr;
};

/// The drawer's own friend reply goes to its receiver; this one hands the same reply to a
/// page as well (addFriend takes a record it holds only once), for a drawer whose receiver is
/// not there. Made, it listens on the area socket and asks for the lists; the run takes it
/// off with TalkSocketArea::deleteTalkSocket.
struct FriendFeed : TalkSocketDelegate {
    explicit FriendFeed(FriendScrollLayer* page) : page(page) {
        TalkSocketArea::addDelegate(this);
        TalkSocketArea::emit("get_group_friend", "{}");
    }
    void receiveGroupFriend(std::string data) override {
        std::string error;
        const json11::Json m = json11::Json::parse(data, error);
        page->addFriend(m["follow_data"], m["followed_data"]);
    }
    FriendScrollLayer* page;
};

}  // namespace talk_devserver
