// The shared body of the two friend check-lists over the talk drawer, the group invitation
// (InviteTalkGroupLayer) and the group making (MakeTalkGroupScroll): a 720 x 1100 panel
// (its box takes every touch that begins on it, none outside) under the green header with
// the screen's title, the return button (45, 1093) and the "OK(n)" button (690, 1093; white
// at 0, yellow otherwise), and one row per friend sorted by name bytes, each with a check
// box that a tap on the row flips. The list's top edge lies 220 under the panel's top.
//
// A screen gives its title and what its OK button sends; closing takes it off the drawer's
// scrollLayers, removes its named strip from the page container, then the screen itself.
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
class MenuItemLabel;
class Sprite;
}

class FriendCheckScrollLayer : public DrawerPanelLayer {
public:
    /// One friend: check box (45), thumbnail (130), name (200); the whole row taps.
    class Row : public FriendCheckRow {
    public:
        /// Builds the row for a friend record ({"user_master_id", "user_name", "comment",
        /// "relations"}; a missing key reads as 0 or ""); onTap is the row's callback.
        void setFriend(const json11::Json& user, const std::function<void(vantor::Ref*)>& onTap);
        /// Flips the check: +1 when the row became checked, -1 when it became unchecked.
        int checkToggle();

        vantor::MenuItem* getTapItem() const { return _tap_item; }

    protected:
        Row() = default;

    private:
        vantor::MenuItem* _tap_item = nullptr;
    };

    /// Sorts the rows by name bytes and stacks them from the top of the list.
    void calcScroll();
    /// Takes the first row of that id out, then lays the list out again.
    void removeFriend(int userMasterId);
    // --- State (tests) ---
    int getCheckedCount() const { return _checked_count; }
    vantor::MenuItemLabel* getOkButton() const { return _ok_button; }
    /// The rows in display order after the last layout.
    std::vector<Row*> getRows() const;

protected:
    FriendCheckScrollLayer() = default;

    /// The screen's frame: the panel with its header (title and return button).
    bool initScreen(const std::string& name, const std::string& title);
    /// The "OK(0)" button, whose tap runs onOk.
    void makeOkButton(const std::function<void()>& onOk);
    /// One row per friend (made by newRow), laid out; the drawer then sizes the list.
    void addRows(const std::vector<json11::Json>& friends);
    /// The screen's own row class.
    virtual Row* newRow() = 0;
    /// The checked rows, in list order.
    std::vector<Row*> checkedRows() const;

private:
    void onRowTapped(Row* row);

    vantor::MenuItemLabel* _ok_button = nullptr;
    int _checked_count = 0;
};
