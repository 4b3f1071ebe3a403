// The members of the room open in the talk drawer (node name "MemberListLayer"), opened by
// the invisible button on the room's title: added to the drawer's pageContainer (z 2000,
// (720, 75), anchor (0, 1)) and to its scrollLayers, then filled by addFriend with a copy
// of the room's member list. A snapshot: members who join or leave later are not shown.
//
// Layout (layer space, 720 x 1100 once built): the panel (z 0; its box takes the touches
// that begin on it and swallows them, a touch above it reaches the drawer), the shadow
// (z 1), the green header (z 2) with the title "チャットメンバー(n)" (z 200) and the back
// button at (45, 1093) (z 25), the list (z 10) whose top lies 220 under the top of the
// screen. n counts every member object given, duplicates and the player included; each
// user id gets one row, and the rows are sorted by name in byte order.
//
// A row: thumbnail (60), name (130), the comment shortened to 18 characters and "…" when
// longer than 20, right-aligned at 700. Only its left 500 points take a tap, which hands
// the member's id to the drawer's userTapCallback and closes the list. Nothing is sent.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Scene/Talk/Layer/DrawerPanelLayer.h"
#include "json/json11.hpp"

namespace vantor {
class Label;
class MenuItem;
class Sprite;
}

class MemberListLayer : public DrawerPanelLayer {
public:
    /// One member: the texts as shown, the id the tap hands on.
    class BlockSprite : public vantor::Node {
    public:
        static constexpr int kCommentLimit = 20;
        static constexpr int kCommentShown = 18;
        static constexpr float kTapWidth = 500.f;

        VANTOR_CREATE_FUNC(BlockSprite)
        /// Builds the row for a member object ({"user_master_id", "user_name", "comment",
        /// "relations"}; a missing key reads as 0 or ""); onTap is the tap area's callback.
        void setFriend(json11::Json member, std::function<void(vantor::Ref*)> onTap);

        std::string user_name;
        std::string comment;
        int user_master_id = 0;
        std::string relations;

        vantor::MenuItem* getTapItem() const { return _tap_item; }
        vantor::Label* getNameLabel() const { return _name_label; }
        vantor::Label* getCommentLabel() const { return _comment_label; }

    protected:
        BlockSprite() = default;
        ~BlockSprite() override = default;

    private:
        vantor::MenuItem* _tap_item = nullptr;
        vantor::Label* _name_label = nullptr;
        vantor::Label* _comment_label = nullptr;
    };

    VANTOR_CREATE_FUNC(MemberListLayer)
    bool init() override;
    /// The title with the member count, the rows, then the drawer sizes the list.
    void addFriend(std::vector<json11::Json> members);
    /// Makes the rows still missing, sorts them by name bytes and stacks them from the top.
    void calcScroll();
    // --- State (tests) ---
    /// The rows in display order after the last layout.
    std::vector<BlockSprite*> getRows() const;

protected:
    MemberListLayer() = default;

private:
    void onRowTapped(BlockSprite* row);

    std::vector<BlockSprite*> _member_rows;  // made once per user id, in the order of making
    std::vector<json11::Json> _members;
};
