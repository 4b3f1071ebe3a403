/*
 * Runs the page where the player picks among four gacha tabs, with an avatar dressed to match.
 * Entering copies the parent's data, builds a page and two buttons per tab, opens the initial tab
 * and only then creates the avatar. After that tabChange is the centre: it swaps pages, reports
 * the new tab through the stored callback, shows the closed panel or passes the page's costume
 * number to changeClothes, and redraws plates and background. The drawing methods read currentTab,
 * ticket and coin, so these must be set before they run.
 */
#include "Scene/Common/Layer/Gacha/ChoiceGachaLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupBranchLayer.h"
#include "Common/PopupParts.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Gacha/GachaTabBase.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "input/EventDispatcher.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

// These names are more than labels: they key the tabs map and pickupClothesList and are spliced
// into image paths, so "season" loads bt_gacha_season.png and back_gacha_season.png. "free" and
// "vip" are also compared literally below, so a rename must reach those tests too.
const char* const ChoiceGachaLayer::kTabNames[4] = {"free", "normal", "season", "vip"};

namespace {

const vantor::Color4B kPlateTextColour(43, 43, 43, 255);

vantor::Label* plateLabel(const std::string& text) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 30);
    label->setTextColor(kPlateTextColour);
    label->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
    label->setPosition(290.f, 32.f);
    return label;
}

}  // namespace

ChoiceGachaLayer* ChoiceGachaLayer::create(DrawCallback draw, TabCallback tabChanged, CoinCallback coinButton,
                                           std::string initial, std::string coinText, vantor::Node* host) {
    auto* layer = new ChoiceGachaLayer();
    if (layer->init(std::move(draw), std::move(tabChanged), std::move(coinButton), std::move(initial),
                    std::move(coinText), host)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

ChoiceGachaLayer::~ChoiceGachaLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool ChoiceGachaLayer::init(DrawCallback draw, TabCallback tabChanged, CoinCallback coinButton, std::string initial,
                            std::string coinText, vantor::Node* host) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ChoiceGachaLayer::init()");
    onGachaDraw = std::move(draw);
    onTabChanged = std::move(tabChanged);
    onCoinButton = std::move(coinButton);
    coin = std::move(coinText);
    initialTab = std::move(initial);
    hostNode.reset(host);
    // An empty currentTab matches no key in tabs, so the first tabChange has no old tab to close
    // and does not take a named initial tab for the one already open.
    currentTab.clear();
    currentMultipleNo.clear();
    return true;
}

void ChoiceGachaLayer::onEnter() {
    Layer::onEnter();
    initEventListener();

    HeaderData* header = HeaderData::create();
    header->setTitle("ガチャ");
    header->setOnTouchReturnButton([this] {
        // Closes the whole gacha: the page goes with it.
        if (vantor::Node* gacha = getParent()) gacha->removeFromParent();
    });
    header->setOnGachaClothesList([this] {
        openWebPage(HostManager::getInstance()->getHostName() +
                        "user/index.php?&p=page__gacha_clothes_list&user_master_id=" +
                        SaveData::loadString("user_master_id"),
                    "出現衣装一覧");
    });
    addChild(HeaderLayer::create(header, HeaderLayer::WOOD_GACHA), kHeaderZ, kHeaderTag);

    // The order matters: setupTabLayer hands the pages the lists and sex that setData fetches, and
    // tabChange needs the finished tabs. tabChange only records the costume number here, since no
    // model exists or is pending yet; setupAvatar then composes that look once.
    setData();
    setBackFrame();
    setupTabLayer();
    tabChange(initialTab);
    setupAvatar();
}

void ChoiceGachaLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
}

void ChoiceGachaLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this, false);
}

bool ChoiceGachaLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void ChoiceGachaLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ChoiceGachaLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void ChoiceGachaLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void ChoiceGachaLayer::playButtonSound() {
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
}

void ChoiceGachaLayer::openWebPage(const std::string& url, const std::string& title) {
    vantor::Node* host = hostNode.get();
    if (host == nullptr) return;
    if (WebViewLoadLayer* page = WebViewLoadLayer::create(url, title, "")) host->addChild(page, kWebPageZ);
}

// --- Data and fixed nodes ---

