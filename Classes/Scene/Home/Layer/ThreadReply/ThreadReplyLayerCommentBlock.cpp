// One reply of the thread detail, ThreadReplyLayer::CommentBlockSprite (see ThreadReplyLayer.h).
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "base/Ref.h"
#include "net/TalkSocket.h"

namespace {

using Block = ThreadReplyLayer::CommentBlockSprite;
using threadpost::findNamed;

} // namespace

// Makes an empty block: the label, board and tile pointers stay null until setBlock fills them
// from a record.
bool Block::init() {
    if (!Node::init()) return false;
    setIsNg(false);
    return true;
}

// Falls back to an empty sprite when the line image gives none, so setBlock can place and add the
// result without a null check.
vantor::Sprite* Block::createLine() {
    vantor::Sprite* line = vantor::Sprite::create("init/Thread/line.png");
    if (line == nullptr) line = vantor::Sprite::create();
    line->setAnchorPoint(vantor::Vec2(0, 0.5f));
    return line;
}

// Meant for one call on a fresh block, since the line and the other parts are added without taking
// earlier ones out. The order matters: addLinkCards measures the text and the link area, addTiles
// places the pictures below both, and calcBlock comes last because it sums up all three heights.
void Block::setBlock(const json11::Json& reply, const std::function<void(vantor::Ref*)>&, vantor::ScrollView* view) {
    _scroll_view = view;
    _write_reply_id = reply["write_reply_id"].string_value();
    _numeric_id = ThreadScrollLayer::numericId(_write_reply_id);
    _user_name = reply["user_name"].string_value();
    _comment = reply["comment"].string_value();
    _user_master_id = reply["user_master_id"].int_value();
    _insert_date = reply["insert_date"].string_value();
    _links = MessageRule::parseLinks(reply["url_list"].string_value(), reply["url_index_list"].string_value(),
                                     MessageRule::LoneIndex::BothEnds);

    _board_body = threadpost::part(this, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, 0), 100);
    _line = createLine();
    _line->setPosition(0, kLineY);
    addChild(_line, 100);

    const vantor::Color4B ink(43, 43, 43, 255);
    _name_label = threadpost::label(this, _user_name, 27, ink, vantor::Vec2(0, 1), vantor::Vec2(90, kLineY - 20));

    // The callbacks belong to children of this block. A strong handle in them would keep the block
    // alive through its own children, so each callback asks the weak one and does nothing once the
    // block is gone.
    vantor::WeakRef<Block> self(this);
    // Another player's reply gets no arrow. The tag given here is how onTapEdit finds the arrow
    // again.
    if (threadpost::isOwn(_user_master_id)) {
        threadpost::addEditArrow(this, vantor::Vec2(668, kLineY - 40), _edit_button_tag, [self] {
            if (Block* b = self.get()) b->onTapEdit();
        });
    }

    const threadpost::Thumbnail thumbnail = threadpost::addThumbnail(this, _scroll_view, 0.7778f, 50, kLineY - 35, [self] {
        if (Block* b = self.get()) b->onTapThumbnail();
    });
    _thumbnail = thumbnail.sprite;
    _thumbnail_item = thumbnail.item;
    _thumbnail_menu = thumbnail.menu;

    _date_label = threadpost::label(this, dateCasting(_insert_date), 27, vantor::Color4B(131, 138, 151, 255),
                                    vantor::Vec2(0, 1), vantor::Vec2(92, kLineY - 50));
    _comment_label = threadpost::commentLabel(this, _comment, vantor::Vec2(kCommentX, kCommentY), ink);

    addLinkCards();
    addTiles(reply["write_reply_images"]);

    TalkScene::getThumbnailRequest(_thumbnail, _user_master_id);
    setDetailMenuItem();
    calcBlock();
}

// The keep call stores the measured text width, text height and link area in the block's fields,
// which addTiles and calcBlock read afterwards.
void Block::addLinkCards() {
    threadpost::addCommentLinkCards(this, _scroll_view, _comment_label, _links, _url_card_height,
                                    threadpost::weakly(this, &Block::onTapLinkCard), _link_card_images, _link_card_menus)
        .keep(_comment_width, _comment_height, _url_area_height);
}

