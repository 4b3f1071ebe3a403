// The detail of one stamp package, opened on a stamp shop at z 100 by package id: its
// picture, name and description, the player's tickets and coins, the two purchase buttons
// (tickets, tag 1; coins, tag 2; plain pictures when the package is owned) and the grid of
// its stamps (StampShopStampListScrollLayer, z 2, tag 3). On entry it asks
// "stamp_shop/get_stamp_list.php" (body "user_master_id=<id>&id=<package>", resent until it
// succeeds). A purchase button released at most 30 points from its touch-down asks for a
// confirmation (z 9, tag 0); Yes sends the purchase, a spending request whose request token
// its resends keep, so a lost reply never buys twice. The server decides; a refusal keeps
// the buttons enabled, a success disables them once its popup is closed. The coin badge
// opens the coin store (z 12, tag 12) as soon as the finger goes down.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

class StampShopPackageDetailLayer : public vantor::Layer {
public:
    static constexpr int kTicketButtonTag = 1, kCoinButtonTag = 2, kButtonZ = 1;
    static constexpr int kGridZ = 2, kGridTag = 3;
    static constexpr int kPictureZ = 3, kPictureTag = 4;
    static constexpr int kTextZ = 4, kTextTag = 5;
    static constexpr int kPopupZ = 9, kPopupTag = 0;
    static constexpr int kHeaderZ = 11, kHeaderTag = 11;
    static constexpr int kPurchaseZ = 12, kPurchaseTag = 12;
    static constexpr float kTapDistance = 30.f;
    static constexpr float kCommentWidth = 450.f;

    static StampShopPackageDetailLayer* create(int packageId);
    ~StampShopPackageDetailLayer() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(int packageId);

    void initEventListener();
    void createBackguround();
    void getStampListRequest();
    void getStampListCallback(const std::string& text);
    void purchaseStamp();
    void purchaseStampByCoin();
    void purchaseStampCallback(const std::string& text);
    void createPackageSprite();
    void createPackageNameLabel();
    void createPackageCommentLabel();
    void createPurchaseButton();
    void onFinishPurchase(bool completed);
    // Built but not part of the screen the reply shows.
    void createPackagePriceLabel();
    void createPackagePriceSprite();
    void createUserTicketLabel();

    int getPackageId() const { return packageId; }
    bool isOwned() const { return owned; }
    /// The token of the last purchase sent ("" before the first).
    const std::string& getLastRequestToken() const { return lastRequestToken; }

protected:
    StampShopPackageDetailLayer() = default;

private:
    void createBadges();
    void sendPurchase(const char* path);

    int packageId = 0;
    bool dragged = false;
    std::string name;
    std::string comment;
    int ticketPrice = 0;
    int coinPrice = 0;
    std::string previewPath;
    std::string ticketIconPath;
    std::string ticketCount;
    std::string userCoin;
    bool owned = false;
    std::string coinButtonPath;
    std::string ticketButtonPath;
    std::string lastRequestToken;
    vantor::Node* packageSprite = nullptr;  // children, when built
    vantor::Node* nameLabel = nullptr;
    vantor::Node* commentLabel = nullptr;
    vantor::Node* priceLabel = nullptr;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
