// The channel list of the town (added by the town menu to the town scene, z 3, tag 11).
// For now a full-screen overlay that swallows every touch, with a return button that
// always closes it; the channel groups and the channel change come with the chat hub.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class ChannelListLayer : public vantor::Layer {
public:
    static ChannelListLayer* create();
    bool init() override;
    void onEnter() override;

protected:
    ChannelListLayer() = default;
};
