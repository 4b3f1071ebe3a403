/*
 * Runs one category's board as a panel of tagged child nodes. Entering the scene joins the sockets
 * and builds the clipping node before the contents, because the write bar is placed inside it. A
 * repeating poll emits a request, the answer arrives in receiveGetWriteThread, and a delayed
 * action hands it to the post list. The lower edge, _bottom_position_y, is shared by the stencil,
 * the drawer bar, the background, the list and the detail; after init it changes in
 * updateBottomPositionY, which moves them together.
 */
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include <algorithm>

#include "2d/ClippingNode.h"
#include "2d/ClippingRectangleNode.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupParts.h"
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"

namespace {

// The target is absolute, with y at 0: x -720 is one screen width to the left, 0 the resting place
// and 720 one width to the right. The move starts fast and slows down towards its end.
vantor::FiniteTimeAction* slideTo(float x) {
    return vantor::EaseExponentialOut::create(
        vantor::MoveTo::create(ThreadListLayer::kSlideDuration, vantor::Vec2(x, 0)));
}

} // namespace

ThreadListLayer* ThreadListLayer::create(int categorySubId, const std::string& name) {
    auto* layer = new ThreadListLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(categorySubId, name));
}

bool ThreadListLayer::init(int categorySubId, const std::string& name) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ThreadListLayer::init()");
    setName("ThreadListLayer");
    _category_sub_id = categorySubId;
    _title = name;
    // 100 lies under the lower limit of 200, so the updateBottomPositionY(0) that ends
    // recreateContents raises it to 200 on a panel at least 304 high.
    _bottom_position_y = kInitialBottom;
    return true;
}

// Covers a panel that is destroyed without an onExit just before, so that neither socket is left
// with a pointer to it.
ThreadListLayer::~ThreadListLayer() { leaveSockets(); }

void ThreadListLayer::leaveSockets() { threadpost::leaveSockets(this); }

void ThreadListLayer::onEnter() {
    Layer::onEnter();
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);
    createClippingNode();
    initEventListener();
    initTapControlLayer();
    recreateContents();
}

void ThreadListLayer::onExit() {
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    leaveSockets();
    Layer::onExit();
}

// --- building ---

void ThreadListLayer::createClippingNode() {
    removeChildByTag(TAG_CLIP, true);
    _stencil = vantor::Sprite::create();
    _stencil->setTextureRect(vantor::Rect(0, 0, 720, 1280));
    // With the anchor at the bottom left, the stencil's y is the lowest visible line, so following
    // the drawer takes a single setPositionY.
    _stencil->setAnchorPoint(vantor::Vec2(0, 0));
    _stencil->setPosition(0, _bottom_position_y);
    _clipping_node = vantor::ClippingNode::create(_stencil);
    _clipping_node->setAlphaThreshold(0.01f);
    addChild(_clipping_node, TAG_CLIP, TAG_CLIP);
}

void ThreadListLayer::initEventListener() {
    if (_touch_listener != nullptr) vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(_touch_listener);
    _touch_listener = popup_parts::swallowAllTouches(this);
}

void ThreadListLayer::initTapControlLayer() {
    removeChildByTag(TAG_DRAWER_TOUCH, true);
    vantor::Layer* control = vantor::Layer::create();
    // With scene graph priority the topmost node is asked first: z 6 comes after the title bar (7)
    // and before the detail (2) and the list (1), so this layer decides whether a touch gets down
    // to them.
    addChild(control, 6, TAG_DRAWER_TOUCH);
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](vantor::Touch* touch, vantor::Event*) {
        _is_dragging_drawer = false;
        if (Utility::containsPoint(getChildByTag(TAG_DRAWER_BAR), touch->getLocation())) {
            _is_dragging_drawer = true;
            if (_thread_scroll_layer != nullptr) {
                // The list must not scroll along while the bar is dragged. onTouchEnded turns
                // scrolling on again.
                _thread_scroll_layer->getScrollView()->setTouchEnabled(false);
                _thread_scroll_layer->setIsDrawerMoving(true);
            }
        }
        // With the edge at 200, a touch at y 300 is passed on and one at y 150 is claimed. The bar
        // hangs down from the edge by its top anchor, so a touch on it belongs to the claimed ones
        // and gets its onTouchEnded.
        if (touch->getLocation().y > _bottom_position_y) {
            if (_thread_scroll_layer != nullptr) _thread_scroll_layer->setIsDrawerMoving(false);
            return false;
        }
        return true;
    };
    listener->onTouchMoved = [this](vantor::Touch* touch, vantor::Event*) {
        // A claimed touch that began beside the bar moves nothing; it is only kept from the nodes
        // behind.
        if (getChildByTag(TAG_DRAWER_BAR) == nullptr || !_is_dragging_drawer) return;
        QelConsoleUtil::Log("touch->getDelta().y : %f", touch->getDelta().y);
        // getDelta is the step since the previous move event, which is why updateBottomPositionY
        // takes a difference and not a height.
        updateBottomPositionY(touch->getDelta().y);
    };
    listener->onTouchEnded = [this](vantor::Touch*, vantor::Event*) {
        if (_thread_scroll_layer == nullptr) return;
        _thread_scroll_layer->getScrollView()->setTouchEnabled(true);
        _thread_scroll_layer->setIsDrawerMoving(false);
    };
    // A cancelled touch has to restore scrolling too, or the list would stay frozen. The handler
    // is copied here, so this line must follow the assignment of onTouchEnded.
    listener->onTouchCancelled = listener->onTouchEnded;
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, control);
}

