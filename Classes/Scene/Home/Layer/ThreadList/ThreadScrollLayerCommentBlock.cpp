// The post block of the list, ThreadScrollLayer::CommentBlockSprite (see ThreadScrollLayer.h).
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Ref.h"
#include "net/HostManager.h"
#include "net/TalkSocket.h"

namespace {

using Block = ThreadScrollLayer::CommentBlockSprite;
using threadpost::findNamed;

constexpr int kClipZ = 100;

} // namespace

// Each box is x, y, width, height, with y counted downward from the top of the image area, so
// lower rows are negative. Neighbours stand 6 apart across and 5 down: a first row of 170 ends at
// -170 and the second starts at -175. Three columns fill the full width, as 484 + 236 = 720. A
// count outside 0 to 4 takes the last layout, so seven images also yield five boxes.
std::vector<Block::TileBox> Block::tileBoxes(int n) {
    switch (n) {
    case 0: return {};
    case 1: return {{0, 0, 720, 348}};
    case 2: return {{0, 0, 356, 348}, {362, 0, 356, 348}};
    case 3: return {{0, 0, 356, 348}, {362, 0, 356, 170}, {362, -175, 356, 170}};
    case 4: return {{0, 0, 356, 170}, {362, 0, 356, 170}, {0, -175, 356, 170}, {362, -175, 356, 170}};
    default:
        return {{0, 0, 356, 170}, {362, 0, 356, 170}, {0, -175, 236, 170}, {242, -175, 236, 170}, {484, -175, 236, 170}};
    }
}

bool Block::init() {
    if (!Node::init()) return false;
    setIsNg(false);
    setNgCount(0);
    return true;
}

