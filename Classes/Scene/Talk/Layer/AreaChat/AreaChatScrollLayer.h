// Page 3 of the talk drawer: the area chat of the town channel (node name
// "AreaChatScrollLayer"). For now an empty list; its rows come with the area chat.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"
#include "json/json11.hpp"

class AreaChatScrollLayer : public CommonScrollLayer {
public:
    static AreaChatScrollLayer* create();
    bool init() override;
    /// Empties the list (a channel change).
    void resetChat();
    /// A page of area messages from the drawer; kept for the area chat's rows, which
    /// come with the area chat.
    void setScroll(const json11::Json& messages);

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

protected:
    AreaChatScrollLayer() = default;
};
