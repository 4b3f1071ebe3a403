// The dissolve-friends overlay over the friend page. An empty list until the friend
// screens come.
//
// Main thread only.
#pragma once

#include "Common/CommonScrollLayer.h"

class DeleteFriendLayer : public CommonScrollLayer {
public:
    static DeleteFriendLayer* create();
    bool init() override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

protected:
    DeleteFriendLayer() = default;
};
