// One reply of the thread detail, ThreadReplyLayer::CommentBlockSprite (see ThreadReplyLayer.h).
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"

#include "2d/MenuItem.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/ScrollAbleMenu.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyParts.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Ref.h"
#include "ui/Button.h"

namespace {

using Block = ThreadReplyLayer::CommentBlockSprite;
using threadreply::findNamed;

constexpr int kWebViewZ = 1000001;

} // namespace

Block* Block::create() {
    auto* block = new CommentBlockSprite();
    if (block->init()) {
        block->autorelease();
        return block;
    }
    delete block;
    return nullptr;
}

bool Block::init() {
    if (!Node::init()) return false;
    setIsNg(false);
    return true;
}

vantor::Sprite* Block::createLine() {
    vantor::Sprite* line = vantor::Sprite::create("init/Thread/line.png");
    if (line == nullptr) line = vantor::Sprite::create();
    line->setAnchorPoint(vantor::Vec2(0, 0.5f));
    return line;
}

ScrollAbleMenu* Block::boundMenu(vantor::MenuItem* item, float x, float y, int z, const std::function<void()>& onLongPress) {
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    if (_scroll_view != nullptr) menu->setScrollView(_scroll_view, onLongPress, nullptr);
    menu->setPosition(x, y);
    addChild(menu, z);
    return menu;
}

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

    _board_body = threadreply::part(this, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, 0), 100);
    _line = createLine();
    _line->setPosition(0, kLineY);
    addChild(_line, 100);

    const vantor::Color4B ink(43, 43, 43, 255);
    _name_label = threadreply::label(this, _user_name, 27, ink, vantor::Vec2(0, 1), vantor::Vec2(90, kLineY - 20));

    vantor::WeakRef<Block> self(this);
    if (std::to_string(_user_master_id) == SaveData::loadString("user_master_id")) {
        if (vantor::Button* arrow = ThreadUIUtil::createButtonEdit([self] {
                if (Block* b = self.get()) b->onTapEdit();
            })) {
            arrow->setPosition(vantor::Vec2(668, kLineY - 40));
            arrow->setSwallowTouches(false);
            arrow->setPropagateTouchEvents(true);
            addChild(arrow, 100, _edit_button_tag);
        }
    }

    _thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (_thumbnail == nullptr) _thumbnail = vantor::Sprite::create();
    _thumbnail->setScale(0.7778f);
    _thumbnail_item = vantor::MenuItemSprite::create(_thumbnail, nullptr, [self](vantor::Ref*) {
        if (Block* b = self.get()) b->onTapThumbnail();
    });
    _thumbnail_menu = boundMenu(_thumbnail_item, 50, kLineY - 35, 100);

    _date_label = threadreply::label(this, dateCasting(_insert_date), 27, vantor::Color4B(131, 138, 151, 255),
                                     vantor::Vec2(0, 1), vantor::Vec2(92, kLineY - 50));
    _comment_label = threadreply::label(this, _comment, 30, ink, vantor::Vec2(0, 1), vantor::Vec2(kCommentX, kCommentY));
    _comment_label->setMaxLineWidth(kCommentWidth);
    if (_comment_label->getContentSize().width > kCommentWidth) _comment_label->setWidth(kCommentWidth);

    addLinkCards();
    addTiles(reply["write_reply_images"]);

    TalkScene::getThumbnailRequest(_thumbnail, _user_master_id);
    setDetailMenuItem();
    calcBlock();
}

