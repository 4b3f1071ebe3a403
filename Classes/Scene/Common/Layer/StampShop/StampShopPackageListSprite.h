// One row of the stamp shop: a button on "init/StampShop/bk_shop_white160.png" with the
// package's preview, name and its prices in tickets and coins beside their icons. The row
// does not swallow its touches, so a drag that starts on it still scrolls the list.
//
// Main thread only.
#pragma once

#include <string>

#include "ui/Button.h"

namespace vantor {
class Label;
}

class StampShopPackageListSprite : public vantor::Button {
public:
    static StampShopPackageListSprite* create(int packageId, int ticketPrice, int coinPrice, const std::string& name,
                                              const std::string& comment, const std::string& ticketIconPath,
                                              const std::string& coinIconPath, const std::string& previewPath);

    void onEnter() override;
    virtual bool init(int packageId, int ticketPrice, int coinPrice, const std::string& name,
                      const std::string& comment, const std::string& ticketIconPath, const std::string& coinIconPath,
                      const std::string& previewPath);

    void createPackageSprite();
    void createPackageNameLabel();
    void createPackageCommentLabel() {}
    void createPackagePriceLabel();
    void createPackagePriceSprite();

    int getPackageId() const { return packageId; }

protected:
    StampShopPackageListSprite() = default;

private:
    int packageId = 0;
    int ticketPrice = 0;
    int coinPrice = 0;
    std::string name;
    std::string comment;
    std::string ticketIconPath;
    std::string coinIconPath;
    std::string previewPath;
    vantor::Label* nameLabel = nullptr;         // a child
    vantor::Label* ticketPriceLabel = nullptr;  // a child
    vantor::Label* coinPriceLabel = nullptr;    // a child
    bool built = false;
};