void ChoiceGachaLayer::setData() {
    // Read on entering rather than in init, because the layer has no parent until it has been
    // added. Under another kind of parent the members keep their defaults: sex 0, empty lists and
    // the vip tab refused.
    if (auto* gacha = dynamic_cast<GachaBackLayer*>(getParent())) {
        sex = gacha->getSex();
        gachaList = gacha->getGachaList();
        pickupClothesList = gacha->getPickupClothesList();
        vipGachaFlg = gacha->getVipGachaFlg();
        vipGachaErrorMessage = gacha->getVipGachaErrorMessage();
    }
    currentMotion = "pause";
    // The ten entries match the modulo in avatarAction; a shorter list would be indexed past its
    // end.
    motionList = QelVector<std::string>();
    for (const char* name : {"pause", "pause", "pause", "pause", "pause", "bye", "bye", "pause", "pause", "pause"})
        motionList.insert(name);
}

void ChoiceGachaLayer::setBackGround() {
    removeChildByTag(kBackGroundTag);
    if (vantor::Sprite* back = vantor::Sprite::create("init/Gacha/back/back_gacha_" + currentTab + ".png")) {
        back->setPosition(360.f, 640.f);
        addChild(back, kBackGroundZ, kBackGroundTag);
    }
}

void ChoiceGachaLayer::setBackFrame() {
    if (vantor::Sprite* frame = vantor::Sprite::create("init/Gacha/other/banner_gacha_base.png")) {
        frame->setPosition(360.f, 644.f);
        addChild(frame, 1);
    }
    if (vantor::Sprite* pedestal = vantor::Sprite::create("init/Gacha/other/pedestal.png")) {
        pedestal->setPosition(568.f, 503.f);
        addChild(pedestal, 2);
    }
}

// --- Tabs ---

void ChoiceGachaLayer::setupTabLayer() {
    for (int i = 0; i < 4; ++i) {
        const std::string name = kTabNames[i];
        const vantor::Vec2 position(90.f + 180.f * static_cast<float>(i), 1122.f);

        vantor::Button* button = vantor::Button::create("init/Gacha/tab/bt_gacha_" + name + ".png", "", "");
        button->setPosition(position);
        // Each tab starts as not open: scale 0 hides the coloured button while the gray one at the
        // same spot keeps its scale. tabChange later swaps the two scales.
        button->setScale(0.f);
        button->setSwallowTouches(true);
        button->setPropagateTouchEvents(true);
        addChild(button, kTabButtonZ);

        vantor::Button* gray = vantor::Button::create("init/Gacha/tab/bt_gacha_" + name + "_gray.png", "", "");
        gray->setPosition(position);
        gray->setSwallowTouches(true);
        gray->setPropagateTouchEvents(true);
        gray->addTouchEventListener([this, name](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type == vantor::Widget::TouchEventType::BEGAN) onTouchTab(name);
        });
        addChild(gray, kTabButtonZ);

        GachaTabBase* page = GachaTabBase::create(
            onGachaDraw, [this](const std::string& no) { changeClothes(no); }, name, gachaList,
            pickupClothesList[name], sex);
        if (page != nullptr) {
            page->close();
            addChild(page, kTabPageZ);
        }
        // The entry is stored even when the page is null, which is why users of tab test it first.
        tabs[name] = GachaTabs{name, page, button, gray};
    }
}

void ChoiceGachaLayer::onTouchTab(const std::string& name) {
    playButtonSound();
    if (!vipGachaFlg && name == "vip") {
        PopupBranchLayer* popup = PopupBranchLayer::create();
        popup->setPopup(vipGachaErrorMessage, "init/LoginBonus/button/bt_close.png", "init/Common/bt_help.png", [] {},
                        [this] {
                            openWebPage(HostManager::getInstance()->getHostName() +
                                            "user/index.php?&p=page__help_stage&user_master_id=" +
                                            SaveData::loadString("user_master_id"),
                                        "ヘルプ");
                        });
        addChild(popup, kPopupZ);
        return;
    }
    tabChange(name);
}

// Switches in a fixed order: close the old page, set currentTab, open the new page and take its
// ticket, then tell the owner and draw. setCoinTicket and setBackGround build file names from
// currentTab, so they come after it is set. A name with no entry in tabs still becomes current and
// shows the closed panel.
void ChoiceGachaLayer::tabChange(const std::string& name) {
    if (name == currentTab) return;
    auto old = tabs.find(currentTab);
    if (old != tabs.end()) {
        if (old->second.tab) old->second.tab->close();
        old->second.button->setScale(0.f);
        old->second.grayButton->setScale(1.f);
    }
    currentTab = name;
    GachaTabBase* page = nullptr;
    auto now = tabs.find(name);
    if (now != tabs.end()) {
        page = now->second.tab;
        if (page) page->open();
        now->second.button->setScale(1.f);
        now->second.grayButton->setScale(0.f);
        ticket = page ? page->getTicket() : std::string();
    }
    if (onTabChanged) onTabChanged(currentTab);
    if (page != nullptr && page->getGachaOpenFlg()) {
        gachaOpenAction();
    } else {
        gachaCloseAction();
    }
    setCoinTicket();
    setBackGround();
}

