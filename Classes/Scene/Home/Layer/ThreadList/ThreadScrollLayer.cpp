/*
 * Turns post replies into a stacked, scrollable list and reacts to its scrolling. setScroll makes
 * a block for each post not yet shown, and calcScroll then sorts, stacks and sizes them and picks
 * the offset; likes and removals go through calcScroll too. Scroll events come back through
 * scrollViewDidScroll, which resizes the view, reports the scroll sum to the panel, asks for older
 * posts and marks posts as read. _is_setting_scroll keeps the offset jumps of setScroll out of
 * that path. Paging and the read walk need _blocks in the order calcScroll leaves.
 */
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"

namespace {

using Block = ThreadScrollLayer::CommentBlockSprite;

// Ids that are not readable numbers all have the key 0, so they tie at the old end and the stable
// sort keeps them in order of arrival.
bool byNumericId(const Block* a, const Block* b) { return a->getNumericId() < b->getNumericId(); }

// The panel and the town are the list's ancestors whenever it is in them: the way up is
// short, where a search from the scene's root would walk the whole town and every block
// on each scroll event. Elsewhere the scene is searched as usual.
vantor::Node* findNamed(vantor::Node* from, const std::string& name) {
    // The walk starts at the parent, so a node is not matched against its own name here.
    for (vantor::Node* n = from->getParent(); n != nullptr; n = n->getParent()) {
        if (n->getName() == name) return n;
    }
    return Utility::searchNodeByName(from, name);
}

} // namespace

ThreadScrollLayer* ThreadScrollLayer::create(float bottomPositionY, int categorySubId) {
    auto* layer = new ThreadScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(bottomPositionY, categorySubId));
}

bool ThreadScrollLayer::init(float bottomPositionY, int categorySubId) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ThreadScrollLayer::init()");
    _category_sub_id = categorySubId;
    _bottom_position_y = bottomPositionY;
    setName("ThreadScrollLayer");
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);

    _touch_listener = popup_parts::routeTouchesToLayer(this, false);

    _scroll_view = threadpost::addPostListView(this, this, kScrollViewZ, _container);
    return true;
}

ThreadScrollLayer::~ThreadScrollLayer() {
    leaveSockets();
    if (_scroll_view != nullptr) _scroll_view->setDelegate(nullptr);
}

void ThreadScrollLayer::leaveSockets() { threadpost::leaveSockets(this); }

void ThreadScrollLayer::onEnter() {
    Layer::onEnter();
    // init only stores the lower edge. A move by 0 clamps it, places the view and sizes it, now
    // that the layer is in the scene and the panel can be found for its height.
    updateBottomPositionY(0);
}

void ThreadScrollLayer::onExit() {
    leaveSockets();
    Layer::onExit();
}

// --- geometry ---

float ThreadScrollLayer::maxBottom() const {
    vantor::Node* panel = findNamed(const_cast<ThreadScrollLayer*>(this), "ThreadListLayer");
    const float height = panel != nullptr ? panel->getContentSize().height : 1280.f;
    return height - threadboard::kTopMargin;
}

void ThreadScrollLayer::updateBottomPositionY(float dy) {
    _bottom_position_y += dy;
    // The upper limit is applied last, so it wins if a low panel puts it under kMinBottom.
    _bottom_position_y = std::max(_bottom_position_y, threadboard::kMinBottom);
    _bottom_position_y = std::min(_bottom_position_y, maxBottom());
    _scroll_view->setPosition(360, _bottom_position_y + kScrollViewLift);
    updateViewSizeOfScrollView();
    const vantor::Vec2 offset = _scroll_view->getContentOffset();
    _scroll_view->setContentOffset(vantor::Vec2(offset.x, offset.y - dy));
}

