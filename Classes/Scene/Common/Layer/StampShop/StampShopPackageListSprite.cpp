/*
 * Builds the picture and texts of a shop row in two steps: init loads the button's background and
 * stores the package's values, and the first onEnter turns them into child nodes. Positions are in
 * the row's own coordinates and mostly measured down from its top edge, so they follow the height
 * of the background. The price labels have to exist before the price icons, which are lined up
 * with the ticket label.
 */
#include "Scene/Common/Layer/StampShop/StampShopPackageListSprite.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"

namespace {

// The anchor is the top-left corner, so a label's position fixes its left and top edges, and
// longer text grows to the right.
vantor::Label* rowLabel(const std::string& text, float size) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setTextColor(vantor::Color4B(0, 0, 0, 255));
    label->setAnchorPoint(vantor::Vec2(0.f, 1.f));
    return label;
}

}  // namespace

StampShopPackageListSprite* StampShopPackageListSprite::create(int packageId, int ticketPrice, int coinPrice,
                                                               const std::string& name, const std::string& comment,
                                                               const std::string& ticketIconPath,
                                                               const std::string& coinIconPath,
                                                               const std::string& previewPath) {
    auto* row = new StampShopPackageListSprite();
    return vantor::autoreleaseIfInit(row, row->init(packageId, ticketPrice, coinPrice, name, comment, ticketIconPath, coinIconPath, previewPath));
}

bool StampShopPackageListSprite::init(int id, int ticket, int coin, const std::string& packageName,
                                      const std::string& packageComment, const std::string& ticketIcon,
                                      const std::string& coinIcon, const std::string& preview) {
    if (!Button::initWithFiles("init/StampShop/bk_shop_white160.png", "", "", TextureResType::LOCAL)) return false;
    QelConsoleUtil::Log("StampShopPackageListSprite::init()");
    setZoomScale(0);
    setSwallowTouches(false);
    packageId = id;
    ticketPrice = ticket;
    coinPrice = coin;
    name = packageName;
    comment = packageComment;
    ticketIconPath = ticketIcon;
    coinIconPath = coinIcon;
    previewPath = preview;
    return true;
}

void StampShopPackageListSprite::onEnter() {
    Button::onEnter();
    // A node can enter the scene more than once; without this flag a second entry would add the
    // same children again.
    if (built) return;
    built = true;
    createPackageSprite();
    createPackageNameLabel();
    createPackagePriceLabel();
    createPackagePriceSprite();
}

void StampShopPackageListSprite::createPackageSprite() {
    vantor::Sprite* preview = popup_parts::serverPicture(previewPath);
    // A row whose preview cannot be had simply stays without it; the texts have fixed x positions
    // and do not move.
    if (preview == nullptr) return;
    const float h = getContentSize().height;
    preview->setScale(0.48f);
    // The centre lies half the scaled width from the left, which puts the preview's left edge at x
    // 0: a picture 300 wide shows 144 wide, centred at 72.
    preview->setPosition(preview->getContentSize().width * 0.48f / 2, h / 2);
    addChild(preview, 1, 1);
}

void StampShopPackageListSprite::createPackageNameLabel() {
    nameLabel = rowLabel(name, 33);
    nameLabel->setPosition(158.f, getContentSize().height - 40.f);
    addChild(nameLabel, 2, 2);
}

void StampShopPackageListSprite::createPackagePriceLabel() {
    const float h = getContentSize().height;
    ticketPriceLabel = rowLabel("×" + toString(ticketPrice), 30);
    ticketPriceLabel->setPosition(210.f, h - 80.f);
    addChild(ticketPriceLabel, 3, 3);
    coinPriceLabel = rowLabel("×" + toString(coinPrice), 30);
    coinPriceLabel->setPosition(385.f, h - 84.f);
    addChild(coinPriceLabel, 5, 5);
}

void StampShopPackageListSprite::createPackagePriceSprite() {
    // Both icons are placed from the ticket label's top edge, though the coin label sits 4 lower.
    // In a row 160 high the ticket label's top is at 80, which centres the ticket icon at 62 and
    // the coin icon at 60.
    const float y = ticketPriceLabel != nullptr ? ticketPriceLabel->getPositionY() : getContentSize().height - 80.f;
    if (vantor::Sprite* ticket = popup_parts::serverPicture(ticketIconPath)) {
        ticket->setScale(0.35f);
        ticket->setPosition(180.f, y - 18.f);
        addChild(ticket, 4, 4);
    }
    if (vantor::Sprite* coin = popup_parts::serverPicture(coinIconPath)) {
        coin->setScale(0.35f);
        coin->setPosition(364.f, y - 20.f);
        addChild(coin, 6, 6);
    }
}
