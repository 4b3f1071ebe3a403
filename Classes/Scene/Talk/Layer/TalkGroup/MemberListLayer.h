// The member-list overlay of the open room, opened by a tap on the room's title. For now
// it holds the members it was given; its rows come with the group screens.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"
#include "json/json11.hpp"

class MemberListLayer : public CommonScrollLayer {
public:
    static MemberListLayer* create();
    bool init() override;
    /// The open room's members (a JSON array of user objects).
    void addFriend(const json11::Json& members);
    const json11::Json& getMembers() const { return _members; }
    /// Leaves the drawer's layer list and the page container.
    void close();

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

protected:
    MemberListLayer() = default;

private:
    json11::Json _members;
};