// Clears the panel a closed tab may have left, then dresses the avatar for this tab.
// gachaCloseAction has no such step, so on a closed tab the avatar keeps its last costume.
void ChoiceGachaLayer::gachaOpenAction() {
    removeChildByTag(kClosedPanelTag);
    auto it = tabs.find(currentTab);
    if (it != tabs.end() && it->second.tab) changeClothes(it->second.tab->getMultipleNo());
}

void ChoiceGachaLayer::gachaCloseAction() {
    // Removing first keeps two closed tabs in a row from stacking two panels.
    removeChildByTag(kClosedPanelTag);
    vantor::Sprite* panel = vantor::Sprite::create("init/Common/popup_620_400.png");
    if (panel == nullptr) return;
    panel->setPosition(360.f, 640.f);
    vantor::Label* text = QELFontUtil::createWithTTFBySystemFontArgument(kClosedText, "Helvetica", 27);
    text->setTextColor(vantor::Color4B(0, 0, 0, 255));
    text->enableOutline(vantor::Color4B(255, 255, 255, 255), 1);
    text->setHorizontalAlignment(vantor::TextHAlignment::Center);
    const vantor::Size& size = panel->getContentSize();
    text->setPosition(size.width / 2, size.height / 2);
    panel->addChild(text, 1);
    addChild(panel, kClosedPanelZ, kClosedPanelTag);
}

// --- Plates ---

void ChoiceGachaLayer::setCoinTicket() {
    // Both plates are rebuilt from ticket, coin and currentTab, as their labels are not kept for
    // editing. Without the removal each tab change would pile up another pair.
    removeChildByTag(kCoinPlateTag);
    removeChildByTag(kTicketPlateTag);
    const bool free = currentTab == "free";

    if (vantor::Sprite* plate = vantor::Sprite::create("init/Gacha/other/bk_ticket_" + currentTab + ".png")) {
        plate->setPosition(free ? vantor::Vec2(360.f, 374.f) : vantor::Vec2(188.f, 374.f));
        plate->addChild(plateLabel(ticket), 0);
        addChild(plate, kPlateZ, kTicketPlateTag);
    }

    vantor::Button* coinPlate = vantor::Button::create("init/Gacha/other/bk_coin.png", "", "");
    coinPlate->setPosition(530.f, 374.f);
    coinPlate->setVisible(!free);
    coinPlate->addChild(plateLabel(coin), 0);
    coinPlate->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        if (onCoinButton) onCoinButton();
        playButtonSound();
    });
    addChild(coinPlate, kPlateZ, kCoinPlateTag);
}

void ChoiceGachaLayer::setCoinTicketUpdate() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_coin_data.php?";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { setCoinTicketUpdateCallBack(text); }, true);
}

// A reply that does not parse, or that carries "error": true, changes nothing, so the old balance
// stays up. A reply without "error" counts as success: {"coin":"120"} sets coin to 120 and
// redraws.
void ChoiceGachaLayer::setCoinTicketUpdateCallBack(const std::string& text) {
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    if (!error.empty()) return;
    if (reply["error"].is_bool() && reply["error"].bool_value()) return;
    // json11 gives an empty string for a value of another type, so the balance has to come as a
    // string. setCoinTicket reads the member, hence the assignment first.
    coin = reply["coin"].string_value();
    setCoinTicket();
    for (auto& entry : tabs)
        if (entry.second.tab) entry.second.tab->setupGachaButton();
}

// --- Avatar ---

void ChoiceGachaLayer::changeClothes(const std::string& multipleNo) {
    // The same number again would only recompose the same look. With neither a model nor a
    // composition pending, as during onEnter, the number is just kept for the later setupAvatar.
    if (multipleNo == currentMultipleNo) return;
    currentMultipleNo = multipleNo;
    // A composition still on its way counts as the avatar: the newer look replaces it.
    if (model != nullptr || compositionPending) setupAvatar();
}

