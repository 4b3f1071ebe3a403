// The stamp shop's scroll list: one StampShopPackageListSprite per package of the list
// reply, the first package the lowest row, in a 720 x 1147 view at (0, 75) that opens on its
// top end (content n x h + 91, h the first row's height, 0 without rows). A row released at
// most 30 points from where it went down opens the package's detail on the shop (the list's
// parent) at z 100; a longer drag only scrolls.
//
// Main thread only.
#pragma once

#include <vector>

#include "2d/Layer.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

class StampShopListScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr int kScrollViewZ = 0, kScrollViewTag = 0;
    static constexpr int kContainerTag = 1;
    static constexpr float kViewHeight = 1147.f;
    /// A row release this far or farther from its touch-down is a scroll.
    static constexpr float kTapDistance = 30.f;

    /// A new autoreleased list of the package list reply; null when init fails.
    static StampShopListScrollLayer* create(const json11::Json& reply);

    void onEnter() override;
    virtual bool init(const json11::Json& reply);
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void createScrollView();
    vantor::Node* createList();
    const std::vector<vantor::Node*>& getRows() const { return rows; }

protected:
    StampShopListScrollLayer() = default;

private:
    json11::Json data;
    std::vector<vantor::Node*> rows;  // held by the container
};
