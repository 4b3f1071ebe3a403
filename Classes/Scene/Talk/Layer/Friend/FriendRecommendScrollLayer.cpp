#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"

#include <algorithm>
#include <unordered_set>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

using json11::Json;

namespace {

constexpr const char* kWhiteRow = "init/Talk/bk_chat_white94.png";

vantor::Label* label(const std::string& text, float size, const vantor::Color4B& colour) {
    vantor::Label* l = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    l->setTextColor(colour);
    return l;
}

vantor::Sprite* plainSprite(float width, float height) {
    vantor::Sprite* s = vantor::Sprite::create();
    s->setTextureRect(vantor::Rect(0, 0, width, height));
    return s;
}

} // namespace

// --- Row ---

FriendRecommendScrollLayer::CheckBlockSprite* FriendRecommendScrollLayer::CheckBlockSprite::create() {
    auto* row = new CheckBlockSprite();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    delete row;
    return nullptr;
}

void FriendRecommendScrollLayer::CheckBlockSprite::setFriend(const Json& user, const std::function<void(vantor::Ref*)>& onTap,
                                                             FriendRecommendScrollLayer* screen) {
    user_master_id = user["user_master_id"].int_value();
    user_name = user["user_name"].string_value();
    comment = user["comment"].string_value();
    relations = user["relations"].string_value();

    vantor::Sprite* back = vantor::Sprite::create(kWhiteRow);
    if (back == nullptr) back = plainSprite(720, 94);
    const vantor::Size size = back->getContentSize();
    back->setPosition(vantor::Vec2(size.width / 2, size.height / 2));
    addChild(back, 1);
    setContentSize(size);
    const float h = size.height;

    _name_area = vantor::MenuItemSprite::create(plainSprite(500, h), plainSprite(500, h), onTap);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(_name_area, nullptr);
    _name_area->setPosition(vantor::Vec2::ZERO);
    menu->setPosition(vantor::Vec2(250, h / 2));
    menu->setScrollView(screen != nullptr ? screen->getScrollView() : nullptr, [] {}, [](vantor::Vec2) {});
    addChild(menu, 1);

    vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (thumbnail == nullptr) thumbnail = plainSprite(100, 100);
    thumbnail->setScale(0.8f);
    thumbnail->setPosition(vantor::Vec2(60, h / 2));
    addChild(thumbnail, 150);
    TalkScene::getThumbnailRequest(thumbnail, user_master_id);

    _name_label = label(user_name, 35.1f, vantor::Color4B(43, 43, 43, 255));
    _name_label->setAnchorPoint(vantor::Vec2(0, 0.5f));
    _name_label->setPosition(vantor::Vec2(130, h / 2));
    addChild(_name_label, 200);

    if (EditBoxUtil::isOverUtfLength(comment, 20)) comment = EditBoxUtil::overSubstring(comment, 18) + "…";
    _comment_label = label(comment, 27, vantor::Color4B(184, 189, 199, 255));
    _comment_label->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _comment_label->setPosition(vantor::Vec2(700, 45));
    _comment_label->setDimensions(220, 40);
    addChild(_comment_label, 200);
}

// --- Screen ---

FriendRecommendScrollLayer* FriendRecommendScrollLayer::create() {
    auto* layer = new FriendRecommendScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool FriendRecommendScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("FriendRecommendScrollLayer");

    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    _touch_listener->setSwallowTouches(true);
    _touch_listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    _touch_listener->onTouchMoved = [this](vantor::Touch* t, vantor::Event* e) { onTouchMoved(t, e); };
    _touch_listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);

    _scroll_view = vantor::ScrollView::create();
    _scroll_view->setIgnoreAnchorPointForPosition(false);
    _scroll_view->setAnchorPoint(vantor::Vec2(0, 1));
    _scroll_view->setPosition(vantor::Vec2(0, 1280 - 220));
    _scroll_view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _scroll_view->setBounceable(false);
    _scroll_view->setDelegate(this);
    addChild(_scroll_view, 10);
    _container = vantor::Layer::create();
    _container->setAnchorPoint(vantor::Vec2(0, 1));
    _scroll_view->setContainer(_container);

    backSprite = plainSprite(kPanelWidth, kPanelHeight);
    backSprite->setAnchorPoint(vantor::Vec2(0.5f, 0));
    backSprite->setPosition(vantor::Vec2(360, 0));
    addChild(backSprite, 0);
    setContentSize(backSprite->getContentSize());

    if (vantor::Sprite* shadow = vantor::Sprite::create("init/Talk/back_shadow80.png")) {
        shadow->setAnchorPoint(vantor::Vec2(0.5f, 0));
        shadow->setPosition(vantor::Vec2(360, -200));
        addChild(shadow, 1);
    }
    if (vantor::Sprite* header = vantor::Sprite::create("init/Talk/header_green.png")) {
        header->setPosition(vantor::Vec2(360, 1093));
        addChild(header, 2);
    }
    vantor::Label* title = label("おすすめユーザー", 28, vantor::Color4B::WHITE);
    title->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    title->setPosition(vantor::Vec2(360, 1093));
    addChild(title, 200);

    _return_button = vantor::MenuItemImage::create("init/Talk/bt_return.png", "init/Talk/bt_return.png",
                                                   [this](vantor::Ref*) { close(); });
    vantor::Menu* menu = vantor::Menu::create(_return_button);
    menu->setPosition(vantor::Vec2(45, 1093));
    addChild(menu, 25);
    return true;
}

