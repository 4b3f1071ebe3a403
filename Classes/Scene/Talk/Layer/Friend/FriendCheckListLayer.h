// What the three friend check-lists of the chat drawer share (AddFriendLayer,
// RequestingFriendLayer, DeleteFriendLayer): a 720 x 1100 white panel over the friend page
// with the green header (the screen's title, the close button at (637, 1093)), one check
// row per user id (the first record wins) in name byte order, and the action bar named
// "<node name>_node" that the screen adds beside itself to the drawer's page layer (z 5000).
//
// Opened by its opener in this order: create(); the drawer's page layer takes it (z 2000)
// at (0, 75) with anchor (0, 1); it goes on the drawer's scrollLayers; addFriend(users)
// builds the bar and the rows; TalkScene::setChatVisible(false, 0, true).
//
// A tap on a row's name area calls the drawer's user-tap callback with its id (a drag over
// it scrolls); a tap on its tick area flips the tick. The ticked ids are read in display
// order. Popups go on the drawer's parent (z 21). A send while the room socket is not
// authenticated would be dropped: then the socket error text shows instead, and the screen
// and the friend page stay as they were, so the player can try again. Closing takes the
// screen off the drawer's stack, removes the bar and the screen. The panel takes every
// touch that begins on it and none outside it. The screen does not listen to the sockets.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Scene/Talk/Layer/DrawerPanelLayer.h"
#include "Scene/Talk/Layer/Friend/FriendCheckRow.h"
#include "json/json11.hpp"

namespace vantor {
class Label;
class MenuItem;
class Sprite;
}
class TalkScene;

class FriendCheckListLayer : public DrawerPanelLayer {
public:
    static constexpr int kScreenZ = 2000;
    static constexpr int kBarZ = 5000;
    static constexpr int kPopupZ = 21;

    /// One user of a check-list: thumbnail and name (the name area taps), the tick at the
    /// right (its area toggles it). Only the name is shown.
    class CheckRow : public FriendCheckRow {
    public:
        /// Builds the row for one record; onTap is the name area's callback; screen gives
        /// the scroll view the name area yields to.
        void setFriend(const json11::Json& user, const std::function<void(vantor::Ref*)>& onTap,
                       FriendCheckListLayer* screen);
        /// Flips the tick and its picture.
        void checkToggle();

        vantor::MenuItem* getNameArea() const { return _name_area; }
        vantor::MenuItem* getTickArea() const { return _tick_area; }

    protected:
        CheckRow() = default;

    private:
        vantor::MenuItem* _name_area = nullptr;
        vantor::MenuItem* _tick_area = nullptr;
    };

    /// Keeps users (user records), builds the action bar, lays the rows out and has the
    /// drawer size every open list (laying the rows out again when that changed this
    /// list's view height). Called once, by the opener.
    void addFriend(const std::vector<json11::Json>& users);
    /// Makes the missing rows and lays all rows out from the top.
    void calcScroll();
    /// The ids of the ticked rows, in display order.
    std::vector<int> checkedIds() const;

    const std::vector<CheckRow*>& getBlockList() const { return blockList; }
    const QelVector<vantor::Node*>& getRows() const { return _rows; }
    const std::vector<json11::Json>& getFriendList() const { return friendList; }
    /// The bar's buttons, left to right (empty before addFriend).
    const std::vector<vantor::MenuItem*>& getBarButtons() const { return _bar_buttons; }

protected:
    FriendCheckListLayer() = default;

    /// The creation step: the panel with its header (title and close button).
    bool initCheckList(const std::string& nodeName, const std::string& title);
    /// A new, empty row of the screen's own row class.
    virtual CheckRow* makeRow() = 0;
    /// The bar's buttons: picture and x (at y 142) with what a tap does.
    struct BarButton {
        const char* picture;
        float x;
        std::function<void()> onTap;
    };
    virtual std::vector<BarButton> barButtons() = 0;

    /// An OK popup with text on the drawer's parent (z 21).
    void showMessage(const std::string& text) const;
    static void showMessageOn(TalkScene* talk, const std::string& text);
    /// Closing, then (unless text is empty) the done popup on the drawer's parent.
    void closeAndShow(const std::string& text);
    /// A yes/no popup with text on the drawer's parent (z 21); Yes runs onYes while the
    /// screen still lives, No does nothing.
    void confirm(const std::string& text, const std::function<void()>& onYes);
    /// Emits event with payload on the room socket. When the room socket is not in, the
    /// socket error text shows and false comes back: the caller then changes nothing.
    bool send(const std::string& event, const json11::Json& payload) const;
    /// The friend page takes these users off ("FriendScrollLayer" on the drawer).
    void removeFromFriendPage(const std::vector<int>& ids) const;
    /// Unfollows the checked users ("follow_remove"), takes them off the friend page and
    /// closes with doneText; first asks confirmText when it is not empty. With no row
    /// checked, nothingText shows instead.
    void unfollowChecked(const std::string& nothingText, const std::string& confirmText, const std::string& doneText);
    /// Takes the rows and records of these ids out (nothing calls it).
    void removeRows(const std::vector<int>& ids);

    std::vector<CheckRow*> blockList;
    std::vector<json11::Json> friendList;

private:
    std::vector<vantor::MenuItem*> _bar_buttons;
};
