// The gacha as a whole (node name "GachaBackLayer"), opened by the footer as its content
// at z 3, tag 3. It draws nothing but the side bars of screens wider than the design area,
// swallows every touch that no page takes, keeps the gacha data and shows one page at a
// time as its child, in a fixed cycle driven by moveNext:
//   (none) -> choice page ChoiceGachaLayer -> draw animation GachaAnimationLayer
//          -> results GachaResultLayer -> choice page again ...
//
// Children (tag / z):
//   101 / 101  the current page        102 / 101  the outgoing page, for the 0.15 s of a switch
//   103 / 203  an error popup          104 / 204  the coin store (PurchaseLayer)
//
// Requests (both resent until they succeed, withdrawn in onExit):
//   "gacha/get_gacha_list.php"  body "user_master_id=<id>", on entry and on the result
//                               page's OK; the reply shows the choice page
//   "gacha/gacha.php"           body "user_master_id=<id>&gacha_id=<n>", once per confirmed
//                               draw; a spending request, so it carries a request token that
//                               its resends keep and the server charges it once
//
// Hooks given by the opener (the footer's in brackets):
//   resultHook      passed on to the result page (open the dress-up screen)
//   onCoinChanged   after a successful draw and after a completed coin purchase (the
//                   hosting scene's coin refresh)
//   onDrawStart     when it leaves the choice page for the animation (hide the footer bar)
//   onBackToChoice  when it leaves the results for the choice page (show the bar)
//   hostNode        not owned; handed to every choice page, which adds its web pages to it
//
// Corners a page may rely on:
//   - a list reply shows a page only when none is shown yet or the results are shown; any
//     other time (two quick OKs on the results) it only refreshes the data;
//   - a moveNext asked for while a switch runs is kept (one) and done when that switch
//     ends, so a page that moves on early never strands the player.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"

class GachaBackLayer : public vantor::Layer {
public:
    using Hook = std::function<void()>;

    static constexpr int kPageTag = 101;
    static constexpr int kOutgoingPageTag = 102;
    static constexpr int kPageZ = 101;
    static constexpr int kPopupTag = 103;
    static constexpr int kPopupZ = 203;
    static constexpr int kPurchaseTag = 104;
    static constexpr int kPurchaseZ = 204;
    /// Seconds of a page switch.
    static constexpr float kSwitchSeconds = 0.15f;

    /// A new autoreleased gacha; null when init fails.
    static GachaBackLayer* create(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                                  vantor::Node* hostNode);
    ~GachaBackLayer() override;

    void onEnter() override;
    void onExit() override;
    /// Claims every touch (nothing under the gacha receives touches).
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    virtual int getSex() { return sex; }
    virtual void setSex(int value) { sex = value; }
    virtual std::string getGachaType() { return gachaType; }
    virtual void setGachaType(std::string value) { gachaType = std::move(value); }
    virtual bool getVipGachaFlg() { return vipGachaFlg; }
    virtual void setVipGachaFlg(bool value) { vipGachaFlg = value; }
    virtual std::string getVipGachaErrorMessage() { return vipGachaErrorMessage; }
    virtual void setVipGachaErrorMessage(std::string value) { vipGachaErrorMessage = std::move(value); }
    virtual std::string getCoin() { return coin; }
    virtual void setCoin(std::string value) { coin = std::move(value); }
    virtual json11::Json getGachaList() { return gachaList; }
    virtual void setGachaList(json11::Json value) { gachaList = std::move(value); }
    virtual json11::Json getPickupClothesList() { return pickupClothesList; }
    virtual void setPickupClothesList(json11::Json value) { pickupClothesList = std::move(value); }
    virtual json11::Json getResultList() { return resultList; }
    virtual void setResultList(json11::Json value) { resultList = std::move(value); }
    virtual json11::Json getGachaAnimationData() { return gachaAnimationData; }
    virtual void setGachaAnimationData(json11::Json value) { gachaAnimationData = std::move(value); }
    virtual bool init(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                      vantor::Node* hostNode);

    void initEventListener();
    void getGachaListRequest();
    void getGachaListCallback(const std::string& text);
    /// Sends the draw of one offer (once per confirmed tap).
    void gachaRequest(int gachaId);
    void gachaCallback(const std::string& text);
    /// Opens the coin store (z 204, tag 104).
    void createPurchaseLayer();
    void onFinishPurchase(bool completed);
    /// Switches to the next page of the cycle (kept for later while a switch runs).
    void moveNext();
    /// "" before the first page, then "choice_layer", "animation_layer" or "result_layer".
    std::string getLayerName() { return layerName; }

    // --- State for the footer and tests ---
    const Hook& getResultHook() const { return resultHook; }
    const Hook& getOnCoinChanged() const { return onCoinChanged; }
    const Hook& getOnDrawStart() const { return onDrawStart; }
    const Hook& getOnBackToChoice() const { return onBackToChoice; }
    vantor::Node* getHostNode() const { return hostNode.get(); }
    bool getIsMoving() const { return isMoving; }
    bool hasPendingMove() const { return pendingMove; }
    /// The token of the last draw sent ("" before the first).
    const std::string& getLastRequestToken() const { return lastRequestToken; }

protected:
    GachaBackLayer() = default;

private:
    static void runHook(const Hook& hook) {
        if (hook) hook();
    }
    void endMove();

    int sex = 0;
    std::string gachaType;
    bool vipGachaFlg = false;
    std::string vipGachaErrorMessage;
    std::string coin;
    json11::Json gachaList;
    json11::Json pickupClothesList;
    json11::Json resultList;
    json11::Json gachaAnimationData;
    std::string layerName;
    bool isMoving = false;
    bool pendingMove = false;
    Hook resultHook;
    Hook onCoinChanged;
    Hook onDrawStart;
    Hook onBackToChoice;
    vantor::WeakRef<vantor::Node> hostNode;  // not owned
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
    std::string lastRequestToken;
};
