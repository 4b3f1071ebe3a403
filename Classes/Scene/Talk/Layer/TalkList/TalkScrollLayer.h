// Page 2 of the talk drawer: the list of the player's rooms (node name
// "TalkScrollLayer"). For now an empty list; its rows and requests come with the room list.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"

class TalkScrollLayer : public CommonScrollLayer {
public:
    static TalkScrollLayer* create();
    bool init() override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

protected:
    TalkScrollLayer() = default;
};
