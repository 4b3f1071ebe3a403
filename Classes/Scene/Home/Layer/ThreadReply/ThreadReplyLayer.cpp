/*
 * Shows one post with its replies and keeps it current by polling. init only stores its arguments;
 * onEnter sets up the header, the scroll view, the socket delegates and the poll, and onExit
 * leaves the sockets. Each answer reaches receiveGetThreadReply, which builds all blocks when
 * _needs_rebuild is set and otherwise appends only unseen replies. calcScroll then sorts the
 * blocks, stacks them from the bottom up and sets the offset. Socket events change the fields,
 * remove single blocks or set _needs_rebuild for the next answer.
 */
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include <algorithm>

#include "2d/ClippingRectangleNode.h"
#include "2d/MenuItem.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupParts.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareOtherButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Ref.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "net/HostManager.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "ui/Button.h"

namespace {

using Block = ThreadReplyLayer::CommentBlockSprite;
using threadpost::findNamed;

// The order key of a block: the post block 0, a reply 2, the bottom block 3.
int orderKey(vantor::Node* node, const Block** reply) {
    if (const auto* b = dynamic_cast<const Block*>(node)) {
        *reply = b;
        return 2;
    }
    *reply = nullptr;
    return node->getName() == "bottom_block" ? 3 : 0;
}

} // namespace

ThreadReplyLayer* ThreadReplyLayer::create(float bottomPositionY, std::string writeThreadId, bool openReply,
                                           QelVector<int> ngUserIds, std::function<void()> onClose) {
    auto* layer = new ThreadReplyLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(bottomPositionY, std::move(writeThreadId), openReply, std::move(ngUserIds), std::move(onClose)));
}

bool ThreadReplyLayer::init(float bottomPositionY, std::string writeThreadId, bool openReply, QelVector<int> ngUserIds,
                            std::function<void()> onClose) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ThreadReplyLayer::init() %s", writeThreadId.c_str());
    setName("ThreadReplyLayer");
    _write_thread_id = std::move(writeThreadId);
    _open_reply = openReply;
    _ng_user_ids = std::move(ngUserIds);
    _on_close = std::move(onClose);
    _bottom_position_y = bottomPositionY;
    // Set from the start so that the first answer builds the post block and the bottom block.
    _needs_rebuild = true;
    return true;
}

// The sockets and the scroll view know this layer as their delegate, and the view may outlive it,
// so both ties are cut here. This also covers a layer destroyed without a preceding onExit.
ThreadReplyLayer::~ThreadReplyLayer() {
    leaveSockets();
    if (_scroll_view != nullptr) _scroll_view->setDelegate(nullptr);
}

void ThreadReplyLayer::leaveSockets() { threadpost::leaveSockets(this); }

// Can run more than once for the same layer. The touch listener, the header and the poll are
// removed before they are set up again, while the scroll view is made once and keeps its blocks.
void ThreadReplyLayer::onEnter() {
    Layer::onEnter();
    setAnchorPoint(vantor::Vec2(0.5f, 1));

    if (_touch_listener != nullptr) vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(_touch_listener);
    // While scrolling, _header_offset adds up without bounds. This step pulls it back into 0 to
    // kHeaderSlide, so that distance scrolled beyond the header's travel need not be undone before
    // the header moves again.
    _touch_listener = popup_parts::swallowAllTouches(
        this, [this] { _header_offset = std::min(std::max(_header_offset, 0.f), kHeaderSlide); });

    removeChildByTag(_header_tag, true);
    HeaderData* data = HeaderData::create();
    data->setTitle("");
    vantor::WeakRef<ThreadReplyLayer> self(this);
    data->setOnTouchReturnButton([self] {
        if (ThreadReplyLayer* detail = self.get()) detail->Finish();
    });
    addChild(HeaderLayer::create(data, HeaderLayer::GREEN), kHeaderZ, _header_tag);

    if (_scroll_view == nullptr) _scroll_view = threadpost::addPostListView(this, this, kScrollViewZ, _container);
    // A step of zero moves nothing but applies the bounds and gives the view its first position
    // and size.
    updateBottomPositionY(0);

    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);

    // Dropping the timer of an earlier entry first leaves one poll running under this key.
    unschedule(kPollKey);
    schedule([this](float dt) { onUpdate(dt); }, threadboard::kPollInterval, vantor::REPEAT_FOREVER, threadboard::kFirstPollDelay, kPollKey);

    if (_open_reply) {
        runAction(vantor::Sequence::create(vantor::DelayTime::create(kWriterDelay),
                                           vantor::CallFunc::create([this] { openReplyWriter(); })));
    }
}

