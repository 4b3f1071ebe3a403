/*
 * Runs the talk drawer: three pages lie side by side in pageContainer, 720 apart, where changeTab
 * moves the container sideways and scrollMove moves the whole layer up and down. onEnter builds
 * the children once and joins both sockets, and onExit leaves them. The lists sit in scrollLayers
 * in a fixed order that other methods index by number: friends, talk list, area chat, open room,
 * then overlays. An open room shares the second page with the talk list, and setChatVisible
 * decides which of them shows. Each vertical move goes through scrollMove, which also refits the
 * lists and input bars.
 */
#include "Scene/Talk/TalkScene.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/CommonScrollLayer.h"
#include "Common/PopupParts.h"
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomMenuLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/TalkGroup/MakeTalkGroupScroll.h"
#include "Scene/Talk/Layer/TalkGroup/MemberListLayer.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "json/json11.hpp"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kHandleUp = "init/Talk/bt_chat_arrow_up.png";
constexpr const char* kHandleMiddle = "init/Talk/bt_chat_arrow_middle.png";
constexpr const char* kHandleUnder = "init/Talk/bt_chat_arrow_under.png";
// The slide is scheduled and stopped under this one key, so both ends must use it.
constexpr const char* kSlideKey = "talkSceneMoveUpdate";

// The strips overlay screens add to the page container beside themselves.
const char* const kNamedBars[] = {"MakeTalkGroupScroll_node",   "TalkGroupEdit_node",   "FriendRecommendScrollLayer_node",
                                  "AddFriendLayer_node",        "RequestingFriendLayer_node", "DeleteFriendLayer_node",
                                  "InviteTalkGroupLayer_node"};

// The top of a list's view above the drawer's y: each list ends just under the header.
float viewHeightConstant(CommonScrollLayer* layer) {
    if (dynamic_cast<AreaChatScrollLayer*>(layer) || dynamic_cast<ChatRoomScrollLayer*>(layer)) return 1079.f;
    if (dynamic_cast<FriendRecommendScrollLayer*>(layer)) return 1154.f;
    if (dynamic_cast<FriendScrollLayer*>(layer) || dynamic_cast<TalkScrollLayer*>(layer)) return 1116.f;
    // Lists of no type named above end here, so a new overlay gets this height unless it is given
    // its own line.
    return 1127.f;
}

vantor::Label* whiteLabel(const std::string& text) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 28);
    label->setTextColor(vantor::Color4B::WHITE);
    return label;
}

void setListener(CommonScrollLayer* layer, bool enabled) {
    // Both the layer and its listener may be missing; then nothing is switched.
    if (layer != nullptr && layer->getTouchListener() != nullptr) layer->getTouchListener()->setEnabled(enabled);
}

} // namespace

// --- The drawer (the input bars are in TalkSceneEditBlock.cpp) ---

TalkScene* TalkScene::create(const std::function<void(int)>& userTap) {
    // The new scene is handed to the autorelease pool, so a caller has to add it to a parent or
    // retain it to keep it. When init fails it is deleted here and null comes back.
    auto* talk = new TalkScene();
    if (talk->init(userTap)) {
        talk->autorelease();
        return talk;
    }
    delete talk;
    return nullptr;
}

TalkScene::~TalkScene() {
    // onExit does the same, but a scene that is deleted without ever having been entered gets here
    // without it.
    TalkSocket::deleteTalkSocket(this);
    TalkSocketArea::deleteTalkSocket(this);
}

bool TalkScene::init(const std::function<void(int)>& userTap) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TalkScene::init()");
    setName("TalkScene");
    userTapCallback = userTap;
    // The y of the closed drawer and the lower limit of scrollMove. Only plain values are set
    // here; the children wait for onEnter, so the other methods have to cope with a null
    // pageContainer before that.
    _rest_y = -1124.f;
    _handle_extra_height = 35.f;
    return true;
}

void TalkScene::onEnter() {
    Layer::onEnter();
    // Joined on each entry, ahead of the early return below, because onExit leaves both sockets
    // each time.
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);
    setName("TalkScene");
    if (pageContainer != nullptr) return;  // built once for the scene's life

    _touch_listener = popup_parts::routeTouchesToLayer(this);

    buildChildren();
    setChatVisible(false, 0, true);
    // setChatVisible switches the area bar together with the open room's nodes, so it is turned on
    // by itself for the area page, which is the first one shown.
    areaBar->setVisible(true);
    changeTab("default");
    setPositionY(_rest_y);
    // A move of 0 changes no position but gives each list its view height and the bars their
    // visibility for the closed drawer.
    scrollMove(0);
    TalkSocketArea::emit("get_group_friend", json11::Json(json11::Json::object{}).dump());
}