void ThreadScrollLayer::updateViewSizeOfScrollView() {
    // a is the room still held by the bars. With the lower edge at 100, a sum of 0 gives 1280 -
    // 100 - 198 = 982, a sum of 50 gives 1032, and from 198 on the height stays at 1180. A
    // negative sum counts as 0.
    const float a = std::min(std::max(kTopArea - _continuous_scroll_sum_y, 0.f), kTopArea);
    const float height = std::max(1280.f - _bottom_position_y - a, 0.f);
    _scroll_view->setViewSize(vantor::Size(720, height));
}

void ThreadScrollLayer::updateContinuousScrollSumY(float dy) { _continuous_scroll_sum_y += dy; }

bool ThreadScrollLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    // Scrolling adds to the sum without a limit. Cutting it back at each touch lets the bars
    // answer a change of direction soon, where a sum of 900 would first have to be scrolled all
    // the way down again.
    _continuous_scroll_sum_y = std::min(std::max(_continuous_scroll_sum_y, 0.f), threadboard::kMaxCollapse);
    return true;
}

void ThreadScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ThreadScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void ThreadScrollLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// --- posts ---

long long ThreadScrollLayer::numericId(const std::string& writeThreadId) {
    // 18 digits always fit in 64 bits; a longer or non-decimal text sorts with 0.
    if (writeThreadId.empty() || writeThreadId.size() > 18) return 0;
    long long value = 0;
    for (char c : writeThreadId) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

void ThreadScrollLayer::setScroll(const json11::Json& list, const std::string& searchText) {
    // While this is set, scrollViewDidScroll only zeroes _last_offset_y, so the offset changes
    // below neither move the bars nor request a page nor mark posts as read.
    _is_setting_scroll = true;
    const json11::Json::array& posts = list.array_items();
    _search_text = searchText;

    bool stick = _blocks.empty();
    if (!stick && posts.size() == 1) {
        const json11::Json own(fromString<int>(SaveData::loadString("user_master_id")));
        // This compares JSON values, so the post must carry the author's id as a number; the same
        // digits as a string do not match.
        stick = posts[0]["user_master_id"] == own;
    }
    if (!stick) {
        const float view = _scroll_view->getViewSize().height;
        // The newest end lies at view - content height. With a view of 1000 and a content of 3000
        // that is -2000, and an offset below -1900 sticks.
        stick = _scroll_view->getContentOffset().y < view - static_cast<float>(_content_height) + kStickDistance;
    }

    QelVector<int> ngUserIds;
    // Without a town scene or its layer the list of blocked ids stays empty and no post is hidden.
    if (auto* town = dynamic_cast<TownScene*>(findNamed(this, "TownScene"))) {
        if (TownLayer* layer = town->getTownLayer()) ngUserIds = layer->getNgUserList();
    }

    const bool single = posts.size() == 1;
    for (const json11::Json& post : posts) {
        const std::string& id = post["write_thread_id"].string_value();
        // The insert fails for an id already in the list, which also covers a repeat within this
        // reply. Posts without a string id read as "", so only the first of them gets a block.
        if (!_shown_ids.insert(id).second) continue;
        CommentBlockSprite* block = CommentBlockSprite::create();
        _container->addChild(block);
        block->setBlock(post, [](vantor::Ref*) {}, _scroll_view, single, ngUserIds);
        _blocks.push_back(block);
        // The flag makes calcScroll leave the block out of the height, and the scale hides it. It
        // stays in _blocks, so its id still counts for order and paging.
        if (ngUserIds.find(post["user_master_id"].int_value())) {
            block->setIsNg(true);
            block->setScale(0);
        }
        const float height = block->getContentSize().height;
        const vantor::Size content = _scroll_view->getContentSize();
        // This size is provisional and includes hidden blocks; calcScroll uses it as the old
        // height and corrects the offset by the difference.
        _scroll_view->setContentSize(vantor::Size(720, content.height + height));
        // Older posts go in below those on screen, so the offset drops by their height to keep the
        // picture still. A lone post gets no shift here, as a newer one is added above.
        if (posts.size() > 1) {
            const vantor::Vec2 offset = _scroll_view->getContentOffset();
            _scroll_view->setContentOffset(vantor::Vec2(offset.x, offset.y - height));
        }
    }
    calcScroll(stick);
    // Cleared only after calcScroll, whose own offset change must be ignored as well.
    _is_setting_scroll = false;
}

void ThreadScrollLayer::calcScroll(bool stick) {
    // Size and offset are read before the layout changes them; the branch without stick needs both
    // old values.
    const float h0 = _scroll_view->getContentSize().height;
    const float y0 = _scroll_view->getContentOffset().y;

    // The blocks before the first one out of order are sorted already (the list as the
    // last layout left it); the new ones are sorted and merged in. Both steps are stable,
    // so this is the stable sort of the whole list at the cost of the new blocks.
    const auto unsorted = std::is_sorted_until(_blocks.begin(), _blocks.end(), byNumericId);
    if (unsorted != _blocks.end()) {
        std::stable_sort(unsorted, _blocks.end(), byNumericId);
        std::inplace_merge(_blocks.begin(), unsorted, _blocks.end(), byNumericId);
    }

    _content_height = 0;
    int y = 0;
    for (CommentBlockSprite* block : _blocks) {
        if (block->getIsNg()) continue;
        const float height = block->getContentSize().height;
        _content_height = static_cast<int>(static_cast<float>(_content_height) + height);
        y += static_cast<int>(height);
        // A block hangs down from its origin, so y is its upper edge, taken after adding its
        // height. Heights of 200 and 300 give positions 200 and 500, with the oldest block lowest.
        block->setPosition(0, static_cast<float>(y));
    }
    _scroll_view->setContentSize(vantor::Size(720, static_cast<float>(_content_height)));

    const float view = _scroll_view->getViewSize().height;
    if (stick) {
        QelConsoleUtil::Log("開始位置：%f", _scroll_view->maxContainerOffset().y);
        // Puts the upper end of the content at the upper end of the view. Content shorter than the
        // view gets a positive offset and hangs from the top.
        _scroll_view->setContentOffset(vantor::Vec2(0, view - static_cast<float>(_content_height)));
    } else {
        // Keeps the distance to the newest end. Say setScroll took 3000 at -500 to 3400 at -900
        // for two posts of 200, one of them hidden: the real height is 3200, so the offset becomes
        // -900 + 200 = -700.
        _scroll_view->setContentOffset(vantor::Vec2(0, y0 - (static_cast<float>(_content_height) - h0)));
    }
}

void ThreadScrollLayer::getWriteThead(int categorySubId, const std::string& lastId, const std::string& searchText) {
    TalkSocketArea::emit(ThreadEvents::kGetWriteThread, ThreadEvents::getWriteThreadOlder(categorySubId, lastId, searchText));
}

void ThreadScrollLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    if (view != _scroll_view) return;
    if (_is_setting_scroll) {
        _last_offset_y = 0;
        return;
    }
    const float offsetY = _scroll_view->getContentOffset().y;
    // A last offset of 0 means there is nothing to compare with, so the first event after a reply
    // only records its offset. A drawer drag shifts the offset through updateBottomPositionY and
    // must not count as scrolling.
    if (!_is_drawer_moving && _last_offset_y != 0) {
        updateContinuousScrollSumY(offsetY - _last_offset_y);
        updateViewSizeOfScrollView();
        if (auto* panel = dynamic_cast<ThreadListLayer*>(findNamed(this, "ThreadListLayer"))) {
            panel->updateUpperAreaContentsHeight(_continuous_scroll_sum_y);
        }
    }
    _last_offset_y = offsetY;

    // Read only now, because updateViewSizeOfScrollView may just have changed it.
    const float viewHeight = _scroll_view->getViewSize().height;
    // Offset 0 shows the oldest end at the lower edge of the view, so values from -300 upwards are
    // close enough to ask for more.
    if (!_is_loading && static_cast<float>(_content_height) > viewHeight && offsetY >= -kPagingDistance &&
        !_blocks.empty()) {
        // The flag is released by the timer and not by the reply, so a request without an answer
        // does not stop paging for good.
        _is_loading = true;
        const std::string oldest = _blocks.front()->_write_thread_id;
        QelConsoleUtil::Log("スクロール成功:%s", oldest.c_str());
        getWriteThead(_category_sub_id, oldest, _search_text);
        runAction(vantor::Sequence::create(vantor::DelayTime::create(kPagingInterval),
                                           vantor::CallFunc::create([this] { _is_loading = false; })));
    }

    // d only grows from the newest block down, so the walk ends past the band.
    const float depth = offsetY > -10.f ? kReadBandAtOldest : kReadBand;
    // top is the height of content above the view. Offset -1800, content 3000 and view 1000 give
    // 200, so blocks whose upper edge d lies from about 200 to below 600 count as read.
    const float top = offsetY + static_cast<float>(_content_height) - viewHeight;
    float d = 0;
    for (auto it = _blocks.rbegin(); it != _blocks.rend(); ++it) {
        if (d >= top + depth) break;
        CommentBlockSprite* block = *it;
        // The slack of one point lets the newest block, at d = 0, pass when top is 0.
        if (d > top - 1 && !block->_is_already_read) {
            AlreadyReadThreadStorage::getInstance()->addAlreadyRead(block->_write_thread_id);
            block->_is_already_read = true;
            if (block->_mark_unread != nullptr) block->_mark_unread->runAction(vantor::FadeOut::create(kUnreadFade));
        }
        // Hidden blocks take no room in the layout, so they must not move d either.
        if (!block->getIsNg()) d += block->getContentSize().height;
    }
}

void ThreadScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

// --- room socket events ---

void ThreadScrollLayer::receiveLikeResponse(std::string data) {
    const ThreadReplies::LikeResult like = ThreadReplies::readLikeResult(data);
    for (CommentBlockSprite* block : _blocks) {
        if (block->_write_thread_id != like.write_thread_id) continue;
        // Both flags can be set in one reply; the count then ends where it was and the like is on.
        if (like.remove_my_like) {
            block->_like_sended = false;
            block->_like_count -= 1;
        }
        if (like.add_my_like) {
            block->_like_sended = true;
            block->_like_count += 1;
        }
        block->calcBlock();
    }
    // calcBlock lays the block out again, so the stack is rebuilt around its height without
    // leaving the reader's place.
    calcScroll(false);
}

void ThreadScrollLayer::receiveFinishEditWriteThread(std::string data) {
    if (auto* panel = dynamic_cast<ThreadListLayer*>(findNamed(this, "ThreadListLayer"))) {
        panel->showNotificationBar(kEditedText);
    }
    removeThreadFromDisplay(ThreadReplies::readFinishedId(data, "write_thread_id"));
}

void ThreadScrollLayer::receiveFinishRemoveWriteThread(std::string data) {
    if (auto* panel = dynamic_cast<ThreadListLayer*>(findNamed(this, "ThreadListLayer"))) {
        panel->showNotificationBar(kRemovedText);
    }
    removeThreadFromDisplay(ThreadReplies::readFinishedId(data, "write_thread_id"));
}

void ThreadScrollLayer::removeThreadFromDisplay(const std::string& writeThreadId) {
    for (auto it = _blocks.begin(); it != _blocks.end();) {
        if ((*it)->_write_thread_id == writeThreadId) {
            CommentBlockSprite* block = *it;
            // The block leaves _blocks before its parent lets go of it, since the list holds plain
            // pointers and the container's reference may be the last.
            it = _blocks.erase(it);
            block->removeFromParent();
        } else {
            ++it;
        }
    }
    // Forgetting the id lets setScroll accept the post again, which an edited post needs to
    // reappear.
    _shown_ids.erase(writeThreadId);
    calcScroll(false);
}