void FriendRecommendScrollLayer::addFriend(const std::vector<Json>& users) {
    friendList = users;
    calcScroll();
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    if (talk == nullptr) return;
    const float laidOutFor = _scroll_view->getViewSize().height;
    talk->scrollMove(0);
    // The first layout met the engine's default view height; once the drawer has sized the
    // view, the rows are laid out again so the first one shows at the top of the panel.
    if (_scroll_view->getViewSize().height != laidOutFor) calcScroll();
}

void FriendRecommendScrollLayer::calcScroll() {
    std::unordered_set<int> held;
    for (CheckBlockSprite* row : blockList) held.insert(row->user_master_id);
    for (const Json& user : friendList) {
        const int id = user["user_master_id"].int_value();
        if (held.count(id) != 0) continue;
        CheckBlockSprite* row = CheckBlockSprite::create();
        if (row == nullptr) continue;
        vantor::WeakRef<FriendRecommendScrollLayer> self(this);
        row->setFriend(
            user,
            [self, id](vantor::Ref*) {
                FriendRecommendScrollLayer* screen = self.get();
                if (screen == nullptr) return;
                if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(screen, "TalkScene"))) {
                    if (talk->userTapCallback) talk->userTapCallback(id);
                }
            },
            this);
        _container->addChild(row, 1);
        blockList.push_back(row);
        held.insert(id);
    }
    const std::vector<vantor::Node*> created(blockList.begin(), blockList.end());
    const std::vector<vantor::Node*> order = FriendListLayout::sortedByName(
        created, [](vantor::Node* n) -> const std::string& { return static_cast<CheckBlockSprite*>(n)->user_name; });
    _rows.clear();
    for (vantor::Node* row : order) _rows.push_back(row);
    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, 720, true);
}

void FriendRecommendScrollLayer::removeBlock(const std::vector<int>& ids) {
    for (int id : ids) {
        friendList.erase(std::remove_if(friendList.begin(), friendList.end(),
                                        [id](const Json& u) { return u["user_master_id"].int_value() == id; }),
                         friendList.end());
        auto row = std::find_if(blockList.begin(), blockList.end(), [id](CheckBlockSprite* r) { return r->user_master_id == id; });
        if (row != blockList.end()) {
            (*row)->removeFromParentAndCleanup(true);
            blockList.erase(row);
        }
    }
    calcScroll();
}

void FriendRecommendScrollLayer::close() {
    vantor::RefPtr<FriendRecommendScrollLayer> keep(this);
    if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"))) {
        auto& layers = talk->scrollLayers;
        layers.erase(std::remove(layers.begin(), layers.end(), this), layers.end());
        if (talk->pageContainer != nullptr) {
            if (vantor::Node* bar = talk->pageContainer->getChildByName("FriendRecommendScrollLayer_node"))
                bar->removeFromParentAndCleanup(true);
        }
    }
    removeFromParentAndCleanup(true);
}

void FriendRecommendScrollLayer::onSuccess(std::string location) {
    (void)location;
    QelConsoleUtil::Log("FriendRecommendScrollLayer: a location it did not ask for is ignored");
}

bool FriendRecommendScrollLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    return backSprite->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}
void FriendRecommendScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void FriendRecommendScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void FriendRecommendScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void FriendRecommendScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