void TalkScene::onExit() {
    Layer::onExit();
    // A slide cut off here does not go on when the scene is entered again.
    unschedule(kSlideKey);
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    TalkSocket::deleteTalkSocket(this);
    TalkSocketArea::deleteTalkSocket(this);
}

void TalkScene::buildChildren() {
    if (auto* shade = vantor::Sprite::create("init/Talk/back_shadow80.png")) {
        shade->setPosition(vantor::Vec2(360, 540));
        addChild(shade, 0);
    }
    pageContainer = vantor::Layer::create();
    pageContainer->setPosition(vantor::Vec2::ZERO);
    addChild(pageContainer, 5);

    if (auto* header = vantor::Sprite::create("init/Talk/header_green.png")) {
        header->setAnchorPoint(vantor::Vec2(0, 0.5f));
        header->setPosition(vantor::Vec2(0, 1168));
        header->setScale(3.f, 1.f);
        pageContainer->addChild(header, 1);
    }
    // A title's x is the centre of its page, 720 * (page - 1) + 360: 360, 1080 and 1800.
    vantor::Label* friendTitle = whiteLabel("フレンド");
    friendTitle->setPosition(vantor::Vec2(360, 1168));
    pageContainer->addChild(friendTitle, 200);
    vantor::Label* listTitle = whiteLabel("チャットリスト");
    listTitle->setPosition(vantor::Vec2(1080, 1168));
    pageContainer->addChild(listTitle, 200);
    _area_title = whiteLabel("エリアチャット（" + SaveData::loadString("town_name") + "）");
    _area_title->setPosition(vantor::Vec2(1800, 1168));
    pageContainer->addChild(_area_title, 200);

    const char* tabImages[3] = {"init/Talk/bt_chat_gray.png", "init/Talk/bt_chat_talk_b.png",
                                "init/Talk/bt_area_gray.png"};
    // Measured from the menu's own position at 360, which puts the buttons at 96, 287 and 477. The
    // menu is a child of the drawer and not of pageContainer, so it stays in place while the pages
    // move.
    const float tabX[3] = {-264.f, -73.f, 117.f};
    std::vector<vantor::MenuItem*> tabs;
    for (int i = 0; i < 3; ++i) {
        const std::string tab = std::to_string(i + 1);
        _tab_buttons[i] = vantor::MenuItemImage::create(tabImages[i], tabImages[i], [this, tab](vantor::Ref*) { changeTab(tab); });
        _tab_buttons[i]->setPosition(vantor::Vec2(tabX[i], 0));
        tabs.push_back(_tab_buttons[i]);
    }
    vantor::Menu* tabMenu = vantor::Menu::createWithArray(tabs);
    tabMenu->setPosition(vantor::Vec2(360, 1226));
    addChild(tabMenu, 100);

    _handle = vantor::Sprite::create(kHandleUp);
    // An empty sprite stands in when the picture does not load, so the lines below have a node to
    // work on.
    if (_handle == nullptr) _handle = vantor::Sprite::create();
    _handle->setAnchorPoint(vantor::Vec2(0.5f, 0));
    _handle->setPosition(vantor::Vec2(646, 1199));
    const vantor::Size handleSize = _handle->getContentSize();
    // onTouchBegan tests the handle's bounding box, so the 35 added to the height make it easier
    // to grab without changing the picture.
    _handle->setContentSize(vantor::Size(handleSize.width, handleSize.height + _handle_extra_height));
    addChild(_handle, 120);

    _write_button = vantor::MenuItemImage::create("init/Talk/bt_write.png", "init/Talk/bt_write.png",
                                                  [this](vantor::Ref*) { openMakeTalkGroup(); });
    // Anchored at its right edge, so at x 1440 the button ends flush with the right side of the
    // second page.
    _write_button->setAnchorPoint(vantor::Vec2(1, 0.5f));
    vantor::Menu* writeMenu = vantor::Menu::createWithItem(_write_button);
    writeMenu->setPosition(vantor::Vec2(1440, 1168));
    pageContainer->addChild(writeMenu, 100);

    areaBar = EditBlockNodeArea::create();
    areaBar->setPosition(vantor::Vec2(1800, 1008));
    pageContainer->addChild(areaBar, 200);
    chatBar = EditBlockNodeChat::create();
    chatBar->setPosition(vantor::Vec2(1080, 1008));
    pageContainer->addChild(chatBar, 200);

    buildTitleNode();

    ChatRoomMenuLayer* roomMenu = ChatRoomMenuLayer::create(this);
    roomMenu->setVisible(false);
    roomMenu->setAnchorPoint(vantor::Vec2(0, 1));
    roomMenu->setPosition(vantor::Vec2(720, 143));
    // One above the title node's 1200, so the menu draws over the title strip when it opens.
    pageContainer->addChild(roomMenu, 1201, kRoomMenuTag);

    struct Page {
        CommonScrollLayer* layer;
        int z;
        vantor::Vec2 position;
    };
    // The order is relied on elsewhere: 0 is read for the friends, 2 for the area chat and 3 for
    // the room, and changeTab takes page n from index n - 1. The room has the same x as the talk
    // list, 720, and a higher z. Add further lists after these four.
    const Page pages[] = {{FriendScrollLayer::create(), 10, vantor::Vec2(0, 45)},
                          {TalkScrollLayer::create(), 10, vantor::Vec2(720, 45)},
                          {AreaChatScrollLayer::create(), 10, vantor::Vec2(1440, 125)},
                          {ChatRoomScrollLayer::create(), 20, vantor::Vec2(720, 125)}};
    for (const Page& page : pages) {
        page.layer->setAnchorPoint(vantor::Vec2(0, 1));
        page.layer->setPosition(page.position);
        pageContainer->addChild(page.layer, page.z);
        scrollLayers.push_back(page.layer);
    }
}

