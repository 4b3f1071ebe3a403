// The group-making overlay of the talk drawer, opened by the write button over the talk
// list. For now it holds the friends it was given; its rows and request come with the
// group screens.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendUserRecord.h"

class MakeTalkGroupScroll : public CommonScrollLayer {
public:
    static MakeTalkGroupScroll* create();
    bool init() override;
    /// The friends to choose the members from (a copy of the friend page's friends).
    void setScroll(const QelVector<FriendUserRecord>& friends);
    const QelVector<FriendUserRecord>& getFriends() const { return _friends; }
    /// Leaves the drawer's layer list and the page container.
    void close();

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

protected:
    MakeTalkGroupScroll() = default;

private:
    QelVector<FriendUserRecord> _friends;
};