void ThreadReplyLayer::onExit() {
    Layer::onExit();
    leaveSockets();
}

void ThreadReplyLayer::Finish() {
    if (!_on_close) return;
    // The opener may take the detail out at once: keep it alive through the call.
    retain();
    // A copy is called, so the running function stays intact even if _on_close is changed during
    // the call.
    const std::function<void()> onClose = _on_close;
    onClose();
    release();
}

// --- geometry ---

float ThreadReplyLayer::bottomLimit() const {
    vantor::Node* panel = findNamed(const_cast<ThreadReplyLayer*>(this), "ThreadListLayer");
    if (panel == nullptr) return kBottomWithoutPanel;
    return panel->getContentSize().height - kHeaderArea + 4;
}

// Moves the lower edge of the visible area by dy, within kMinBottom and bottomLimit; the upper
// bound is applied last and wins if the two cross. With dy 200 inside the bounds the view rises by
// 200 and the offset drops by 200, so the posts stay where they are on the screen.
void ThreadReplyLayer::updateBottomPositionY(float dy) {
    _bottom_position_y += dy;
    if (_bottom_position_y < threadboard::kMinBottom) _bottom_position_y = threadboard::kMinBottom;
    const float limit = bottomLimit();
    if (_bottom_position_y >= limit) _bottom_position_y = limit;
    if (_scroll_view == nullptr) return;
    _scroll_view->setPosition(360, _bottom_position_y + kScrollViewLift);
    const vantor::Vec2 offset = _scroll_view->getContentOffset();
    _scroll_view->setContentOffset(vantor::Vec2(offset.x, offset.y - dy));
    updateViewSizeOfScrollView();
}

void ThreadReplyLayer::updateViewSizeOfScrollView() {
    if (_scroll_view == nullptr) return;
    // Only the part of the header still in view takes room from the list. When the header has
    // moved up by 50 the list gains 50, and the clamp stops this once the header area is used up.
    // A bottom edge above the remaining space gives height 0, not a negative one.
    const float a = std::min(std::max(kHeaderArea - _header_offset, 0.f), kHeaderArea);
    float h = 1280.f - _bottom_position_y - a;
    if (h <= 0) h = 0;
    _scroll_view->setViewSize(vantor::Size(720, h));
}

void ThreadReplyLayer::updateHeaderPosition(float offset) {
    offset = std::min(std::max(offset, 0.f), kHeaderSlide);
    if (auto* header = dynamic_cast<HeaderLayer*>(getChildByTag(_header_tag))) header->updateHeaderBackPositionYFromStanderd(offset);
}

void ThreadReplyLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    if (view != _scroll_view) return;
    // Offset changes made by calcScroll are layout, not a finger. Zero stands for no earlier
    // offset, so the first scroll afterwards only records its position and the header does not
    // jump.
    if (_is_calculating) {
        _last_offset_y = 0;
        return;
    }
    const float offsetY = _scroll_view->getContentOffset().y;
    // The header follows the difference between two offsets: going from -300 to -280 adds 20 to
    // _header_offset.
    if (_last_offset_y != 0) {
        _header_offset += offsetY - _last_offset_y;
        updateViewSizeOfScrollView();
        updateHeaderPosition(_header_offset);
    }
    _last_offset_y = offsetY;
}

void ThreadReplyLayer::scrollViewDidZoom(vantor::ScrollView*) {}

// --- the poll and its records ---