void Block::addLinkCards() {
    _url_area_height = static_cast<int>(_links.ranges.size()) * _url_card_height;
    _comment_width = static_cast<int>(_comment_label->getContentSize().width);
    _comment_height = static_cast<int>(_comment_label->getContentSize().height);
    _link_card_images.clear();
    _link_card_menus.clear();
    const float h = static_cast<float>(_comment_height);
    const float step = static_cast<float>(_url_card_height);
    vantor::WeakRef<Block> self(this);
    for (int i = 0; i < _links.urls.size(); ++i) {
        const std::string url = _links.urls[i];
        const float down = h + step * static_cast<float>(i);
        vantor::Sprite* image = vantor::Sprite::create("init/Thread/url_img_alpha.png");
        if (image == nullptr) image = vantor::Sprite::create();
        _link_card_images.push_back(image);
        auto* item = vantor::MenuItemSprite::create(image, nullptr, [self, url](vantor::Ref*) {
            if (Block* b = self.get()) b->onTapLinkCard(url);
        });
        _link_card_menus.push_back(boundMenu(item, 360, -255 - down, 200));
        vantor::Label* title = threadreply::label(this, "", 27, vantor::Color4B(13, 13, 13, 255), vantor::Vec2(0, 1),
                                                  vantor::Vec2(45, -425 - down));
        vantor::Label* description = threadreply::label(this, "", 27, vantor::Color4B(128, 128, 128, 255),
                                                        vantor::Vec2(0, 1), vantor::Vec2(45, -460 - down));
        description->setMaxLineWidth(630);
        description->setWidth(630);
        threadreply::part(this, "init/Thread/url.png", vantor::Vec2(0.5f, 1), vantor::Vec2(360, -125 - down), 199);
        TalkScene::getUrlImageRequestForComment(image, url);
        TalkScene::getUrlInfoRequestForComment(title, description, url);
    }
}

void Block::addTiles(const json11::Json& images) {
    const json11::Json::array& items = images.array_items();
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    _image_area_height = _image_tile_height + 20;
    const auto boxes = threadreply::tileBoxes(n);
    const float originY = _comment_label->getPositionY() - _comment_height - _url_area_height - 10;
    vantor::WeakRef<Block> self(this);
    for (int i = 0; i < n; ++i) {
        if (i == kMaxTiles) {
            const auto& b = boxes[kMaxTiles - 1];
            const vantor::Vec2 centre(b.x + b.width / 2, originY + b.y - b.height / 2);
            threadreply::part(this, "init/Thread/236_170_shadow30.png", vantor::Vec2(0.5f, 0.5f), centre, 400);
            _more_label = QELFontUtil::createWithTTFBySystemFontArgument("他" + std::to_string(n - kMaxTiles) + "件",
                                                                         "Helvetica", 33);
            _more_label->setPosition(centre);
            addChild(_more_label, 400);
            break;
        }
        const json11::Json& item = items[static_cast<size_t>(i)];
        const std::string uploadId = item["upload_image_reference_id"].string_value();
        const std::string imageId = item["write_reply_image_id"].string_value();
        const std::string type = item["type"].string_value();
        const auto& b = boxes[static_cast<size_t>(i)];
        vantor::Sprite* tile = vantor::Sprite::create("init/Talk/bt_image.png");
        if (tile == nullptr) tile = vantor::Sprite::create();
        tile->setAnchorPoint(vantor::Vec2(0, 1));
        tile->setPosition(b.x, originY + b.y);
        addChild(tile, 300);
        _tiles.push_back(tile);
        auto* target = vantor::MenuItemSprite::create(threadreply::invisibleArea(b.width, b.height), nullptr,
                                                      [self, imageId](vantor::Ref*) {
                                                          if (Block* blk = self.get()) blk->onTapTile(imageId);
                                                      });
        _tile_items.push_back(target);
        boundMenu(target, b.x + b.width / 2, originY + b.y - b.height / 2, 300);

        // Weak handles only: a fetch that never answers keeps nothing alive, and one that
        // answers after the block (or its tile) has gone changes nothing.
        const vantor::Size box(b.width, b.height);
        vantor::WeakRef<vantor::Sprite> weakTile(tile);
        if (type == "picture") {
            TalkScene::getPictureRequest(tile, uploadId, [self] {
                if (Block* blk = self.get()) blk->calcBlock();
            }, box, true);
        } else if (type == "movie") {
            TalkScene::getMovieImageRequest(tile, uploadId, [self, weakTile] {
                Block* blk = self.get();
                vantor::Sprite* t = weakTile.get();
                if (blk == nullptr || t == nullptr) return;
                if (vantor::Sprite* play = vantor::Sprite::create("init/Talk/movie/playback.png")) {
                    const vantor::Size& s = t->getContentSize();
                    play->setPosition(s.width / 2, s.height / 2);
                    play->setScaleX(t->getScaleX() != 0 ? 1.5f / t->getScaleX() : 1.5f);
                    play->setScaleY(t->getScaleY() != 0 ? 1.5f / t->getScaleY() : 1.5f);
                    t->addChild(play);
                }
                blk->calcBlock();
            }, box, true);
        }
    }
}

