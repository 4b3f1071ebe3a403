// The thread detail's post block and bottom block, their refresh before every layout, and
// what the post block's buttons do (see ThreadReplyLayer.h).
//
// The post block (origin at its top-left corner, everything hanging below): the boards
// from y -35 (the body stretched down to the block's bottom), name (90, -35), date
// (92, -65), text (20, -105, 680 wide at most), the avatar (50, -55), the share row at
// y -70 (other apps 404, Facebook 470, Twitter with a screenshot 536, LINE 602), on the
// player's own post the edit button (668, -60, tag 1234), the pictures from 10 below the
// text and its link space (420 a link, kept free but not drawn and not counted in the
// height), and the like and reply buttons 30 below them (x 155 and 580) with their counts
// (210 and 655). Its height is the text height + the picture area (0 or 368) + 140.
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareOtherButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Ref.h"
#include "net/HostManager.h"
#include "net/TalkSocket.h"

namespace {

using threadpost::findNamed;

constexpr float kBoardY = -35.f;
constexpr float kCommentX = 20.f;
constexpr float kCommentY = -105.f;

} // namespace

// The path is joined on without a separator, so the host name has to end with a slash.
std::string ThreadReplyLayer::shareLink() const {
    return HostManager::getInstance()->getHostName() + "web/list.php?id=" + _write_thread_id;
}

// Gives null before the post block exists and on another player's post, which has no child with
// this tag.
vantor::Node* ThreadReplyLayer::getEditButton() const {
    return _thread_block != nullptr ? _thread_block->getChildByTag(_edit_button_tag) : nullptr;
}

// Expects the post's fields, links and picture list to be filled from the record, and an empty
// block that is already in place. It sets no height: refreshThreadBlock does that and also places
// the count row, so a refresh has to follow before the blocks are stacked.
void ThreadReplyLayer::makeThreadBlock() {
    vantor::Node* block = _thread_block;
    if (block == nullptr) return;
    // These are plain pointers to children of an earlier post block. After a rebuild they would
    // point at nodes that are gone, so they are dropped before the new parts are made.
    _tiles.clear();
    _tile_items.clear();
    _more_label = nullptr;
    _board_body = threadpost::part(block, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, kBoardY), 100);
    const float bodyY = _board_body != nullptr ? _board_body->getPositionY() : kBoardY;
    // The body hangs down from this edge (anchor y 1) and the top piece stands on it (anchor y 0).
    // Stretching the body therefore only moves its lower end, and the two pieces stay joined.
    _board_top = threadpost::part(block, "init/Thread/bk_board1.png", vantor::Vec2(0, 0), vantor::Vec2(0, bodyY), 100);

    threadpost::label(block, _user_name, 27, threadpost::kInk, vantor::Vec2(0, 1), vantor::Vec2(90, -35));
    threadpost::label(block, dateCasting(_insert_date), 27, vantor::Color4B(132, 140, 152, 255), vantor::Vec2(0, 1),
                      vantor::Vec2(92, -65));
    _comment_label = threadpost::commentLabel(block, _comment, vantor::Vec2(kCommentX, kCommentY));

    // The block's buttons keep these callbacks, so they hold the layer weakly: a tap handled after
    // the detail has gone finds null and does nothing.
    vantor::WeakRef<ThreadReplyLayer> self(this);
    const threadpost::Thumbnail avatar = threadpost::addThumbnail(block, _scroll_view, 0.7777778f, 50, -55, [self] {
        if (ThreadReplyLayer* d = self.get()) d->onTapAvatar();
    });
    _avatar_item = avatar.item;

    addShareRow();

    if (threadpost::isOwn(_user_master_id)) {
        threadpost::addEditArrow(block, vantor::Vec2(668, -60), _edit_button_tag, [self] {
            if (ThreadReplyLayer* d = self.get()) d->onTapEdit();
        });
    }

    // The detail's row is not bound to the scroll view.
    threadpost::addCountRow(block, nullptr, _reply_count - _hidden_reply_count, _like_count, [self] {
        if (ThreadReplyLayer* d = self.get()) d->openReplyWriter();
    }).keep(_reply_count_label, _like_count_label, _like_button, _reply_button, _count_menu);

    // Has to run before addTiles, which needs the text height and the link space to find the upper
    // edge of the pictures. Only measures: unlike the reply block, no link cards are added here.
    threadpost::measureComment(_comment_label, _links, _url_card_height)
        .keep(_comment_width, _comment_height, _url_area_height);

    addTiles();

    TalkScene::getThumbnailRequest(avatar.sprite, _user_master_id);

    // The logging callback gets its own copy of the text, so it does not need the layer to be
    // alive.
    const std::string comment = _comment;
    _comment_touch_menu = threadpost::addCopyArea(
        block, _scroll_view, _comment_label, [comment] { QelConsoleUtil::Log("掲示板リプライ：詳細タップ%s,", comment.c_str()); },
        [self] {
            if (ThreadReplyLayer* d = self.get()) d->onLongPressComment();
        });
}