void TalkScene::buildTitleNode() {
    titleNode = TitleBlockNode::create();
    titleNode->setPosition(vantor::Vec2(720, 1168));
    pageContainer->addChild(titleNode, 1200);
    if (auto* header = vantor::Sprite::create("init/Talk/header_green.png")) {
        header->setAnchorPoint(vantor::Vec2(0, 0.5f));
        header->setPosition(vantor::Vec2::ZERO);
        titleNode->addChild(header, 1);
    }
    titleNode->titleLabel = whiteLabel("");
    titleNode->titleLabel->setPosition(vantor::Vec2(360, 0));
    titleNode->addChild(titleNode->titleLabel, 200);

    vantor::Sprite* hit = vantor::Sprite::create();
    // An invisible 280 x 60 area over the title that opens the member list. It needs a texture
    // rectangle, because an empty sprite has no size to tap.
    hit->setTextureRect(vantor::Rect(0, 0, 280, 60));
    hit->setOpacity(0);
    auto* hitItem = vantor::MenuItemSprite::create(hit, nullptr, [this](vantor::Ref*) { openMemberList(); });
    vantor::Menu* memberMenu = vantor::Menu::createWithItem(hitItem);
    memberMenu->setPosition(vantor::Vec2(360, 0));
    titleNode->addChild(memberMenu, 300);

    auto* back = vantor::MenuItemImage::create("init/Talk/bt_return.png", "init/Talk/bt_return.png",
                                               [this](vantor::Ref*) { onReturn(); });
    vantor::Menu* backMenu = vantor::Menu::createWithItem(back);
    backMenu->setPosition(vantor::Vec2(45, 0));
    titleNode->addChild(backMenu, 100);

    auto* arrow = vantor::MenuItemImage::create("init/Talk/new_talk/arrow/arrow_wh_line_down.png",
                                                "init/Talk/new_talk/arrow/arrow_wh_line_down.png",
                                                [this](vantor::Ref*) { onRoomMenu(); });
    // setMenuLayerButtonChange finds the arrow by this tag inside the menu tagged
    // kRoomMenuButtonTag, so the two tags belong together.
    arrow->setTag(1);
    vantor::Menu* arrowMenu = vantor::Menu::createWithItem(arrow);
    arrowMenu->setPosition(vantor::Vec2(648, 0));
    titleNode->addChild(arrowMenu, 100, kRoomMenuButtonTag);
}