void ThreadListLayer::recreateContents() {
    _search_text = "";
    removeChildByTag(TAG_HEADER, true);
    HeaderData* data = HeaderData::create();
    data->setSearchPlaceholderText(kSearchPlaceholder);
    data->setTitle(_title);
    data->setOnTouchReturnButton([this] { close(); });
    data->setOnInputSearchBox([this](std::string text) { onInputSearchBox(text); });
    data->setOnEndSearch([this] { onEndSearch(); });
    addChild(HeaderLayer::create(data, HeaderLayer::GREEN), 7, TAG_HEADER);

    if (_edit_block_node != nullptr) _edit_block_node->removeFromParent();
    _edit_block_node = EditBlockNode::create();
    _edit_block_node->setPosition(360, kEditBlockY);
    _clipping_node->addChild(_edit_block_node, 0, 0);

    replaceThreadScrollLayer();

    unschedule(kPollKey);
    schedule([this](float dt) { onUpdate(dt); }, threadboard::kPollInterval, vantor::REPEAT_FOREVER, threadboard::kFirstPollDelay, kPollKey);
    // A step of 0 still applies the limits and places the parts, and this call is what first
    // creates the drawer bar and the background.
    updateBottomPositionY(0);
}

void ThreadListLayer::replaceThreadScrollLayer() {
    // Removing the old list may destroy it, so the pointer is not used again before the next line
    // overwrites it.
    if (_thread_scroll_layer != nullptr) _thread_scroll_layer->removeFromParentAndCleanup(true);
    _thread_scroll_layer = ThreadScrollLayer::create(_bottom_position_y, _category_sub_id);
    _thread_scroll_layer->setPosition(0, 0);
    addChild(_thread_scroll_layer, TAG_SCROLL, TAG_SCROLL);
}

void ThreadListLayer::onUpdate(float) { getRecentWriteThread(); }

// --- the list ---

void ThreadListLayer::getRecentWriteThread() {
    TalkSocketArea::emit(ThreadEvents::kGetWriteThread, ThreadEvents::getWriteThreadNewest(_category_sub_id, _search_text));
}

void ThreadListLayer::onInputSearchBox(std::string text) {
    QelConsoleUtil::Log("onInputSearchBox() start. text=%s", text.c_str());
    // An input event that leaves the text unchanged sends no request.
    if (text != _search_text) {
        _search_text = text;
        getRecentWriteThread();
    }
    QelConsoleUtil::Log("onInputSearchBox() end");
}

void ThreadListLayer::onEndSearch() {
    _search_text = "";
    // Asked for at once, because the next poll could be up to 5 s away and the filtered posts
    // would stay until then.
    getRecentWriteThread();
}

void ThreadListLayer::receiveGetWriteThread(std::string data) {
    const json11::Json reply = ThreadReplies::parse(data);
    const json11::Json list = reply["talk_list"];
    // A missing key yields an empty string in json11, so a reply without a search text counts as
    // one for the unfiltered list.
    const std::string searchText = reply["search_text"].string_value();
    QelConsoleUtil::Log("message=%s", data.c_str());
    updateThreadScrollLayer(searchText, list);
}

