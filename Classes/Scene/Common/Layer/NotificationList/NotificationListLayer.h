// The notification list ("通知": comment and like notices), opened by the footer as its
// content at z 4, tag 4. For now the stand-in page: title and a return button that removes
// the screen from its parent; the list and its settings come with the bulletin threads.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class NotificationListLayer : public vantor::Layer {
public:
    /// A new autoreleased screen; null when init fails.
    static NotificationListLayer* create();

    bool init() override;
    void onEnter() override;

protected:
    NotificationListLayer() = default;
};