vantor::MenuItemImage* TalkScene::getTabButton(int tab) const {
    // Tabs count from 1 here and from 0 in the array; a number outside 1 to 3 gives null.
    return tab >= 1 && tab <= 3 ? _tab_buttons[tab - 1] : nullptr;
}

// --- Buttons ---

void TalkScene::addOverlay(CommonScrollLayer* overlay) {
    overlay->setAnchorPoint(vantor::Vec2(0, 1));
    overlay->setPosition(vantor::Vec2(720, 75));
    pageContainer->addChild(overlay, 2000);
    // From here on scrollMove sizes the overlay and changeTab switches its listener. The list
    // holds a plain pointer, so an overlay has to go through closeOverlay, which takes it out
    // again.
    scrollLayers.push_back(overlay);
}

void TalkScene::openMakeTalkGroup() {
    MakeTalkGroupScroll* make = MakeTalkGroupScroll::create();
    if (make == nullptr) return;
    addOverlay(make);
    std::vector<json11::Json> friends;
    // The new screen gets JSON copies of the friends already loaded on the first page, so no
    // request is needed. If that page is of another type, it opens with an empty list.
    if (auto* page = dynamic_cast<FriendScrollLayer*>(scrollLayers[0])) {
        for (const FriendUserRecord& f : page->getFriendList()) friends.push_back(f.toJson());
    }
    make->setScroll(friends);
    setChatVisible(false, 0, true);
}

void TalkScene::openMemberList() {
    MemberListLayer* members = MemberListLayer::create();
    if (members == nullptr) return;
    addOverlay(members);
    std::vector<json11::Json> copy;
    // Copied from the open room; without one the screen opens with no members.
    if (auto* room = dynamic_cast<ChatRoomScrollLayer*>(scrollLayers[3])) copy = room->getMembers().array_items();
    members->addFriend(copy);
}

void TalkScene::onReturn() {
    // The order of leaving a room: the talk list is shown again, the room is emptied, its menu
    // closed, and the drawer stays on or returns to the second page.
    setChatVisible(false, 0, true);
    if (auto* room = dynamic_cast<ChatRoomScrollLayer*>(Utility::searchNodeByName(this, "ChatRoomScrollLayer"))) {
        room->resetChat();
    }
    if (auto* menu = dynamic_cast<ChatRoomMenuLayer*>(pageContainer->getChildByTag(kRoomMenuTag))) menu->close();
    changeTab("2");
}

void TalkScene::onRoomMenu() {
    auto* menu = dynamic_cast<ChatRoomMenuLayer*>(pageContainer->getChildByTag(kRoomMenuTag));
    if (menu == nullptr) return;
    menu->changeAction1();
    // Read after changeAction1, so that the arrow shows the state the menu has just taken.
    setMenuLayerButtonChange(menu->getIsOpen1());
}

void TalkScene::closeOverlay(CommonScrollLayer* overlay) {
    if (overlay == nullptr) return;
    // The scene is looked up from the overlay, so this has to happen while the overlay is still in
    // the tree. Its pointer also has to leave scrollLayers before removeFromParent, which may free
    // it.
    if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(overlay, "TalkScene"))) {
        auto& layers = talk->scrollLayers;
        layers.erase(std::remove(layers.begin(), layers.end(), overlay), layers.end());
    }
    overlay->removeFromParent();
}

// --- Paging ---