void ThreadReplyLayer::onUpdate(float) {
    TalkSocketArea::emit(ThreadEvents::kGetThreadReply, ThreadEvents::getThreadReply(_write_thread_id));
}

void ThreadReplyLayer::receiveGetThreadReply(std::string data) {
    if (_container == nullptr) return;  // not in a scene yet: nothing to build into
    const json11::Json reply = ThreadReplies::parse(data);
    const json11::Json& post = reply["write_thread"];
    ScrollBehaviorType behaviour = ScrollBehaviorType::KeepPosition;

    // The fields are refreshed on every answer, also when no block is rebuilt; calcScroll at the
    // end calls refreshThreadBlock before it measures.
    _write_thread_id = post["write_thread_id"].string_value();
    _user_name = post["user_name"].string_value();
    _comment = post["comment"].string_value();
    _thread_images = post["write_thread_images"].array_items();
    _reply_count = post["reply_count"].int_value();
    _like_count = post["like_count"].int_value();
    _user_master_id = post["user_master_id"].int_value();
    _insert_date = post["insert_date"].string_value();
    _like_sended = post["like_sended"].bool_value();
    const std::string& urlList = post["url_list"].string_value();
    if (!urlList.empty()) {
        _links = MessageRule::parseLinks(urlList, post["url_index_list"].string_value(), MessageRule::LoneIndex::BothEnds);
    }

    // A rebuild has to clear the shown ids along with the blocks, or the loop below would skip
    // every reply as known. The content height restarts at 0 because each reply adds its own
    // height to it.
    if (_needs_rebuild) {
        _needs_rebuild = false;
        for (vantor::Node* block : _blocks) block->removeFromParent();
        _blocks.clear();
        _shown_reply_ids.clear();
        _hidden_reply_count = 0;
        _scroll_view->setContentSize(vantor::Size(720, 0));
        _thread_block = vantor::Node::create();
        _thread_block->setName("thread_block");
        _container->addChild(_thread_block, 300);
        _blocks.push_back(_thread_block);
        makeThreadBlock();
        _bottom_block = vantor::Node::create();
        _bottom_block->setName("bottom_block");
        _container->addChild(_bottom_block, 299);
        _blocks.push_back(_bottom_block);
        makeBottomBlock();
        behaviour = ScrollBehaviorType::ShowTop;
    } else if (_scroll_view->getContentOffset().y == 0) {
        // Offset 0 means the reader is at the lower end, so the view follows new replies. This is
        // decided before the loop below shifts the offset.
        behaviour = ScrollBehaviorType::ShowBottom;
    }

    const json11::Json::array& replies = reply["all_reply"].array_items();
    for (const json11::Json& item : replies) {
        // A failed insert means the reply already has a block. Its data is not read again, so a
        // changed text appears only after the id has been dropped from the set.
        if (!_shown_reply_ids.insert(item["write_reply_id"].string_value()).second) continue;
        CommentBlockSprite* block = CommentBlockSprite::create();
        _container->addChild(block, 0);
        block->setBlock(item, [](vantor::Ref*) {}, _scroll_view);
        // Hidden replies are put in the list too, so that removeWriteReplyFromDisplay finds them
        // and can correct the hidden count.
        _blocks.push_back(block);
        if (_ng_user_ids.find(item["user_master_id"].int_value())) {
            // Hidden: it takes no room, so neither the content nor the offset changes for it.
            block->setIsNg(true);
            block->setScale(0);
            _hidden_reply_count += 1;
            continue;
        }
        const float height = block->getContentSize().height;
        const vantor::Size content = _scroll_view->getContentSize();
        _scroll_view->setContentSize(vantor::Size(content.width, content.height + height));
        // New height goes in below the older blocks, so the offset is lowered by the same amount
        // to hold them in place: a reply 120 high turns -300 into -420. calcScroll reads the
        // height after this growth and therefore does not apply it twice.
        if (replies.size() > 1) {
            const vantor::Vec2 offset = _scroll_view->getContentOffset();
            _scroll_view->setContentOffset(vantor::Vec2(offset.x, offset.y - height));
        }
    }
    calcScroll(behaviour);
}

