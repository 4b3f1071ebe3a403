// The detail and purchase of one stamp package, opened over the stamp shop (z 100) by a
// tapped stamp in a chat room. For now the stand-in page with the package's number in its
// title and a return button that removes it; the detail and the purchase come with the shop.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class StampShopPackageDetailLayer : public vantor::Layer {
public:
    /// A new autoreleased screen for package packageId; null when init fails.
    static StampShopPackageDetailLayer* create(int packageId);
    virtual bool init(int packageId);
    void onEnter() override;
    int getPackageId() const { return _package_id; }

protected:
    StampShopPackageDetailLayer() = default;

private:
    int _package_id = 0;
};
