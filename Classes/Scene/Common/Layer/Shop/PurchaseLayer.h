// The coin store: the full-screen layer in which the player buys coins through the store
// billing. Its openers (the gacha, the stamp package detail, the town scenes' and the
// dress-up screen's coin widgets) add it to themselves; onFinish(true) follows every
// completed purchase once the server has answered the stage update (the opener then
// refreshes its balance), onFinish(false) the OK of the "purchase cancelled" popup.
// Leaving the store (header return, or a tap outside the age question) calls nothing.
//
// Children by tag (the z-order equals the tag):
//   0 shade              1 product list (scroll view)   2 stage panel
//   3 OK popups: coins cannot be bought, over the limit, purchase cancelled
//   4 stage progress     5 stage-up      6 stage reward      7 last-month bonus
//   8 age question       9 header bar    10 tap blocker while a purchase runs
//   11 "<name>を購入しました。"           the debug popup at z 100, untagged
//
// Requests (HttpConnectNew, the store as owner, resent on failure), after the age
// bracket is chosen and again after each completed purchase:
//   "user/pay_check.php" -> "user/get_shop_item_list.php" (the bracket's flag)
//   -> "stage/get_last_month_bonus_data.php"; and after a purchase's OK
//   "stage/update_user_stage_data.php", whose reply plays the stage popups
//   progress (4) -> stage-up (5) -> reward (6), each gated by its own flag.
//
// The billing results come on the store's Java thread. They are handed to the main
// thread (MainThreadReceiver), and there a result is taken only while a purchase is
// pending and, for a success, only for the product being bought; anything else is
// logged and dropped. The store withdraws as the billing delegate when it leaves the
// scene and when it is destroyed, so a late result never reaches it. Coins themselves
// are never granted here: the server credits them from the store's verified receipt.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "platform/InAppBillingDelegate.h"
#include "platform/MainThreadReceiver.h"
#include "ui/ScrollView.h"

namespace vantor {
class Sprite;
}

class PurchaseLayer : public vantor::Layer, public vantor::ScrollViewDelegate, public InAppBillingDelegate {
public:
    using FinishCallback = std::function<void(bool)>;

    enum Tag : int {
        kBackTag = 0,
        kShopItemListTag = 1,
        kStageTag = 2,
        kPopupOkTag = 3,
        kStageProgressTag = 4,
        kStageUpTag = 5,
        kStageRewardTag = 6,
        kLastMonthBonusTag = 7,
        kAgeConfirmTag = 8,
        kHeaderTag = 9,
        kModalTag = 10,
        kPurchasedPopupTag = 11,
    };
    static constexpr int kDebugPopupZ = 100;
    /// The product list's view height and its place on the store.
    static constexpr float kListViewHeight = 793.f;
    static constexpr float kListY = 379.f;

    /// Null when init fails.
    static PurchaseLayer* create(FinishCallback onFinish);
    ~PurchaseLayer() override;

    virtual bool init(FinishCallback onFinish);
    /// Billing results, from the store's thread.
    void onSuccess(std::string itemId) override;
    void onCancel() override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void onEnter() override;
    void onExit() override;
    virtual bool onTouchBegan(vantor::Touch* touch, vantor::Event* event);
    virtual void onTouchMoved(vantor::Touch* touch, vantor::Event* event);
    virtual void onTouchEnded(vantor::Touch* touch, vantor::Event* event);
    virtual void onTouchCancelled(vantor::Touch* touch, vantor::Event* event);

    /// The list flow: pay check, product list, last month's bonus.
    void startListDisplayFlow();
    void payCheckRequest();
    void payCheckCallback(const std::string& text);
    void getShopItemListRequest();
    void getShopItemListCallback(const std::string& text);
    void getLastMonthBonusDataRequest();
    void getLastMonthBonusDataCallback(const std::string& text);
    void updateUserStageDataRequest();
    void updateUserStageDataCallback(const std::string& text);

    /// A product row's buy: blocks the taps and starts the store purchase.
    void purchaseByItemInfo(const std::string& name, const std::string& price, const std::string& productId, int userId);
    void onSuccessAfterFunction(float dt);
    void onCancelAfterFunction(float dt);

    void createModalLayer();
    void removeModalLayer();
    void createBack();

    void createLastMonthBonusPopupLayer(const json11::Json& data);
    void createStageProgressPopupLayer(const json11::Json& reply);
    void createStageUpPopupLayer(const json11::Json& reply);
    void createStageRewardPopupLayer(const json11::Json& reply);

    // The list and the stage panel.
    void createStage(const json11::Json& stageData);
    vantor::Node* createGauge(float percentage);
    vantor::Sprite* createThreeLabelsCointainSprite(const std::string& first, const std::string& second,
                                                    const std::string& third);
    vantor::Sprite* createBonusNumberSprite(int percentage);
    void createShopItemList(const json11::Json& list);
    vantor::Node* createShopItem(const json11::Json& item);
    vantor::ScrollView* createVerticalScrollView(vantor::Node* container, float contentHeight, float viewHeight);

    /// The opener's callback (its tests run it as the store would).
    const FinishCallback& getOnFinish() const { return _on_finish; }
    int getAgeBracket() const { return _age_type; }
    void setAgeBracket(int bracket) { _age_type = bracket; }
    bool isPurchasePending() const { return _purchase_pending; }
    /// True from a row's buy until the purchase is finished and shown (the stage update
    /// answered, or the cancel noted), in any store. Whatever could take a store away while
    /// this holds (the footer's buttons) waits, so a result is never dropped half-way.
    static bool isAnyPurchaseInFlight() { return s_in_flight > 0; }
    const std::string& getItemName() const { return _item_name; }
    int getPrice() const { return _price; }
    const std::string& getProductId() const { return _product_id; }

protected:
    PurchaseLayer();

private:
    void initEventListener();
    /// The main-thread halves of the billing results.
    void successArrived(const std::string& itemId);
    void cancelArrived();
    /// A row's price button released at end after starting at began.
    void onPriceButtonReleased(const vantor::Vec2& began, const vantor::Vec2& end, const std::function<void()>& buy);
    std::string bodyWithUserId() const;

    FinishCallback _on_finish;
    int _age_type = 0;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    std::string _item_name;
    int _price = 0;
    std::string _product_id;
    bool _purchase_pending = false;
    /// This store counts in s_in_flight (its tap blocker is up).
    bool _in_flight = false;
    static int s_in_flight;
    MainThreadReceiver<PurchaseLayer> _main_thread;
};
