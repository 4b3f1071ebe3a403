// The wood header of a full screen whose return button takes the screen away: the shop,
// present and item screens open over the town and close the same way.
#pragma once

#include <string>

#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"

/// Adds to screen, at z with tag, the wood header titled title whose return button
/// removes screen from its parent. Returns the header.
inline HeaderLayer* addClosingHeader(vantor::Node* screen, const std::string& title, int z, int tag) {
    HeaderData* data = HeaderData::create();
    data->setTitle(title);
    data->setOnTouchReturnButton([screen] { screen->removeFromParent(); });
    HeaderLayer* header = HeaderLayer::create(data, HeaderLayer::WOOD);
    screen->addChild(header, z, tag);
    return header;
}