void ChoiceGachaLayer::setupAvatar() {
    // Removal comes first because it also cancels a pending composition, whose callback could
    // otherwise add a second model.
    removeModel();
    initAvatarData();
    addModel();
}

void ChoiceGachaLayer::initAvatarData() {
    // Without a number the present record stays; before the first one it is null, and addModel
    // then does nothing.
    if (currentMultipleNo.empty()) return;
    const int n = fromString<int>(currentMultipleNo);
    removeChildByTag(kAvatarDataTag);
    avatarData = nullptr;
    AvatarData* record = AvatarData::create();
    record->setSex(sex);
    record->setAvatarNoHair(1);
    record->setAvatarNoEye(1);
    record->setAvatarNoMouth(1);
    // One costume number dresses three parts: "12" gives head, upper body and lower body 12, while
    // hair, eyes and mouth stay at 1.
    record->setAvatarNoHead(n);
    record->setAvatarNoUpperBody(n);
    record->setAvatarNoLowerBody(n);
    record->echoData();
    addChild(record, 0, kAvatarDataTag);
    avatarData = record;
}

void ChoiceGachaLayer::addModel() {
    if (avatarData == nullptr) return;
    AvatarPartList parts;
    for (int n : {avatarData->getAvatarNoHair(), avatarData->getAvatarNoEye(), avatarData->getAvatarNoMouth(),
                  avatarData->getAvatarNoHead(), avatarData->getAvatarNoUpperBody(),
                  avatarData->getAvatarNoLowerBody()})
        parts.insert(n);
    // Only the newest composition adds its model, and none once the page has gone.
    compositionPending = true;
    Mesh2DAppModel::ReadyCallback ready = preview.wrap([this] { addModelCallback(); });
    // On true the model is added here at once, and the guard is cancelled first so the wrapped
    // callback cannot add it again. Otherwise compositionPending stays set until the callback or
    // removeModel clears it.
    if (Mesh2DAppModel::prepare(0, sex, parts, ready)) {
        preview.cancel();
        addModelCallback();
    }
}

void ChoiceGachaLayer::addModelCallback() {
    compositionPending = false;
    Mesh2DAppModel* avatar = Mesh2DAppModel::create();
    addChild(avatar, kModelZ);
    avatar->setup(0, "", "forward1", avatarScale, "ChoiceGachaLayer");
    avatar->setMotion("pause");
    avatar->setNowPoint(convertFromLayerToMesh2D(vantor::Vec2(getVisibleSpaceWidth() + 568.f, 513.f)));
    avatar->setMatrix(avatarScale);
    model = avatar;
    schedule(VANTOR_SCHEDULE_SELECTOR(ChoiceGachaLayer::avatarAction), 1.0f);
}

// Resets what the next avatar must not inherit: the tick count, the pending composition and the
// timer. The model pointer is cleared after removal because the node belongs to the layer's
// children, not to this member.
void ChoiceGachaLayer::removeModel() {
    QelConsoleUtil::Log("ChoiceGachaLayer:removeModel()");
    actionCount = 0;
    compositionPending = false;
    preview.cancel();
    unschedule(VANTOR_SCHEDULE_SELECTOR(ChoiceGachaLayer::avatarAction));
    if (model != nullptr) model->removeFromParentAndCleanup(true);
    model = nullptr;
}

vantor::Vec2 ChoiceGachaLayer::convertFromLayerToMesh2D(const vantor::Vec2& p) {
    const vantor::Size& win = vantor::Director::getInstance()->getWinSize();
    // Positions are first mapped to -1..1 across the window, then divided by the combined scale,
    // so neither scale may be 0. With avatarScale 0.8 and layer scale 1, k is 1.25: the window's
    // centre gives (-1, 1) and its top right corner (0.25, 2.25).
    const float k = 1.f / (avatarScale * getScale());
    return vantor::Vec2((2.f * p.x / win.width - 1.f) * k - 1.f, (2.f * p.y / win.height - 1.f) * k + 1.f);
}

void ChoiceGachaLayer::avatarAction(float) {
    // Counting starts at 1, so "bye" is set on tick 5, tick 6 finds the same name and returns, and
    // tick 7 sets "pause" again. The comparison keeps a running motion from being set anew each
    // second.
    ++actionCount;
    const std::string name = motionList[actionCount % 10];
    if (name == currentMotion) return;
    currentMotion = name;
    if (model != nullptr) model->setMotion(currentMotion.c_str());
}