void ThreadListLayer::updateThreadScrollLayer(const std::string& searchText, const json11::Json& list) {
    // The text and the posts are captured by value because this function returns before the action
    // runs. The action belongs to this node, so removing the panel with cleanup drops it and the
    // captured this is not used afterwards.
    runAction(vantor::Sequence::create(
        vantor::DelayTime::create(kReplyDelay), vantor::CallFunc::create([this, searchText, list] {
            const std::string shown = _thread_scroll_layer != nullptr ? _thread_scroll_layer->getSearchText() : "";
            QelConsoleUtil::Log("search_text=%s, json=%s", shown.c_str(), searchText.c_str());
            // If the list shows "" and the reply is for "cat", the old posts go together with
            // their list; if both are "cat", the list stays and receives the new page. Either way
            // a list exists for the next line.
            if (_thread_scroll_layer == nullptr || shown != searchText) replaceThreadScrollLayer();
            _thread_scroll_layer->setScroll(list, searchText);
        })));
}

// --- geometry ---

void ThreadListLayer::updateBottomPositionY(float dy) {
    _bottom_position_y += dy;
    // On a panel 1280 high the edge stays within 200 and 1176. The upper limit is applied last, so
    // it wins on a panel lower than 304.
    _bottom_position_y = std::max(_bottom_position_y, threadboard::kMinBottom);
    _bottom_position_y = std::min(_bottom_position_y, getContentSize().height - threadboard::kTopMargin);
    if (_stencil != nullptr) _stencil->setPositionY(_bottom_position_y);
    // The list and the detail get the raw step, not the clamped one: with the edge at 210 and dy
    // -30 the panel stops at 200, yet both are told -30. They have to apply the limits of
    // ThreadBoardLayout.h themselves.
    if (_thread_scroll_layer != nullptr) _thread_scroll_layer->updateBottomPositionY(dy);
    if (auto* reply = dynamic_cast<ThreadReplyLayer*>(getChildByTag(TAG_REPLY))) reply->updateBottomPositionY(dy);

    vantor::Node* bar = getChildByTag(TAG_DRAWER_BAR);
    // Made on the first call and found by its tag afterwards. If the picture cannot be loaded, the
    // bar is left out and tried again on the next call; the background below works the same way.
    if (bar == nullptr) {
        if (vantor::Sprite* sprite = vantor::Sprite::create("init/Thread/list_drawer_bar.png")) {
            sprite->setAnchorPoint(vantor::Vec2(0.5f, 1));
            addChild(sprite, 5, TAG_DRAWER_BAR);
            bar = sprite;
        }
    }
    if (bar != nullptr) bar->setPosition(360, _bottom_position_y);
    vantor::Node* back = getChildByTag(TAG_BACK);
    if (back == nullptr) {
        if (vantor::Sprite* sprite = vantor::Sprite::create("init/Thread/back.png")) {
            sprite->setAnchorPoint(vantor::Vec2(0, 0));
            addChild(sprite, 0, TAG_BACK);
            back = sprite;
        }
    }
    if (back != nullptr) back->setPosition(0, _bottom_position_y);
}

void ThreadListLayer::updateUpperAreaContentsHeight(float h) {
    // A negative h counts as 0, so the bars never sink below their resting place; an h of 200
    // counts as 156 and puts the write bar at 1172 + 156 = 1328.
    h = std::min(std::max(h, 0.f), threadboard::kMaxCollapse);
    if (_clipping_node != nullptr) {
        // Tag 0 inside the clipping node is the write bar, which recreateContents added there.
        if (vantor::Node* bar = _clipping_node->getChildByTag(0)) bar->setPositionY(kEditBlockY + h);
    }
    if (auto* header = dynamic_cast<HeaderLayer*>(getChildByTag(TAG_HEADER))) header->updateHeaderBackPositionYFromStanderd(h);
}

// --- the thread detail ---

void ThreadListLayer::slideOutThreadListContents() {
    // The background and the drawer bar are not in this list: they stay where they are and frame
    // the detail as well.
    for (int tag : {TAG_SCROLL, TAG_CLIP, TAG_HEADER}) {
        if (vantor::Node* child = getChildByTag(tag)) child->runAction(slideTo(-720));
    }
}

void ThreadListLayer::slideInThreadListContents() {
    for (int tag : {TAG_SCROLL, TAG_CLIP, TAG_HEADER}) {
        if (vantor::Node* child = getChildByTag(tag)) child->runAction(slideTo(0));
    }
}

void ThreadListLayer::createAndSlideInThreadReplyLayer(const std::string& writeThreadId, bool openReply,
                                                       QelVector<int> ngUserIds) {
    ThreadReplyLayer* reply = ThreadReplyLayer::create(_bottom_position_y, writeThreadId, openReply, ngUserIds, [this] {
        // Detail and panel are looked up by name when the callback runs, so a detail that has
        // already gone is simply skipped.
        if (vantor::Node* detail = Utility::searchNodeByName(this, "ThreadReplyLayer")) {
            // The detail leaves the tree only at the end of its slide, so existThreadReplyLayer
            // still returns true for 0.3 s after the callback.
            detail->runAction(vantor::Sequence::create(slideTo(720), vantor::RemoveSelf::create()));
        }
        if (auto* panel = dynamic_cast<ThreadListLayer*>(Utility::searchNodeByName(this, "ThreadListLayer"))) {
            panel->slideInThreadListContents();
        }
    });
    if (reply != nullptr) addChild(reply, TAG_REPLY, TAG_REPLY);
}