void TalkScene::changeTab(std::string tab) {
    if (pageContainer == nullptr) return;
    // Done before the test for a running move, so the room menu closes even when the page change
    // is refused.
    if (auto* menu = dynamic_cast<ChatRoomMenuLayer*>(pageContainer->getChildByTag(kRoomMenuTag))) menu->close();
    QelConsoleUtil::Log("changeTab : %s", tab.c_str());
    // A request made during a move is dropped, not kept for later.
    if (_tab_move) return;
    float duration = 0.14f;
    const float x = pageContainer->getPositionX();
    int target = 0;
    if (tab == "near") {
        duration = 0.25f;
        // Picks the page that covers most of the view, with the limits halfway between the stops
        // 0, -720 and -1440: -300 goes to page 1, -500 to page 2 and -1100 to page 3. Exactly -360
        // counts as page 2.
        target = x > -360.f ? 1 : x > -1080.f ? 2 : 3;
    } else if (tab == "right") {
        // The ends do not wrap round: right from page 3 stays on 3, and left from page 1 stays on
        // 1.
        target = _current_tab == 1 ? 2 : 3;
    } else if (tab == "left") {
        target = _current_tab == 2 ? 1 : _current_tab == 3 ? 2 : 1;
    } else if (tab == "default") {
        duration = 0.f;
        target = 3;
    } else if (tab == "1" || tab == "2" || tab == "3") {
        target = tab[0] - '0';
    } else {
        return;  // not a tab: nothing pages
    }
    // All lists, overlays included, stop listening and then only the target page's list starts
    // again, so that a touch does not reach a page out of view. This precedes the return for a
    // page already in place, so the listeners are put right even when nothing moves.
    for (CommonScrollLayer* layer : scrollLayers) setListener(layer, false);
    if (static_cast<int>(scrollLayers.size()) >= target) setListener(scrollLayers[target - 1], true);

    const float targetX = -720.f * static_cast<float>(target - 1);
    // Both must match: _current_tab changes only when a move finishes, while x tells whether the
    // container really rests on the page.
    if (_current_tab == target && x == targetX) return;
    _tab_move = true;
    // The row is the page being opened and the column is the button; the opened page's button has
    // the picture without "gray".
    static const char* const images[3][3] = {
        {"init/Talk/bt_friend.png", "init/Talk/bt_chat_gray.png", "init/Talk/bt_area_gray.png"},
        {"init/Talk/bt_friend_gray.png", "init/Talk/bt_chat.png", "init/Talk/bt_area_gray.png"},
        {"init/Talk/bt_friend_gray.png", "init/Talk/bt_chat_gray.png", "init/Talk/bt_area.png"},
    };
    for (int i = 0; i < 3; ++i) {
        if (_tab_buttons[i] == nullptr) continue;
        if (auto* normal = vantor::Sprite::create(images[target - 1][i])) _tab_buttons[i]->setNormalImage(normal);
        // The same picture is loaded into a second sprite, as one node cannot serve as a child in
        // two places.
        if (auto* selected = vantor::Sprite::create(images[target - 1][i])) _tab_buttons[i]->setSelectedImage(selected);
    }
    pageContainer->stopAllActions();
    // _tab_move falls only in the closing callback. Code that stops the container's actions midway
    // has to clear it as well, or each later page change is refused.
    pageContainer->runAction(vantor::Sequence::create(
        vantor::EaseSineOut::create(vantor::MoveTo::create(duration, vantor::Vec2(targetX, pageContainer->getPositionY()))),
        vantor::CallFunc::create([this, target] {
            _tab_move = false;
            _current_tab = target;
        })));
}

// --- Rooms and requests ---

void TalkScene::getChatAtId(int talkGroupId, bool isPair) {
    setChatVisible(true, 0, true);
    changeTab("2");
    if (auto* room = dynamic_cast<ChatRoomScrollLayer*>(scrollLayers.size() > 3 ? scrollLayers[3] : nullptr)) {
        // The old room is emptied before the new id goes in, so nothing the reset does can touch
        // the new id.
        room->resetChat();
        room->setTalkGroupId(talkGroupId);
    }
    if (auto* menu = dynamic_cast<ChatRoomMenuLayer*>(pageContainer->getChildByTag(kRoomMenuTag))) {
        menu->setTalkGroupId(talkGroupId);
        menu->setIsPair(isPair);
        menu->close();
    }
    // Sent after the room and its menu have the id, so that the answers find it already set. The
    // room's messages and its record are two separate requests.
    TalkSocketArea::emit("get_talk", json11::Json(json11::Json::object{{"talk_group_id", talkGroupId},
                                                                        {"size", 15},
                                                                        {"last_id", 0}})
                                         .dump());
    TalkSocketArea::emit("get_talk_group", json11::Json(json11::Json::object{{"talk_group_id", talkGroupId}}).dump());
}

void TalkScene::startTalk1on1(int userMasterId) {
    TalkSocket::emit("start_talk_1on1", json11::Json(json11::Json::object{{"user_master_id", userMasterId}}).dump());
    // Opens the drawer without waiting for the answer: with a rest position of -1124 the slide
    // heads for -124.
    talkSceneMoveStart(_rest_y + 1000.f);
}