// Sorts downward by order key and then by numeric id, which gives the bottom block, the replies
// from highest to lowest id, and the post last. Two blocks of the same kind that are not replies
// compare as equal, as a strict ordering requires.
bool ThreadReplyLayer::compareThreadBlocks(vantor::Node* a, vantor::Node* b) {
    const Block* ra = nullptr;
    const Block* rb = nullptr;
    const int ka = orderKey(a, &ra);
    const int kb = orderKey(b, &rb);
    if (ka != kb) return ka > kb;
    if (ra == nullptr || rb == nullptr) return false;
    return ra->getNumericId() > rb->getNumericId();
}

void ThreadReplyLayer::sortBlocks() {
    // The blocks before the first one out of order are as the last layout left them; the
    // ones after it (the new replies, appended) are sorted and merged in. Both steps are
    // stable, so this is the stable sort of the whole list at the cost of the new blocks.
    const auto unsorted = std::is_sorted_until(_blocks.begin(), _blocks.end(), compareThreadBlocks);
    // Take bottom, 12, 9, post with 15 and 13 appended: the sorted run ends before 15, the tail is
    // sorted to 15, 13, and the merge gives bottom, 15, 13, 12, 9, post.
    if (unsorted == _blocks.end()) return;
    std::stable_sort(unsorted, _blocks.end(), compareThreadBlocks);
    std::inplace_merge(_blocks.begin(), unsorted, _blocks.end(), compareThreadBlocks);
}

void ThreadReplyLayer::calcScroll(ScrollBehaviorType behaviour) {
    if (_scroll_view == nullptr) return;
    // Stays set through all size and offset changes below, so that scrollViewDidScroll does not
    // take them for scrolling and move the header.
    _is_calculating = true;
    // Comes before any measuring, so a change in the post block's height is included in the sum
    // below.
    refreshThreadBlock();
    const float h0 = _scroll_view->getContentSize().height;
    const float y0 = _scroll_view->getContentOffset().y;
    sortBlocks();

    _content_height = 0;
    int y = 0;
    // The list begins with the lowest block, and each height is added before placing, so a block's
    // origin is its upper edge. Heights of 60, 200 and 500 put the blocks at 60, 260 and 760, and
    // the content is 760 high. The sum is cut to whole points at each step. Hidden replies add
    // nothing.
    for (vantor::Node* block : _blocks) {
        auto* reply = dynamic_cast<CommentBlockSprite*>(block);
        if (reply != nullptr && reply->getIsNg()) continue;
        const float height = block->getContentSize().height;
        QelConsoleUtil::Log("ノードの高さ：%f", height);
        _content_height = static_cast<int>(static_cast<float>(_content_height) + height);
        y = static_cast<int>(static_cast<float>(y) + height);
        block->setPosition(0, static_cast<float>(y));
    }
    _scroll_view->setContentSize(vantor::Size(getContentSize().width, static_cast<float>(_content_height)));

    const float view = _scroll_view->getViewSize().height;
    switch (behaviour) {
    case ScrollBehaviorType::ShowTop:
        QelConsoleUtil::Log("開始位置：%f", _scroll_view->maxContainerOffset().y);
        // Lines up the upper edges of content and view: a view of 1000 over content of 1500 gives
        // -500.
        _scroll_view->setContentOffset(vantor::Vec2(0, view - static_cast<float>(_content_height)));
        break;
    case ScrollBehaviorType::ShowBottom:
        _scroll_view->setContentOffset(vantor::Vec2(0, 0), true);
        break;
    case ScrollBehaviorType::KeepPosition:
        // Keeps offset plus height constant, which holds the upper edge of the content still on
        // the screen. Removing a reply of 200 from a height of 1500 at offset -400 gives -200:
        // 1100 before and after.
        _scroll_view->setContentOffset(vantor::Vec2(0, y0 - (static_cast<float>(_content_height) - h0)));
        break;
    }
    _is_calculating = false;
}

