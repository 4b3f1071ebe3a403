// The page of one gacha type ("free", "normal", "season" or "vip") on the choice page
// ChoiceGachaLayer (its parent, z 3), which opens one page at a time. A type is held when
// the gacha list has a "ticket" entry of it; a page that is not held shows nothing and
// its getMultipleNo gives "0". A held page shows (z, tag):
//   draw buttons (2, 108 + i), one per entry of the type when it has 1 to 3 entries, at
//       y 227 and x 360 / 240, 480 / 126, 360, 594; gray when the entry is not affordable
//       (coins: the parent's balance below "coin"; else "ticket_count" below "count"). A
//       tap (finger down) sounds; an affordable one then asks "confirm_gacha_message" on
//       the parent (PopupNoYes, z 8), whose Yes calls onGachaDraw(gacha id)
//   pickup cards GachaPickupClothesLayer (3), the shown one at (0, 0), the others at
//       (720, 0); with two or more, bobbing arrows (4) at (35, 600) and (685, 600) turn the
//       carousel in 0.5 s, and an open page turns it every 8 s (a tick right after an
//       arrow turn is skipped); every turn tells onPickupChanged the new costume number
//   the costume's name picture (5, 107) at (360, 760), left out when it does not load
//   the banner (6) at (360, 934)
// Server picture paths that are absolute or hold ".." are not loaded.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "Common/SwallowingLayer.h"
#include "Tools/QelVector.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"

class GachaPickupClothesLayer;

class GachaTabBase : public SwallowingLayer {
public:
    using DrawCallback = std::function<void(int gachaId)>;
    using PickupCallback = std::function<void(const std::string& multipleNo)>;

    static constexpr int kButtonTag = 108, kButtonZ = 2;
    static constexpr int kCardZ = 3, kArrowZ = 4;
    static constexpr int kNameTag = 107, kNameZ = 5;
    static constexpr int kBannerZ = 6;
    static constexpr int kConfirmZ = 8;
    /// Seconds of a carousel turn and between two automatic turns.
    static constexpr float kTurnSeconds = 0.5f;
    static constexpr float kAutoSeconds = 8.0f;

    static GachaTabBase* create(DrawCallback onGachaDraw, PickupCallback onPickupChanged, std::string gachaType,
                                json11::Json gachaList, json11::Json pickupClothesList, int sex);
    ~GachaTabBase() override;

    void onEnter() override;

    virtual std::string getTicket() { return ticket; }
    virtual void setTicket(std::string value) { ticket = std::move(value); }
    virtual bool getGachaOpenFlg() { return gachaOpenFlg; }
    virtual void setGachaOpenFlg(bool value) { gachaOpenFlg = value; }
    virtual bool init(DrawCallback onGachaDraw, PickupCallback onPickupChanged, std::string gachaType,
                      json11::Json gachaList, json11::Json pickupClothesList, int sex);

    void setupData();
    void setBanner();
    /// Rebuilds the draw buttons from the parent's balance (the choice page calls it when
    /// a new balance arrives).
    void setupGachaButton();
    void setupPickupClothes();
    void setClothesName();
    void open();
    void close();
    /// The shown card's costume number; "0" when the type is not held or has no card.
    std::string getMultipleNo();
    void pickupClothesMove(const std::string& direction);
    void pickupClothesMoveAuto(float dt);
    void changeAvatarClothes(int index);
    void changeClothesName(const std::string& multipleNo);
    void initEventListener();

    // --- State for tests ---
    const std::string& getGachaType() const { return gachaType; }
    const std::string& getSexFolder() const { return sexFolder; }
    const std::string& getBannerImagePath() const { return bannerImagePath; }
    const QelVector<GachaPickupClothesLayer*>& getPickupClothes() const { return pickupClothes; }
    int getPickupIndex() const { return pickupIndex; }
    bool getIsMoving() const { return isMoving; }
    bool getSkipAutoMove() const { return skipAutoMove; }
    vantor::Node* getLeftArrow() const { return leftArrow; }
    vantor::Node* getRightArrow() const { return rightArrow; }

protected:
    GachaTabBase() = default;

private:
    static void playButtonSound();
    void onTouchDrawButton(int gachaId, const std::string& key, bool affordable);

    DrawCallback onGachaDraw;
    PickupCallback onPickupChanged;
    std::string gachaType;
    json11::Json gachaList;
    json11::Json pickupClothesList;
    int sex = 0;
    std::string sexFolder;
    bool gachaOpenFlg = false;
    std::string ticket;
    std::string bannerImagePath;
    QelVector<GachaPickupClothesLayer*> pickupClothes;  // children
    int pickupIndex = 0;
    bool isMoving = false;
    bool skipAutoMove = false;
    vantor::Node* leftArrow = nullptr;   // a child, or null
    vantor::Node* rightArrow = nullptr;  // a child, or null
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