void ThreadReplyLayer::addShareRow() {
    const std::string text = shareText();
    const std::string link = shareLink();
    const ShareButton::Precondition always = [](vantor::Vec2) { return true; };
    const std::pair<ShareButton*, float> buttons[] = {
        {ShareOtherButton::create(text, link, always, "init/Common/Share/70/bt2.png"), 404.f},
        {ShareFacebookButton::createWithLink(kShareKind, text, link, "init/Common/Share/70/bt3.png"), 470.f},
        {ShareTwitterButton::createWithScreenShot(kShareKind, text, link, "init/Common/Share/70/bt4.png"), 536.f},
        {ShareLineButton::createWithText(kShareKind, text, link, "init/Common/Share/70/bt1.png"), 602.f},
    };
    // Each button has its own fixed x, so one that could not be created leaves a gap and the
    // others stay where they are.
    for (const auto& [button, x] : buttons) {
        if (button == nullptr) continue;
        // Lets a touch that starts on a share button go on to other listeners, so a drag begun
        // there can still scroll the view.
        button->setSwallowTouches(false);
        button->setPosition(vantor::Vec2(x, -70));
        _thread_block->addChild(button, 100);
    }
}

void ThreadReplyLayer::addTiles() {
    // Written on every build, also back to 0, because the layer keeps this field across rebuilds
    // and an edited post may have lost its pictures.
    _image_area_height = _thread_images.empty() ? 0 : _image_tile_height + 20;
    // A text 80 high with one link gives -105 - 80 - 420 - 10 = -615; without the link it is -195.
    const float top = _comment_label->getPositionY() - static_cast<float>(_comment_height) - static_cast<float>(_url_area_height) - 10;
    threadpost::addTiles(_thread_block, _scroll_view, _thread_images, "write_thread_image_id", top,
                         threadpost::weakly(this, &ThreadReplyLayer::onTapTile), nullptr, {_tiles, _tile_items, _more_label});
}

// The closing board's own image height becomes the block's height. Without the image the height is
// 0, so the block takes no room in the stack.
void ThreadReplyLayer::makeBottomBlock() {
    if (_bottom_block == nullptr) return;
    vantor::Sprite* board = threadpost::part(_bottom_block, "init/Thread/bk_board3.png", vantor::Vec2(0, 1), vantor::Vec2(0, 0), 100);
    _bottom_block->setContentSize(vantor::Size(720, board != nullptr ? board->getContentSize().height : 0));
}

// Works everything out anew from the fields and can be repeated before any layout. Before the post
// block is built there is no text label and it returns at once.
void ThreadReplyLayer::refreshThreadBlock() {
    if (_thread_block == nullptr || _comment_label == nullptr) return;
    // Replies of blocked users are in the post's count but not on screen: 5 replies with 2 hidden
    // show as 3. With nothing left, or less than nothing, the count is not shown.
    const int shown = _reply_count - _hidden_reply_count;
    threadpost::showCount(_reply_count_label, shown >= 1, shown);
    threadpost::showCount(_like_count_label, _like_count != 0, _like_count);
    vantor::WeakRef<ThreadReplyLayer> self(this);
    threadpost::refreshLikeButton(_like_button, _like_sended,
                                  [self] {
                                      if (ThreadReplyLayer* d = self.get()) d->onTapLikeAdd();
                                  },
                                  [self] {
                                      if (ThreadReplyLayer* d = self.get()) d->onTapLikeRemove();
                                  });
    // The lower edge of the pictures, or of the text and its link space when there are none. A
    // text 80 high with pictures and no link gives -105 - 80 - 368 = -553, which puts the row at
    // -583.
    const int y0 = static_cast<int>(_comment_label->getPositionY() - static_cast<float>(_comment_height) -
                                    static_cast<float>(_url_area_height) - static_cast<float>(_image_area_height));
    const float row = static_cast<float>(y0 - 30);
    threadpost::placeCountRow({_reply_count_label, _like_count_label, _like_button, _reply_button, _count_menu}, row);

    // The height used when the board image is missing; the 35 is the strip above the body. It
    // matches the result of the branch below: a text 80 high with pictures gives 80 + 105 + 368 +
    // 35 = 588 either way.
    float height = static_cast<float>(_comment_height) - _comment_label->getPositionY() + static_cast<float>(_image_area_height) + 35.f;
    // Guards the division below against a board of height 0.
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY((static_cast<float>(_comment_height) - _comment_label->getPositionY() +
                                static_cast<float>(_image_area_height)) /
                               _board_body->getContentSize().height);
        // The body's y is -35, so subtracting it adds the strip above the body: 553 + 35 = 588.
        height = _board_body->getContentSize().height * _board_body->getScaleY() - _board_body->getPositionY();
    }
    _thread_block->setContentSize(vantor::Size(720, height));
}