void Block::calcBlock() {
    if (_comment_label == nullptr) return;
    const float s = static_cast<float>(_comment_height + _url_area_height) - _comment_label->getPositionY() +
                    static_cast<float>(_image_area_height) + 15.f;
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY(s / _board_body->getContentSize().height);
    }
    setContentSize(vantor::Size(720, s));
}

void Block::setDetailMenuItem() {
    if (_comment_label == nullptr) return;
    if (_detail_menu != nullptr) {
        _detail_menu->removeFromParentAndCleanup(true);
        _detail_menu = nullptr;
    }
    const vantor::Size size = _comment_label->getContentSize();
    vantor::Sprite* area = vantor::Sprite::create("init/Common/back_shadow50.png", vantor::Rect(0, 0, size.width, size.height));
    if (area == nullptr) area = threadreply::invisibleArea(size.width, size.height);
    area->setOpacity(0);
    auto* item = vantor::MenuItemSprite::create(area, nullptr, [](vantor::Ref*) {});
    vantor::WeakRef<Block> self(this);
    _detail_menu = ScrollAbleMenu::create(item, nullptr);
    if (_scroll_view != nullptr) {
        _detail_menu->setScrollView(_scroll_view, [self] {
            if (Block* b = self.get()) b->onLongPressComment();
        }, nullptr);
    }
    _detail_menu->setAnchorPoint(vantor::Vec2(0, 1));
    _detail_menu->setPosition(_comment_label->getPositionX() + size.width / 2, _comment_label->getPositionY() - size.height / 2);
    addChild(_detail_menu, 100);
}

void Block::onLongPressComment() {
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr || _comment_label == nullptr) return;
    const vantor::Vec2 p = convertToWorldSpace(_comment_label->getPosition());
    town->addChild(ClipMenuLayer::create(_comment, p), ThreadReplyLayer::kClipZ);
}

void Block::onTapThumbnail() {
    auto* drawer = dynamic_cast<TalkScene*>(findNamed(this, "TalkScene"));
    if (drawer == nullptr || !drawer->userTapCallback) return;
    drawer->userTapCallback(_user_master_id);
}

void Block::onTapTile(const std::string& writeReplyImageId) {
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr) return;
    if (MediaListLayer* viewer = MediaListLayer::createForThreadReplyLayerByWriteReplyImageId(writeReplyImageId)) {
        town->addChild(viewer, ThreadReplyLayer::kViewerZ);
    }
}

void Block::onTapLinkCard(const std::string& url) {
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr) return;
    if (WebViewLoadLayer* web = WebViewLoadLayer::create(url, "", "")) town->addChild(web, kWebViewZ);
}

void Block::onTapEdit() {
    vantor::Node* arrow = getChildByTag(_edit_button_tag);
    if (arrow == nullptr) return;
    vantor::Node* container = _scroll_view != nullptr ? _scroll_view->getContainer() : getParent();
    if (container == nullptr) return;
    const std::string id = _write_reply_id;
    vantor::WeakRef<Block> self(this);
    vantor::Sprite* balloon = ThreadUIUtil::createMenuBalloon(
        [self, id] {
            Block* b = self.get();
            vantor::Node* town = b != nullptr ? findNamed(b, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            town->addChild(ThreadUIUtil::createRemovePopup([weakTown, id] {
                if (!TalkSocket::emit(ThreadEvents::kRemoveWriteReply, ThreadEvents::removeWriteReply(id))) {
                    if (vantor::Node* t = weakTown.get()) threadreply::showSocketError(t);
                }
            }), ThreadReplyLayer::kPopupZ);
        },
        [self, id] {
            Block* b = self.get();
            vantor::Node* town = b != nullptr ? findNamed(b, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            town->addChild(ThreadUIUtil::createEditPopup([weakTown, id] {
                if (vantor::Node* t = weakTown.get()) {
                    if (ThreadWriteLayer* writer = ThreadWriteLayer::createForEditReply(id)) t->addChild(writer, ThreadReplyLayer::kWriterZ);
                }
            }), ThreadReplyLayer::kPopupZ);
        });
    if (balloon == nullptr) return;
    // In the scroll content, so that it can reach over the next reply.
    balloon->setPosition(getPosition() + vantor::Vec2(arrow->getPositionX(), arrow->getPositionY() - 40));
    container->addChild(balloon, kBalloonZ);
}

std::string Block::dateCasting(std::string text) { return MessageRule::dateText(text, MessageRule::DateVariant::WithTime); }