void TalkScene::setMenuLayerButtonVisible(bool visible) {
    if (titleNode == nullptr) return;
    if (vantor::Node* menu = titleNode->getChildByTag(kRoomMenuButtonTag)) menu->setVisible(visible);
}

void TalkScene::setMenuLayerButtonChange(bool open) {
    if (titleNode == nullptr) return;
    vantor::Node* menu = titleNode->getChildByTag(kRoomMenuButtonTag);
    if (menu == nullptr) return;
    auto* item = dynamic_cast<vantor::MenuItemSprite*>(menu->getChildByTag(1));
    if (item == nullptr) return;
    // Only the normal image changes; the picture shown while the button is pressed remains the one
    // it was built with.
    if (auto* image = dynamic_cast<vantor::Sprite*>(item->getNormalImage())) {
        image->setTexture(open ? "init/Talk/new_talk/arrow/arrow_wh_line_up.png"
                               : "init/Talk/new_talk/arrow/arrow_wh_line_down.png");
    }
}

void TalkScene::chatEditBan() {
    // Slides do not bring the bar back, because scrollMove calls setChatVisible without switching
    // pages. chatEditOpen does, and so does opening a room through getChatAtId.
    if (chatBar != nullptr) chatBar->setVisible(false);
    setMenuLayerButtonVisible(false);
}

void TalkScene::chatEditOpen() {
    if (chatBar != nullptr) chatBar->setVisible(true);
    setMenuLayerButtonVisible(true);
}

void TalkScene::resetAreaChat() {
    if (auto* area = dynamic_cast<AreaChatScrollLayer*>(scrollLayers.size() > 2 ? scrollLayers[2] : nullptr)) {
        area->resetChat();
    }
}

void TalkScene::getAreaChat() {
    // Town and channel are read from the saved data at the moment of the call, so they have to be
    // stored before it.
    TalkSocketArea::emit("get_area_chat", json11::Json(json11::Json::object{{"town_id", SaveData::loadInt("town_id")},
                                                                            {"channel_no", SaveData::loadInt("channel_no")},
                                                                            {"last_id", 0}})
                                              .dump());
}

// --- The slide ---

void TalkScene::setHandlePicture(const char* path, bool extraHeight) {
    if (_handle == nullptr) return;
    _handle->setTexture(path);
    if (extraHeight) {
        // Read after setTexture, so that the extra height goes on top of the size the handle has
        // with the new picture.
        const vantor::Size size = _handle->getContentSize();
        _handle->setContentSize(vantor::Size(size.width, size.height + _handle_extra_height));
    }
}

void TalkScene::scrollMove(float dy) {
    if (pageContainer == nullptr) return;
    const float y0 = getPositionY();
    float y = y0 + dy;
    // shift is the distance handed on to the lists' contents. It starts as dy and is cut when the
    // drawer meets a limit: a pull of -50 at the rest position leaves y unchanged and makes shift
    // 0.
    float shift = dy;
    if (y > kTopY) {
        setHandlePicture(kHandleUnder, false);
        y = kTopY;
        shift = kTopY - y0;
    } else if (y < _rest_y) {
        setHandlePicture(kHandleUp, true);
        shift = _rest_y - y0;
        y = _rest_y;
    } else if ((y0 > kHandleLineY && y < kHandleLineY) || (y0 < kHandleLineY && y > kHandleLineY)) {
        setHandlePicture(kHandleMiddle, true);
        shift = kHandleLineY - y0;
    }
    setPositionY(y);

    if (y > kBarsY) {
        // The bars are children of the moving drawer, so its y is taken off to hold them at a
        // height of 118 in the parent: at y -124 the bar goes to 242, and 242 - 124 is 118.
        if (areaBar != nullptr) areaBar->setPositionY(118.f - y);
        if (chatBar != nullptr) chatBar->setPositionY(118.f - y);
    }
    for (const char* name : kNamedBars) {
        // By the same reckoning these strips stay at 0 in the parent.
        if (vantor::Node* bar = pageContainer->getChildByName(name)) bar->setPositionY(-y);
    }
    auto* room = dynamic_cast<ChatRoomScrollLayer*>(pageContainer->getChildByName("ChatRoomScrollLayer"));
    setChatVisible(room != nullptr && room->getTalkGroupId() >= 0, y, false);

    for (CommonScrollLayer* layer : scrollLayers) {
        vantor::ScrollView* view = layer->getScrollView();
        if (view == nullptr) continue;
        // A list grows and shrinks by as much as the drawer moves. For the talk list at y -124
        // this is -124 + 1116 - 45 = 947; at the rest position of -1124 it is -53, which becomes
        // 0.
        float h = (y + viewHeightConstant(layer)) - layer->getPositionY();
        if (h <= 0) h = 0;
        view->setViewSize(vantor::Size(720, h));
        if (y != kNoShiftY && y >= kHandleLineY) {
            const vantor::Vec2 offset = view->getContentOffset();
            // The offset is measured from the view's lower edge, which moves as the height
            // changes; adding shift makes up for that, so the rows keep their place under the
            // header.
            view->setContentOffset(vantor::Vec2(offset.x, offset.y + shift), false);
        }
    }
}