bool ThreadListLayer::existThreadReplyLayer() { return getChildByTag(TAG_REPLY) != nullptr; }

// Puts the open detail one screen width to the right and moves it in to x 0 at even speed, without
// the easing of slideTo. It removes nothing, and it does nothing while no detail is open, so the
// detail must have been added before.
void ThreadListLayer::removeAndSlideOutThreadReplyLayer() {
    if (vantor::Node* reply = getChildByTag(TAG_REPLY)) {
        reply->setPosition(720, 0);
        reply->runAction(vantor::MoveTo::create(kSlideDuration, vantor::Vec2(0, 0)));
    }
}

// --- notification bar ---

void ThreadListLayer::showNotificationBar(const std::string& text) {
    threadpost::showNotificationBar(this, _notification_bar_tag, kNotificationBarZ, text);
}

// --- closing ---

void ThreadListLayer::close() {
    HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    if (town == nullptr) {
        removeFromParentAndCleanup(true);
        return;
    }
    // A tap while the zoom still animates is ignored; in a town that is not zoomed in
    // (nothing to undo) the panel still closes.
    if (town->isZooming()) return;
    if (town->isZoomedIn()) town->resetZoom();
    if (TownLayer* layer = town->getTownLayer()) layer->checkEventClear();
    // This may destroy the panel, so it comes last and no member is touched after it.
    removeFromParentAndCleanup(true);
}

// --- the write bar ---

ThreadListLayer::EditBlockNode* ThreadListLayer::EditBlockNode::create() {
    auto* node = new EditBlockNode();
    return vantor::autoreleaseIfInit(node, node->init());
}

bool ThreadListLayer::EditBlockNode::init() {
    if (!Node::init()) return false;
    vantor::Label* prompt = QELFontUtil::createWithTTFBySystemFontArgument("コメントを書く", "Helvetica", 29.9f);
    prompt->setTextColor(vantor::Color4B(132, 140, 152, 255));
    prompt->setAnchorPoint(vantor::Vec2(0, 0.5f));
    // Positions are relative to the node at (360, 1172): the prompt starts at x 100 and the
    // thumbnail at x 10, both centred on y 1127.
    prompt->setPosition(-260, -45);
    prompt->setHorizontalAlignment(vantor::TextHAlignment::Left);
    addChild(prompt, 300);

    // Both faces use the same picture, so a press shows no change. The prompt (z 300) and the
    // thumbnail (z 100) are drawn over the item (z 80), which still takes the tap because neither
    // of them listens for touches.
    auto* item = vantor::MenuItemImage::create("init/Thread/bk_comment.png", "init/Thread/bk_comment.png",
                                               [this](vantor::Ref*) { onTouchWrite(); });
    item->setAnchorPoint(vantor::Vec2(0.5f, 1));
    vantor::Menu* menu = vantor::Menu::createWithItem(item);
    menu->setPosition(0, 0);
    addChild(menu, 80);

    // Without the placeholder picture there is no sprite to load into, so the portrait is not
    // requested either.
    if (vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png")) {
        thumbnail->setScale(0.7f);
        thumbnail->setAnchorPoint(vantor::Vec2(0, 0.5f));
        thumbnail->setPosition(-350, -45);
        addChild(thumbnail, 100);
        TalkScene::getThumbnailRequest(thumbnail, fromString<int>(SaveData::loadString("user_master_id")));
    }
    return true;
}

void ThreadListLayer::EditBlockNode::onTouchWrite() {
    // The post writer opens over the town (z 17); on the category map, without a town,
    // there is nowhere to put it.
    auto* panel = dynamic_cast<ThreadListLayer*>(Utility::searchNodeByName(this, "ThreadListLayer"));
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    if (panel == nullptr || town == nullptr) return;
    QelConsoleUtil::Log("ThreadListLayer::EditBlockNode write category=%d", panel->getCategorySubId());
    if (ThreadWriteLayer* writer = ThreadWriteLayer::createForCreateWriteThread(panel->getCategorySubId())) {
        town->addChild(writer, threadboard::kWriterZ);
    }
}