// --- the post block's buttons ---

void ThreadReplyLayer::showSocketError() { threadpost::showSocketError(this); }

// Only the flag moves now; the heart, the button's action and the count wait for the
// like reply or the next record, so a second tap before them sends nothing.
void ThreadReplyLayer::onTapLikeAdd() {
    if (_like_sended) return;
    // Set before sending so that further taps are turned away by the check above.
    _like_sended = true;
    QelConsoleUtil::Log("thread like to uid=%d", _user_master_id);
    if (!TalkSocket::emit(ThreadEvents::kLikeAdd, ThreadEvents::likeAdd(_user_master_id, _write_thread_id))) {
        _like_sended = false;  // nothing went out: the next tap may try again
        showSocketError();
    }
}

// The mirror of onTapLikeAdd: it acts only while the flag is set, clears it before sending and
// restores it when the send fails, so the flag again matches what the server was last told.
void ThreadReplyLayer::onTapLikeRemove() {
    if (!_like_sended) return;
    _like_sended = false;
    if (!TalkSocket::emit(ThreadEvents::kLikeRemove, ThreadEvents::likeRemove(_write_thread_id))) {
        _like_sended = true;
        showSocketError();
    }
}

void ThreadReplyLayer::onTapAvatar() { threadpost::tellUserTap(this, _user_master_id); }

void ThreadReplyLayer::onTapTile(const std::string& writeThreadImageId) {
    QelConsoleUtil::Log("画像：詳細タップ%s,", writeThreadImageId.c_str());
    threadpost::openViewer(
        this, [&] { return MediaListLayer::createForThreadReplyLayerByWriteThreadImageId(writeThreadImageId); });
}

void ThreadReplyLayer::onLongPressComment() {
    if (_comment_touch_menu == nullptr) return;
    threadpost::openCopyBalloon(this, _comment_label, _comment, kClipZ);
}

// The callbacks get a copy of the id and never touch the layer's fields, so they still work if the
// detail closes while a popup or the writer is open.
void ThreadReplyLayer::onTapEdit() {
    vantor::Node* edit = getEditButton();
    // No arrow means the post block is not built or the post belongs to someone else.
    if (edit == nullptr) return;
    const std::string id = _write_thread_id;
    vantor::Sprite* balloon = threadpost::editBalloon(
        this,
        [id](vantor::Node* town) {
            // A sent removal changes nothing here; the detail closes when the finish event comes
            // back. A failed one is reported over the town, if there is one.
            if (!TalkSocket::emit(ThreadEvents::kRemoveWriteThread, ThreadEvents::removeWriteThread(id))) {
                if (town != nullptr) threadpost::showSocketError(town);
            }
        },
        [id]() -> vantor::Node* { return ThreadWriteLayer::createForEditWriteThread(id); }, threadboard::kPopupZ, threadboard::kWriterZ);
    if (balloon == nullptr) return;
    QelConsoleUtil::Log("_write_thread_id: %s", id.c_str());
    // In the post block's own coordinates, unlike a reply's balloon, which goes into the scroll
    // content: the arrow at (668, -60) puts it at (668, -100). As a child of the block it moves
    // with the block and disappears with it.
    balloon->setPosition(edit->getPositionX(), edit->getPositionY() - 40);
    // Above the block's other parts, such as the share buttons at 100.
    _thread_block->addChild(balloon, 300);
}