void TalkScene::talkSceneMoveStart(float targetY) {
    // The target is read afresh on each frame, so a call during a slide redirects it from where
    // the drawer stands.
    _slide_target_y = targetY;
    schedule([this](float dt) { talkSceneMoveUpdate(dt); }, kSlideKey);
}

void TalkScene::talkSceneMoveUpdate(float dt) {
    const float direction = getPositionY() < _slide_target_y ? 1.f : -1.f;
    // The step grows with the frame time, so the speed does not depend on the frame rate.
    scrollMove(dt * kSlideSpeed * direction);
    const float y = getPositionY();
    const bool arrived = (direction > 0 && y > _slide_target_y) || (direction < 0 && y < _slide_target_y);
    if (!arrived) return;
    unschedule(kSlideKey);
    // A step can carry the drawer past the target, and the excess is taken back: at -110 with a
    // target of -124 this moves it by -14. It goes through scrollMove and not setPositionY so that
    // the lists and bars follow.
    scrollMove(_slide_target_y - y);
    _slide_target_y = _rest_y;
}

void TalkScene::setChatVisible(bool roomOpen, float y, bool switchPage) {
    if (pageContainer == nullptr) return;
    // Only a page switch uses roomOpen, turning the room's nodes on or off and the talk list and
    // write button the opposite way. scrollMove passes false here, so a slide never swaps the room
    // and the list.
    if (switchPage) {
        for (vantor::Node* node : {pageContainer->getChildByName("ChatRoomScrollLayer"),
                                   pageContainer->getChildByTag(kRoomMenuTag), static_cast<vantor::Node*>(areaBar),
                                   static_cast<vantor::Node*>(chatBar), static_cast<vantor::Node*>(titleNode)}) {
            if (node != nullptr) node->setVisible(roomOpen);
        }
        if (vantor::Node* list = pageContainer->getChildByName("TalkScrollLayer")) list->setVisible(!roomOpen);
        if (_write_button != nullptr) _write_button->setVisible(!roomOpen);
    }
    // Compares the y passed in, not the drawer's own position; the callers that switch pages pass
    // 0.
    const bool low = y < kBarsY;
    if (!low && areaBar != nullptr) areaBar->setVisible(true);
    for (const char* name : kNamedBars) {
        if (vantor::Node* bar = pageContainer->getChildByName(name)) bar->setVisible(!low);
    }
}

// --- Touches ---

bool TalkScene::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 location = touch->getLocation();
    // The bounding box is in the parent's coordinates, so the touch is converted to them; the
    // handle below is a child and is tested in the drawer's own.
    const vantor::Vec2 inParent = getParent() != nullptr ? getParent()->convertToNodeSpace(location) : location;
    if (!getBoundingBox().containsPoint(inParent)) return false;
    // This only ever sets the flag. onTouchEnded has to clear it, or the next touch anywhere on
    // the drawer would drag it.
    if (_handle != nullptr && _handle->getBoundingBox().containsPoint(convertToNodeSpace(location))) _handle_drag = true;
    return true;
}

void TalkScene::onTouchMoved(vantor::Touch* touch, vantor::Event*) {
    // A touch that began off the handle is still claimed, but moves nothing here.
    if (_handle_drag) scrollMove(touch->getDelta().y);
}

void TalkScene::onTouchEnded(vantor::Touch*, vantor::Event*) { _handle_drag = false; }