void Block::addTiles(const json11::Json& images) {
    const json11::Json::array& items = images.array_items();
    // Without pictures the area height keeps its initial 0, so calcBlock reserves no room for
    // them.
    if (items.empty()) return;
    // One row for any number of tiles: 348 + 20 = 368.
    _image_area_height = _image_tile_height + 20;
    // The y axis points up, so going down the block means subtracting. A text 60 high with one
    // link card gives -100 - 60 - 420 - 10 = -590.
    const float top = _comment_label->getPositionY() - _comment_height - _url_area_height - 10;
    threadpost::addTiles(this, _scroll_view, items, "write_reply_image_id", top, threadpost::weakly(this, &Block::onTapTile),
                         threadpost::weakly(this, &Block::calcBlock), {_tiles, _tile_items, _more_label});
}

// The label's y is negative, so subtracting it adds the space above the text. A text 60 high with
// one link and pictures gives 60 + 420 + 100 + 368 + 15 = 963.
void Block::calcBlock() {
    if (_comment_label == nullptr) return;
    const float s = static_cast<float>(_comment_height + _url_area_height) - _comment_label->getPositionY() +
                    static_cast<float>(_image_area_height) + 15.f;
    // A board of height 0 would mean a division by zero. The content size does not include the
    // scale, so repeated calls do not stretch the board further.
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY(s / _board_body->getContentSize().height);
    }
    setContentSize(vantor::Size(720, s));
}

void Block::setDetailMenuItem() {
    threadpost::replaceCopyArea(this, _scroll_view, _comment_label, _detail_menu, nullptr,
                                threadpost::weakly(this, &Block::onLongPressComment));
}

void Block::onLongPressComment() {
    threadpost::openCopyBalloon(this, _comment_label, _comment, ThreadReplyLayer::kClipZ);
}

void Block::onTapThumbnail() { threadpost::tellUserTap(this, _user_master_id); }

// The maker refers to the caller's string instead of copying it, so openViewer has to run it
// before returning.
void Block::onTapTile(const std::string& writeReplyImageId) {
    threadpost::openViewer(
        this, [&] { return MediaListLayer::createForThreadReplyLayerByWriteReplyImageId(writeReplyImageId); });
}

void Block::onTapLinkCard(const std::string& url) { threadpost::openLink(this, url); }

void Block::onTapEdit() {
    vantor::Node* arrow = getChildByTag(_edit_button_tag);
    if (arrow == nullptr) return;
    // The block's position is relative to its parent, so the balloon lands at the arrow only when
    // the block is a direct child of this container. With the block at (0, 900) and the arrow at
    // (668, -50) the balloon goes to (668, 810).
    vantor::Node* container = _scroll_view != nullptr ? _scroll_view->getContainer() : getParent();
    if (container == nullptr) return;
    // Copied for the two callbacks, which can run after this block has been taken out of the
    // detail.
    const std::string id = _write_reply_id;
    vantor::Sprite* balloon = threadpost::editBalloon(
        this,
        [id](vantor::Node* town) {
            // A successful send leaves the block on screen; it goes when the finish event arrives.
            if (!TalkSocket::emit(ThreadEvents::kRemoveWriteReply, ThreadEvents::removeWriteReply(id))) {
                if (town != nullptr) threadpost::showSocketError(town);
            }
        },
        [id]() -> vantor::Node* { return ThreadWriteLayer::createForEditReply(id); }, threadboard::kPopupZ,
        threadboard::kWriterZ);
    if (balloon == nullptr) return;
    // In the scroll content, so that it can reach over the next reply.
    balloon->setPosition(getPosition() + vantor::Vec2(arrow->getPositionX(), arrow->getPositionY() - 40));
    container->addChild(balloon, kBalloonZ);
}

std::string Block::dateCasting(std::string text) { return MessageRule::dateText(text, MessageRule::DateVariant::WithTime); }
