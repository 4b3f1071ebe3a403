// The stamps of a package in rows of four, the first four on the top row, in a 720 x 699
// view at (0, 75) that opens on its top end. A stamp released at most 30 points from its
// touch-down grows to 0.7 over 0.2 s above a white veil (opacity 200, z 3, tag 3 in the
// container) and shrinks back after 3 s; tapping another (or the same) stamp first shrinks
// the enlarged one at once. Tags carry the state: a stamp at rest has tag 2 and z 2, the
// enlarged one tag 4 and z 4.
//
// Main thread only.
#pragma once

#include <vector>

#include "2d/Layer.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

class StampShopStampListScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr int kColumns = 4;
    static constexpr float kStampScale = 0.46f;
    static constexpr float kSelectedScale = 0.7f;
    static constexpr float kViewHeight = 699.f;
    static constexpr int kScrollViewTag = 0, kContainerTag = 1;
    static constexpr int kStampTag = 2, kVeilTag = 3, kSelectedTag = 4;
    static constexpr float kTapDistance = 30.f;

    static StampShopStampListScrollLayer* create(const json11::Json& reply);

    void onEnter() override;
    virtual bool init(const json11::Json& reply);
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void createScrollView();
    vantor::Node* createList();
    void selectStamp(vantor::Node* stamp);
    void createWhiteShadow();
    void removeWhiteShadow();

    const std::vector<vantor::Node*>& getStamps() const { return stamps; }
    int getTopRow() const { return topRow; }

protected:
    StampShopStampListScrollLayer() = default;

private:
    json11::Json data;
    std::vector<vantor::Node*> stamps;  // held by the container
    int topRow = 0;
};