// Fills the block from one post record and builds its children in dependency order: the comment
// label first, since its measured height places the link cards, then the tiles below those cards,
// then calcBlock, which sums all these heights. The callback, the scroll view and the flag in the
// parameter list are unnamed and have no effect.
void Block::setBlock(const json11::Json& post, const std::function<void(vantor::Ref*)>&, vantor::ScrollView*, bool,
                     QelVector<int> ngUserIds) {
    _write_thread_id = post["write_thread_id"].string_value();
    _numeric_id = ThreadScrollLayer::numericId(_write_thread_id);
    _user_name = post["user_name"].string_value();
    _comment = post["comment"].string_value();
    _reply_count = post["reply_count"].int_value();
    _like_count = post["like_count"].int_value();
    _user_master_id = post["user_master_id"].int_value();
    _insert_date = post["insert_date"].string_value();
    _like_sended = post["like_sended"].bool_value();
    _ng_user_ids = ngUserIds;
    // The scroll view comes from the layer found by name, not from the argument. If the lookup
    // fails, _scroll_view keeps its earlier value and is passed on like that to the menus built
    // below.
    if (auto* list = dynamic_cast<ThreadScrollLayer*>(findNamed(this, "ThreadScrollLayer"))) {
        _scroll_view = list->getScrollView();
    }

    // Counts replies, not users: someone blocked who replied twice counts twice. The record maps
    // the positions "0", "1" and so on to user ids. With five replies of which two come from
    // blocked users, the count row is given 5 - 2 = 3.
    int blockedReplies = 0;
    const json11::Json& replyUsers = post["reply_user_master_ids"];
    for (int i = 0; i < _reply_count; ++i) {
        if (ngUserIds.find(replyUsers[std::to_string(i)].int_value())) ++blockedReplies;
    }
    setNgCount(blockedReplies);
    _links = MessageRule::parseLinks(post["url_list"].string_value(), post["url_index_list"].string_value(),
                                     MessageRule::LoneIndex::BothEnds);

    // Anchored at its top edge, the body can be stretched by calcBlock and grows only downward
    // from -40. The bottom piece starts at the same place and is moved under the body there.
    _board_body = threadpost::part(this, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, -40), 100);
    threadpost::part(this, "init/Thread/bk_board1.png", vantor::Vec2(0, 0), vantor::Vec2(0, -40), 100);
    _board_bottom = threadpost::part(this, "init/Thread/bk_board3.png", vantor::Vec2(0, 1), vantor::Vec2(0, -40), 100);

    // Both marks share one position with the unread one in front, so hiding it is enough to bring
    // the read mark into view.
    _mark_unread = threadpost::part(this, "init/Thread/mark_unread.png", vantor::Vec2(0.5f, 0.5f), vantor::Vec2(15, -35), 300);
    threadpost::part(this, "init/Thread/mark_read.png", vantor::Vec2(0.5f, 0.5f), vantor::Vec2(15, -35), 250);
    _is_already_read = AlreadyReadThreadStorage::getInstance()->isAlreadyRead(_write_thread_id);
    if (_is_already_read && _mark_unread != nullptr) _mark_unread->setVisible(false);

    _name_label = threadpost::label(this, _user_name, 27, threadpost::kInk, vantor::Vec2(0, 1), vantor::Vec2(90, kNameY));

    // The callbacks below hold the block weakly. They are stored in its own children, where a
    // strong reference would keep the block alive through itself, and a call that comes after its
    // end does nothing.
    vantor::WeakRef<Block> self(this);
    const threadpost::Thumbnail thumbnail = threadpost::addThumbnail(this, _scroll_view, 0.7778f, 50, -55, [self] {
        if (Block* b = self.get()) b->onTapThumbnail();
    });
    _thumbnail = thumbnail.sprite;
    _thumbnail_item = thumbnail.item;
    _thumbnail_menu = thumbnail.menu;

    _date_label = threadpost::label(this, dateCasting(_insert_date), 27, vantor::Color4B(131, 138, 151, 255),
                                    vantor::Vec2(0, 1), vantor::Vec2(92, -70));
    _comment_label = threadpost::commentLabel(this, _comment, vantor::Vec2(kCommentX, kCommentY));

    addShareRow();

    // The arrow exists on the user's own posts only. Its tag is how onTapEdit finds it again and
    // takes the balloon's position from it.
    if (threadpost::isOwn(_user_master_id)) {
        threadpost::addEditArrow(this, vantor::Vec2(668, -70), kEditButtonTag, [self] {
            if (Block* b = self.get()) b->onTapEdit();
        });
    }

    // The row's nodes are kept in members because calcBlock moves them whenever the height
    // changes. Its callback opens the detail with the reply writer requested (true), while the
    // comment and header targets further down open it for reading only (false).
    threadpost::addCountRow(this, _scroll_view, _reply_count - getNgCount(), _like_count, [self] {
        if (Block* b = self.get()) b->changeThreadReplyLayer(true, b->_ng_user_ids);
    }).keep(_reply_count_label, _like_count_label, _like_button, _reply_button, _count_menu);

    const auto openDetail = [self] {
        if (Block* b = self.get()) b->changeThreadReplyLayer(false, b->_ng_user_ids);
    };
    // The tap target is as large as the measured label, and its menu is placed by its centre,
    // hence the half width and half height. For a comment 200 high the centre lies 100 below
    // kCommentY.
    const float commentHeight = _comment_label->getContentSize().height;
    _comment_tap_item = threadpost::invisibleTarget(kCommentWidth, commentHeight, openDetail);
    threadpost::boundMenu(this, _scroll_view, _comment_tap_item, kCommentX + kCommentWidth / 2,
                          kCommentY - commentHeight / 2, 200);
    // Centred on (230, -55), this target spans x from 80 to 380 and y from 0 down to -110, which
    // takes in the name and the date.
    _header_tap_item = threadpost::invisibleTarget(300, 110, openDetail);
    threadpost::boundMenu(this, _scroll_view, _header_tap_item, 230, -55, 200);

    // The cards must come before the tiles: addLinkCards stores the comment and card heights from
    // which addTiles works out where the pictures begin.
    addLinkCards();
    addTiles(post["write_thread_images"]);

    TalkScene::getThumbnailRequest(_thumbnail, _user_master_id);
    setAnchorPoint(vantor::Vec2(0, 0));
    setDetailMenuItem();
    calcBlock();
}

