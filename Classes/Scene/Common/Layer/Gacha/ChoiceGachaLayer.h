// The gacha's choice page: the current page of GachaBackLayer (its parent, tag 101) while
// the player picks a draw. It reads the gacha data from its parent on entering and shows:
//   header "ガチャ" (wood design 3, z 9, tag 107): return closes the whole gacha; the
//       costume-list button opens "出現衣装一覧" on hostNode at z 1000001
//   four tabs "free", "normal", "season", "vip" at (90 + 180 i, 1122), z 4: a coloured
//       button (shown for the open tab, no callback) over a gray one (the others); each
//       tab has its page GachaTabBase (z 3) with banner, draw buttons and pickup carousel
//   background of the open tab (z 0, tag 101), banner frame (z 1), pedestal (z 2)
//   ticket plate (z 4, tag 110; centred on "free") and coin plate (z 4, tag 109; hidden on
//       "free"), a button that asks the gacha to open the coin store
//   the avatar (Mesh2DAppModel, z 6) of the player's sex in the open tab's pickup costume,
//       on the pedestal, waving "bye" at ticks 5 and 6 of every ten seconds
//   the closed-gacha panel (z 7, tag 111) when the open tab's gacha is not held
//   popups at z 8: the vip refusal (PopupBranchLayer, its help image opens "ヘルプ"), the
//       draw confirmation that the tab pages add
// Buttons act when the finger goes down. The page's own listener claims touches without
// swallowing them.
//
// Requests: only the balance, "user/get_coin_data.php?" with "&user_master_id=<id>", when
// the gacha says a purchase ended (setCoinTicketUpdate); its reply rebuilds both plates and
// every tab page's draw buttons. Withdrawn in onExit.
//
// The avatar: each costume change composes the look into the cache of user 0; only the
// newest composition adds a model, and none once the page has gone.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "math/Math.h"
#include "mesh2d_app/AvatarPreviewGuard.h"

class AvatarData;
class GachaTabBase;
class Mesh2DAppModel;

namespace vantor {
class Button;
}

class ChoiceGachaLayer : public vantor::Layer {
public:
    using DrawCallback = std::function<void(int gachaId)>;
    using TabCallback = std::function<void(const std::string& tabName)>;
    using CoinCallback = std::function<void()>;

    /// One tab: its name, its page and its two buttons (children of the page, not owned).
    struct GachaTabs {
        std::string name;
        GachaTabBase* tab = nullptr;
        vantor::Button* button = nullptr;
        vantor::Button* grayButton = nullptr;
    };

    static constexpr int kBackGroundTag = 101, kBackGroundZ = 0;
    static constexpr int kHeaderTag = 107, kHeaderZ = 9;
    static constexpr int kAvatarDataTag = 108;
    static constexpr int kCoinPlateTag = 109, kTicketPlateTag = 110, kPlateZ = 4;
    static constexpr int kClosedPanelTag = 111, kClosedPanelZ = 7;
    static constexpr int kTabPageZ = 3, kTabButtonZ = 4, kModelZ = 6, kPopupZ = 8;
    static constexpr int kWebPageZ = 1000001;
    static constexpr const char* kClosedText = "このガチャは現在開催しておりません";

    /// The tab names in their order along the bar.
    static const char* const kTabNames[4];

    static ChoiceGachaLayer* create(DrawCallback onGachaDraw, TabCallback onTabChanged, CoinCallback onCoinButton,
                                    std::string initialTab, std::string coin, vantor::Node* hostNode);
    ~ChoiceGachaLayer() override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    virtual json11::Json getGachaList() { return gachaList; }
    virtual void setGachaList(json11::Json value) { gachaList = std::move(value); }
    virtual json11::Json getPickupClothesList() { return pickupClothesList; }
    virtual void setPickupClothesList(json11::Json value) { pickupClothesList = std::move(value); }
    virtual std::string getTicket() { return ticket; }
    virtual void setTicket(std::string value) { ticket = std::move(value); }
    virtual std::string getCoin() { return coin; }
    virtual void setCoin(std::string value) { coin = std::move(value); }
    virtual bool init(DrawCallback onGachaDraw, TabCallback onTabChanged, CoinCallback onCoinButton,
                      std::string initialTab, std::string coin, vantor::Node* hostNode);

    void setData();
    void setBackGround();
    void setBackFrame();
    void setupTabLayer();
    void tabChange(const std::string& name);
    void setCoinTicket();
    void setCoinTicketUpdate();
    void setCoinTicketUpdateCallBack(const std::string& text);
    void gachaOpenAction();
    void gachaCloseAction();
    void changeClothes(const std::string& multipleNo);
    void setupAvatar();
    void initAvatarData();
    void addModel();
    void addModelCallback();
    void removeModel();
    vantor::Vec2 convertFromLayerToMesh2D(const vantor::Vec2& point);
    void avatarAction(float dt);
    void initEventListener();

    // --- State for the gacha and tests ---
    const std::string& getCurrentTab() const { return currentTab; }
    const std::string& getCurrentMultipleNo() const { return currentMultipleNo; }
    const std::string& getCurrentMotion() const { return currentMotion; }
    int getActionCount() const { return actionCount; }
    const std::map<std::string, GachaTabs>& getTabs() const { return tabs; }
    AvatarData* getAvatarData() const { return avatarData; }
    Mesh2DAppModel* getModel() const { return model; }
    float getAvatarScale() const { return avatarScale; }
    int getSex() const { return sex; }

protected:
    ChoiceGachaLayer() = default;

private:
    static void playButtonSound();
    void onTouchTab(const std::string& name);
    void openWebPage(const std::string& url, const std::string& title);

    DrawCallback onGachaDraw;
    TabCallback onTabChanged;
    CoinCallback onCoinButton;
    vantor::WeakRef<vantor::Node> hostNode;  // not owned
    std::string coin;
    std::string ticket;
    std::string initialTab;
    std::string currentTab;
    std::string currentMultipleNo;
    int sex = 0;
    bool vipGachaFlg = false;
    std::string vipGachaErrorMessage;
    json11::Json gachaList;
    json11::Json pickupClothesList;
    std::map<std::string, GachaTabs> tabs;
    QelVector<std::string> motionList;
    std::string currentMotion;
    int actionCount = 0;
    AvatarData* avatarData = nullptr;  // a child (tag 108)
    Mesh2DAppModel* model = nullptr;   // a child
    float avatarScale = 0.8f;
    // A composition asked for whose model has not come yet.
    bool compositionPending = false;
    AvatarPreviewGuard preview{this};
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