// Walks the list backwards, so after a layout the replies come in reading order with the lowest id
// first. Hidden replies are included; callers can tell them by getIsNg.
std::vector<ThreadReplyLayer::CommentBlockSprite*> ThreadReplyLayer::getReplyBlocks() const {
    std::vector<CommentBlockSprite*> out;
    for (auto it = _blocks.rbegin(); it != _blocks.rend(); ++it)
        if (auto* reply = dynamic_cast<CommentBlockSprite*>(*it)) out.push_back(reply);
    return out;
}

void ThreadReplyLayer::removeWriteReplyFromDisplay(std::string writeReplyId) {
    for (auto it = _blocks.begin(); it != _blocks.end();) {
        auto* reply = dynamic_cast<CommentBlockSprite*>(*it);
        if (reply != nullptr && reply->getWriteReplyId() == writeReplyId) {
            if (reply->getIsNg()) _hidden_reply_count -= 1;
            // The entry leaves the list before the node leaves its parent, so _blocks never holds
            // a node that may already be freed.
            it = _blocks.erase(it);
            reply->removeFromParent();
        } else {
            ++it;
        }
    }
    // Forgetting the id lets a later answer that still carries this reply build a new block for
    // it. That is how an edited reply gets its new text.
    _shown_reply_ids.erase(writeReplyId);
    calcScroll(ScrollBehaviorType::KeepPosition);
}

// --- room socket events ---

void ThreadReplyLayer::receiveLikeResponse(std::string data) {
    // While a rebuild is pending the event is dropped, since the next answer brings the flag and
    // the total anyway.
    if (_needs_rebuild) return;
    const ThreadReplies::LikeResult like = ThreadReplies::readLikeResult(data);
    if (like.write_thread_id == _write_thread_id) {
        // The flag and the count change together, and only for the post on display. A result for
        // another post leaves both alone.
        if (like.remove_my_like) {
            _like_sended = false;
            _like_count -= 1;
        }
        if (like.add_my_like) {
            _like_sended = true;
            _like_count += 1;
        }
    }
    calcScroll(ScrollBehaviorType::KeepPosition);
}

void ThreadReplyLayer::receiveFinishEditWriteThread(std::string) {
    showNotificationBar(kPostEditedText);
    // The old blocks stay on the screen until the next poll answer replaces them.
    _needs_rebuild = true;
}

void ThreadReplyLayer::receiveFinishEditWriteReply(std::string data) {
    showNotificationBar(kReplyEditedText);
    removeWriteReplyFromDisplay(ThreadReplies::readFinishedId(data, "write_reply_id"));
}

void ThreadReplyLayer::receiveFinishRemoveWriteThread(std::string) {
    // Finish holds the layer only for its own duration, and the opener may let go of it in there.
    // This extra reference keeps the object valid for the write to _needs_rebuild that follows.
    retain();
    Finish();
    _needs_rebuild = true;
    release();
}

void ThreadReplyLayer::receiveFinishRemoveWriteReply(std::string data) {
    showNotificationBar(kReplyRemovedText);
    removeWriteReplyFromDisplay(ThreadReplies::readFinishedId(data, "write_reply_id"));
}

void ThreadReplyLayer::showNotificationBar(std::string text) {
    threadpost::showNotificationBar(this, _notification_bar_tag, kNotificationBarZ, text);
}

std::string ThreadReplyLayer::dateCasting(std::string date) {
    return MessageRule::dateText(date, MessageRule::DateVariant::WithTime);
}

// --- the reply writer ---

void ThreadReplyLayer::openReplyWriter() {
    // The writer is attached to the scene and not to this layer, so it lies over the whole screen
    // and does not depend on the detail staying open. Without that scene nothing is opened.
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr) return;
    ThreadWriteLayer* writer = ThreadWriteLayer::createForCreateReply(_write_thread_id);
    if (writer == nullptr) return;
    // Starts one screen height, 1280, below its final place and slides up to (0, 0).
    writer->setPosition(0, -1280);
    writer->runAction(vantor::EaseExponentialOut::create(vantor::MoveTo::create(kWriterSlide, vantor::Vec2(0, 0))));
    town->addChild(writer, threadboard::kWriterZ);
}