void Block::addShareRow() {
    const std::string kind = "thread_posting";
    const std::string text = shareText();
    const std::string link = shareLink();
    const ShareButton::Precondition always = [](vantor::Vec2) { return true; };
    const std::pair<ShareButton*, float> buttons[] = {
        {ShareFacebookButton::createWithLink(kind, text, link, always, "init/Common/Share/70/bt3.png"), 470.f},
        {ShareTwitterButton::create(kind, text, link, always, "init/Common/Share/70/bt4.png"), 536.f},
        {ShareLineButton::createWithText(kind, text, link, always, "init/Common/Share/70/bt1.png"), 602.f},
    };
    // A button that could not be created is left out and the others keep their fixed places, 66
    // apart. Touches are not swallowed, so a drag that begins on a button can still reach the list
    // and scroll it.
    for (const auto& [button, x] : buttons) {
        if (button == nullptr) continue;
        button->setSwallowTouches(false);
        button->setPosition(vantor::Vec2(x, -70));
        addChild(button, 100);
    }
}

// No separator is put between the host name and the path, so the host name has to end with its own
// slash.
std::string Block::shareLink() const {
    return HostManager::getInstance()->getHostName() + "web/list.php?id=" + _write_thread_id;
}

void Block::addLinkCards() {
    threadpost::addCommentLinkCards(this, _scroll_view, _comment_label, _links, _url_card_height,
                                    threadpost::weakly(this, &Block::onTapLinkCard), _link_card_images, _link_card_menus)
        .keep(_comment_width, _comment_height, _url_area_height);
}

// A post without images reserves no height here. Otherwise the area is one tile block plus 20,
// starting 10 below the comment and its cards: a comment 100 high without cards puts the top at
// kCommentY - 110. calcBlock is handed over weakly so that the layout can be run again from there.
void Block::addTiles(const json11::Json& images) {
    const json11::Json::array& items = images.array_items();
    if (items.empty()) return;
    _image_area_height = _image_tile_height + 20;
    const float top = kCommentY - _comment_height - _url_area_height - 10;
    threadpost::addTiles(this, _scroll_view, items, "write_thread_image_id", top, threadpost::weakly(this, &Block::onTapTile),
                         threadpost::weakly(this, &Block::calcBlock), {_tiles, _tile_items, _more_label});
}

// Brings the counts, the like button, the board and the block's size in line with the current
// fields. It works from measured heights and not from its own earlier results, so it can be run
// again after any change. Before the comment label exists it does nothing.
void Block::calcBlock() {
    if (_comment_label == nullptr) return;
    threadpost::showCount(_reply_count_label, _reply_count >= 1, _reply_count - getNgCount());
    threadpost::showCount(_like_count_label, _like_count >= 1, _like_count);
    vantor::WeakRef<Block> self(this);
    threadpost::refreshLikeButton(_like_button, _like_sended,
                                  [self] {
                                      if (Block* b = self.get()) b->onTapLikeAdd();
                                  },
                                  [self] {
                                      if (Block* b = self.get()) b->onTapLikeRemove();
                                  });
    const float commentHeight = _comment_label->getContentSize().height;
    const float commentY = _comment_label->getPositionY();
    // With the label at -120, 80 high, and no cards or images, the count row goes to -120 - 80 -
    // 30 = -230. The board length s is 80 + 120 = 200, the bottom piece lands at -240 and the
    // block becomes 237 high.
    const int r = static_cast<int>(commentY - commentHeight - _url_area_height - _image_area_height) - 30;
    threadpost::placeCountRow({_reply_count_label, _like_count_label, _like_button, _reply_button, _count_menu},
                              static_cast<float>(r));

    const float s = commentHeight - commentY + static_cast<float>(_url_area_height + _image_area_height);
    // The content size does not include the scale, so repeated calls do not multiply it. The
    // height test also keeps a picture of zero height out of the division.
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY(s / _board_body->getContentSize().height);
    }
    if (_board_bottom != nullptr) _board_bottom->setPosition(0, -40 - s);
    setContentSize(vantor::Size(720, s + 37));
}

