// The recommended users list (node name "FriendRecommendScrollLayer"): a 720 x 1100 white
// panel over the friend page, opened by the page's recommendation block (z 2000 at (0, 75)
// on the drawer's pages, pushed on the drawer's scrollLayers). Under the green header
// (title "おすすめユーザー", return button at (45, 1093) z 25) the players the page was
// given, once each by id (the first record wins), sorted by name bytes, each with
// thumbnail, name and the start of the comment. A tap on a row calls the drawer's user-tap
// callback with its id; a drag over a row scrolls, a hold calls nothing. The panel takes
// every touch that begins on it and none outside. Return takes the list off the drawer's
// stack and removes it. The list sends nothing and is never refilled.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Scene/Talk/Layer/DrawerPanelLayer.h"
#include "Scene/Talk/Layer/Friend/FriendBlockBase.h"
#include "json/json11.hpp"
#include "platform/GpsDelegate.h"

namespace vantor {
class Label;
class MenuItem;
class Sprite;
}

class FriendRecommendScrollLayer : public DrawerPanelLayer, public GpsDelegate {
public:

    /// One recommended player: thumbnail, name (the name area taps), comment.
    class CheckBlockSprite : public FriendBlockBase {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)
        /// Builds the row for one record; onTap is the name area's callback; screen gives
        /// the scroll view the name area yields to.
        void setFriend(const json11::Json& user, const std::function<void(vantor::Ref*)>& onTap,
                       FriendRecommendScrollLayer* screen);
        /// Flips the tick (nothing calls it here).
        void checkToggle() { isChecked = !isChecked; }

        std::string user_name;
        std::string comment;
        int user_master_id = 0;
        std::string relations;
        bool isChecked = false;

        vantor::MenuItem* getNameArea() const { return _name_area; }
        vantor::Label* getNameLabel() const { return _name_label; }
        vantor::Label* getCommentLabel() const { return _comment_label; }

    protected:
        CheckBlockSprite() = default;

    private:
        vantor::MenuItem* _name_area = nullptr;
        vantor::Label* _name_label = nullptr;
        vantor::Label* _comment_label = nullptr;
    };

    VANTOR_CREATE_FUNC(FriendRecommendScrollLayer)
    bool init() override;

    /// Keeps users (user records), lays the rows out, has the drawer size every list, and
    /// lays the rows out again when that changed this list's view height.
    void addFriend(const std::vector<json11::Json>& users);
    /// Makes the missing rows and lays all rows out from the top.
    void calcScroll();
    /// Takes the rows and records of these ids out (nothing calls it).
    void removeBlock(const std::vector<int>& ids);
    /// The location answer: this list asks for none, so it does nothing.
    void onSuccess(std::string location) override;


    const std::vector<CheckBlockSprite*>& getBlockList() const { return blockList; }
    const QelVector<vantor::Node*>& getRows() const { return _rows; }
    const std::vector<json11::Json>& getFriendList() const { return friendList; }

protected:
    FriendRecommendScrollLayer() = default;

private:
    std::vector<CheckBlockSprite*> blockList;
    std::vector<json11::Json> friendList;
};