// Renews the touch area over the comment. A plain tap there only writes a log line, while a long
// press opens the copy balloon.
void Block::setDetailMenuItem() {
    threadpost::replaceCopyArea(this, _scroll_view, _comment_label, _detail_menu, [] { QelConsoleUtil::Log("comment tap"); },
                                threadpost::weakly(this, &Block::onLongPressComment));
}

void Block::onLongPressComment() { threadpost::openCopyBalloon(this, _comment_label, _comment, kClipZ); }

// Does nothing when the panel is not found or a detail is already open, so two quick taps cannot
// stack two details. The list contents are sent out before the detail slides in.
void Block::changeThreadReplyLayer(bool openReply, QelVector<int> ngUserIds) {
    auto* panel = dynamic_cast<ThreadListLayer*>(findNamed(this, "ThreadListLayer"));
    if (panel == nullptr || panel->existThreadReplyLayer()) return;
    panel->slideOutThreadListContents();
    panel->createAndSlideInThreadReplyLayer(_write_thread_id, openReply, ngUserIds);
}

void Block::onTapThumbnail() { threadpost::tellUserTap(this, _user_master_id); }

void Block::onTapTile(const std::string& writeThreadImageId) {
    threadpost::openViewer(this, [&] { return MediaListLayer::createForThreadScrollLayer(writeThreadImageId); });
}

void Block::onTapLinkCard(const std::string& url) { threadpost::openLink(this, url); }

void Block::showSocketError() { threadpost::showSocketError(this, threadboard::kPopupZ); }

void Block::emitOrTellError(const std::string& event, const json11::Json& payload) {
    if (!TalkSocket::emit(event, payload.dump())) showSocketError();
}

// Only the flag moves now; the heart, the button's action and the count wait for the
// like reply, so a second tap before it finds the flag flipped and sends nothing.
void Block::onTapLikeAdd() {
    if (_like_sended) return;
    _like_sended = true;
    QelConsoleUtil::Log("thread like to uid=%d", _user_master_id);
    const json11::Json payload(json11::Json::object{{"to_user_master_id", _user_master_id}, {"write_thread_id", _write_thread_id}});
    if (!TalkSocket::emit("thread_like_add_send", payload.dump())) {
        _like_sended = false;  // nothing went out: the next tap may try again
        showSocketError();
    }
}

// The counterpart of onTapLikeAdd. When the emit fails the flag goes back to true, otherwise the
// guard at the top would drop the next attempt.
void Block::onTapLikeRemove() {
    if (!_like_sended) return;
    _like_sended = false;
    const json11::Json payload(json11::Json::object{{"write_thread_id", _write_thread_id}});
    if (!TalkSocket::emit("thread_like_remove_send", payload.dump())) {
        _like_sended = true;
        showSocketError();
    }
}

void Block::onTapEdit() {
    if (getChildByTag(kEditButtonTag) == nullptr) return;
    vantor::Node* arrow = getChildByTag(kEditButtonTag);
    vantor::WeakRef<Block> self(this);
    // The id is copied because the balloon's callbacks may run after this block has gone, when its
    // members can no longer be read.
    const std::string id = _write_thread_id;
    vantor::Sprite* balloon = threadpost::editBalloon(
        this,
        [self, id](vantor::Node*) {
            if (Block* blk = self.get()) {
                blk->emitOrTellError("remove_write_thread", json11::Json::object{{"write_thread_id", id}});
            } else {
                // With the block gone the removal is still sent, but there is no node left on
                // which a failure could be shown.
                TalkSocket::emit("remove_write_thread", json11::Json(json11::Json::object{{"write_thread_id", id}}).dump());
            }
        },
        [id]() -> vantor::Node* { return ThreadWriteLayer::createForEditWriteThread(id); }, threadboard::kPopupZ, threadboard::kWriterZ);
    if (balloon == nullptr) return;
    // The balloon opens 40 below the arrow and becomes a child of the block, so it scrolls along
    // with the post and goes away with it.
    balloon->setPosition(arrow->getPositionX(), arrow->getPositionY() - 40);
    addChild(balloon, 300);
}

std::string Block::dateCasting(std::string text) {
    return MessageRule::dateText(text, MessageRule::DateVariant::WithTime);
}
