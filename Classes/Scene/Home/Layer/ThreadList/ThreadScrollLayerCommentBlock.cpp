// The post block of the list, ThreadScrollLayer::CommentBlockSprite (see ThreadScrollLayer.h).
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/PopupOk.h"
#include "Common/ScrollAbleMenu.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "net/HostManager.h"
#include "net/TalkSocket.h"
#include "ui/Button.h"

namespace {

using Block = ThreadScrollLayer::CommentBlockSprite;

constexpr int kTownPopupZ = 21;
constexpr int kWriterZ = 17;
constexpr int kViewerZ = 10000;
constexpr int kWebViewZ = 1000001;
constexpr int kClipZ = 100;

vantor::Sprite* boardPart(vantor::Node* block, const char* file, const vantor::Vec2& anchor, const vantor::Vec2& at,
                          int z) {
    vantor::Sprite* sprite = vantor::Sprite::create(file);
    if (sprite == nullptr) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    block->addChild(sprite, z);
    return sprite;
}

vantor::Label* textLabel(vantor::Node* block, const std::string& text, float size, const vantor::Color4B& colour,
                         const vantor::Vec2& anchor, const vantor::Vec2& at) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setTextColor(colour);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    block->addChild(label, 200);
    return label;
}

// The panel, the list and the town are the block's ancestors whenever it is in them: the
// way up is short, where a search from the root walks the whole town for every block.
vantor::Node* findNamed(vantor::Node* from, const std::string& name) {
    for (vantor::Node* n = from->getParent(); n != nullptr; n = n->getParent()) {
        if (n->getName() == name) return n;
    }
    return Utility::searchNodeByName(from, name);
}

vantor::Sprite* imageSprite(const char* file) { return vantor::Sprite::create(file); }

} // namespace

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
    setNgCount(0);
    return true;
}

ScrollAbleMenu* Block::boundMenu(vantor::MenuItem* item, float x, float y, int z,
                                 const std::function<void()>& onLongPress) {
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    if (_scroll_view != nullptr) menu->setScrollView(_scroll_view, onLongPress, nullptr);
    menu->setPosition(x, y);
    addChild(menu, z);
    return menu;
}

vantor::MenuItem* Block::invisibleTarget(float w, float h, const std::function<void()>& onTap) {
    vantor::Sprite* area = vantor::Sprite::create();
    area->setTextureRect(vantor::Rect(0, 0, w, h));
    area->setOpacity(0);
    return vantor::MenuItemSprite::create(area, nullptr, [onTap](vantor::Ref*) {
        if (onTap) onTap();
    });
}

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
    if (auto* list = dynamic_cast<ThreadScrollLayer*>(findNamed(this, "ThreadScrollLayer"))) {
        _scroll_view = list->getScrollView();
    }

    int blockedReplies = 0;
    const json11::Json& replyUsers = post["reply_user_master_ids"];
    for (int i = 0; i < _reply_count; ++i) {
        if (ngUserIds.find(replyUsers[std::to_string(i)].int_value())) ++blockedReplies;
    }
    setNgCount(blockedReplies);
    _links = MessageRule::parseLinks(post["url_list"].string_value(), post["url_index_list"].string_value(),
                                     MessageRule::LoneIndex::BothEnds);

    _board_body = boardPart(this, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, -40), 100);
    boardPart(this, "init/Thread/bk_board1.png", vantor::Vec2(0, 0), vantor::Vec2(0, -40), 100);
    _board_bottom = boardPart(this, "init/Thread/bk_board3.png", vantor::Vec2(0, 1), vantor::Vec2(0, -40), 100);

    _mark_unread = boardPart(this, "init/Thread/mark_unread.png", vantor::Vec2(0.5f, 0.5f), vantor::Vec2(15, -35), 300);
    boardPart(this, "init/Thread/mark_read.png", vantor::Vec2(0.5f, 0.5f), vantor::Vec2(15, -35), 250);
    _is_already_read = AlreadyReadThreadStorage::getInstance()->isAlreadyRead(_write_thread_id);
    if (_is_already_read && _mark_unread != nullptr) _mark_unread->setVisible(false);

    const vantor::Color4B ink(13, 13, 13, 255);
    const vantor::Color4B grey(166, 166, 166, 255);
    _name_label = textLabel(this, _user_name, 27, ink, vantor::Vec2(0, 1), vantor::Vec2(90, kNameY));

    _thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (_thumbnail == nullptr) _thumbnail = vantor::Sprite::create();
    _thumbnail->setScale(0.7778f);
    vantor::WeakRef<Block> self(this);
    _thumbnail_item = vantor::MenuItemSprite::create(_thumbnail, nullptr, [self](vantor::Ref*) {
        if (Block* b = self.get()) b->onTapThumbnail();
    });
    _thumbnail_menu = boundMenu(_thumbnail_item, 50, -55, 100);

    _date_label = textLabel(this, dateCasting(_insert_date), 27, vantor::Color4B(131, 138, 151, 255), vantor::Vec2(0, 1),
                            vantor::Vec2(92, -70));
    _comment_label = textLabel(this, _comment, 30, ink, vantor::Vec2(0, 1), vantor::Vec2(kCommentX, kCommentY));
    _comment_label->setMaxLineWidth(kCommentWidth);
    if (_comment_label->getContentSize().width > kCommentWidth) _comment_label->setWidth(kCommentWidth);

    addShareRow();

    if (std::to_string(_user_master_id) == SaveData::loadString("user_master_id")) {
        if (vantor::Button* arrow = ThreadUIUtil::createButtonEdit([self] {
                if (Block* b = self.get()) b->onTapEdit();
            })) {
            arrow->setPosition(vantor::Vec2(668, -70));
            arrow->setSwallowTouches(false);
            arrow->setPropagateTouchEvents(true);
            addChild(arrow, 100, kEditButtonTag);
        }
    }

    _reply_count_label = textLabel(this, "(" + std::to_string(_reply_count - getNgCount()) + ")", 25, grey,
                                   vantor::Vec2(0, 0.5f), vantor::Vec2::ZERO);
    _like_button = vantor::MenuItemSprite::create(imageSprite("init/Thread/bt_iine_gray.png"),
                                                  imageSprite("init/Thread/bt_iine_gray.png"), nullptr);
    _like_button->setPosition(0, 0);
    _like_count_label = textLabel(this, "(" + std::to_string(_like_count) + ")", 25, grey, vantor::Vec2(0, 0.5f),
                                  vantor::Vec2::ZERO);
    _reply_button = vantor::MenuItemSprite::create(imageSprite("init/Thread/bt_comment_gray.png"),
                                                   imageSprite("init/Thread/bt_comment_gray.png"), [self](vantor::Ref*) {
                                                       if (Block* b = self.get()) b->changeThreadReplyLayer(true, b->_ng_user_ids);
                                                   });
    _reply_button->setPosition(425, 0);
    _count_menu = ScrollAbleMenu::create(_like_button, _reply_button, nullptr);
    if (_scroll_view != nullptr) _count_menu->setScrollView(_scroll_view, nullptr, nullptr);
    addChild(_count_menu, 100);

    const float commentHeight = _comment_label->getContentSize().height;
    _comment_tap_item = invisibleTarget(kCommentWidth, commentHeight, [self] {
        if (Block* b = self.get()) b->changeThreadReplyLayer(false, b->_ng_user_ids);
    });
    boundMenu(_comment_tap_item, kCommentX + kCommentWidth / 2, kCommentY - commentHeight / 2, 200);
    _header_tap_item = invisibleTarget(300, 110, [self] {
        if (Block* b = self.get()) b->changeThreadReplyLayer(false, b->_ng_user_ids);
    });
    boundMenu(_header_tap_item, 230, -55, 200);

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
    for (const auto& [button, x] : buttons) {
        if (button == nullptr) continue;
        button->setSwallowTouches(false);
        button->setPosition(vantor::Vec2(x, -70));
        addChild(button, 100);
    }
}

std::string Block::shareLink() const {
    return HostManager::getInstance()->getHostName() + "web/list.php?id=" + _write_thread_id;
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
        vantor::Label* title = textLabel(this, "", 27, vantor::Color4B(13, 13, 13, 255), vantor::Vec2(0, 1),
                                         vantor::Vec2(45, -425 - down));
        vantor::Label* description = textLabel(this, "", 27, vantor::Color4B(128, 128, 128, 255), vantor::Vec2(0, 1),
                                               vantor::Vec2(45, -460 - down));
        description->setMaxLineWidth(630);
        description->setWidth(630);
        boardPart(this, "init/Thread/url.png", vantor::Vec2(0.5f, 1), vantor::Vec2(360, -125 - down), 199);
        TalkScene::getUrlImageRequestForComment(image, url);
        TalkScene::getUrlInfoRequestForComment(title, description, url);
    }
}

void Block::addTiles(const json11::Json& images) {
    const json11::Json::array& items = images.array_items();
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    _image_area_height = _image_tile_height + 20;
    const std::vector<TileBox> boxes = tileBoxes(n);
    const float originY = kCommentY - _comment_height - _url_area_height - 10;
    vantor::WeakRef<Block> self(this);
    for (int i = 0; i < n; ++i) {
        if (i == kMaxTiles) {
            const TileBox& b = boxes[kMaxTiles - 1];
            const vantor::Vec2 centre(b.x + b.width / 2, originY + b.y - b.height / 2);
            boardPart(this, "init/Thread/236_170_shadow30.png", vantor::Vec2(0.5f, 0.5f), centre, 400);
            _more_label = QELFontUtil::createWithTTFBySystemFontArgument("他" + std::to_string(n - kMaxTiles) + "件",
                                                                         "Helvetica", 33);
            _more_label->setPosition(centre);
            addChild(_more_label, 400);
            break;
        }
        const json11::Json& item = items[static_cast<size_t>(i)];
        const std::string uploadId = item["upload_image_reference_id"].string_value();
        const std::string imageId = item["write_thread_image_id"].string_value();
        const std::string type = item["type"].string_value();
        const TileBox& b = boxes[static_cast<size_t>(i)];
        vantor::Sprite* tile = vantor::Sprite::create("init/Talk/bt_image.png");
        if (tile == nullptr) tile = vantor::Sprite::create();
        tile->setAnchorPoint(vantor::Vec2(0, 1));
        tile->setPosition(b.x, originY + b.y);
        addChild(tile, 300);
        _tiles.push_back(tile);
        vantor::MenuItem* target = invisibleTarget(b.width, b.height, [self, imageId] {
            if (Block* blk = self.get()) blk->onTapTile(imageId);
        });
        _tile_items.push_back(target);
        boundMenu(target, b.x + b.width / 2, originY + b.y - b.height / 2, 300);

        // The completion holds the block weakly: a fetch that never answers keeps nothing
        // alive, and one for a block that has gone changes nothing.
        const vantor::Size box(b.width, b.height);
        if (type == "picture") {
            TalkScene::getPictureRequest(tile, uploadId, [self] {
                if (Block* blk = self.get()) blk->calcBlock();
            }, box, true);
        } else if (type == "movie") {
            vantor::WeakRef<vantor::Sprite> weakTile(tile);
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
    if (_reply_count_label != nullptr) {
        if (_reply_count < 1) {
            _reply_count_label->setVisible(false);
        } else {
            _reply_count_label->setString("(" + std::to_string(_reply_count - getNgCount()) + ")");
            _reply_count_label->setVisible(true);
        }
    }
    if (_like_count_label != nullptr) {
        if (_like_count < 1) {
            _like_count_label->setVisible(false);
        } else {
            _like_count_label->setString("(" + std::to_string(_like_count) + ")");
            _like_count_label->setVisible(true);
        }
    }
    if (_like_button != nullptr) {
        const char* face = _like_sended ? "init/Thread/bt_iine.png" : "init/Thread/bt_iine_gray.png";
        _like_button->setNormalImage(imageSprite(face));
        _like_button->setSelectedImage(imageSprite(face));
        vantor::WeakRef<Block> self(this);
        const bool adds = !_like_sended;
        _like_button->setCallback([self, adds](vantor::Ref*) {
            Block* b = self.get();
            if (b == nullptr) return;
            if (adds) {
                b->onTapLikeAdd();
            } else {
                b->onTapLikeRemove();
            }
        });
    }
    const float commentHeight = _comment_label->getContentSize().height;
    const float commentY = _comment_label->getPositionY();
    const int r = static_cast<int>(commentY - commentHeight - _url_area_height - _image_area_height) - 30;
    if (_count_menu != nullptr) _count_menu->setPosition(155, static_cast<float>(r));
    if (_reply_count_label != nullptr) _reply_count_label->setPosition(655, static_cast<float>(r));
    if (_like_count_label != nullptr) _like_count_label->setPosition(210, static_cast<float>(r));

    const float s = commentHeight - commentY + static_cast<float>(_url_area_height + _image_area_height);
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY(s / _board_body->getContentSize().height);
    }
    if (_board_bottom != nullptr) _board_bottom->setPosition(0, -40 - s);
    setContentSize(vantor::Size(720, s + 37));
}

void Block::setDetailMenuItem() {
    if (_comment_label == nullptr) return;
    if (_detail_menu != nullptr) {
        _detail_menu->removeFromParentAndCleanup(true);
        _detail_menu = nullptr;
    }
    const vantor::Size size = _comment_label->getContentSize();
    vantor::Sprite* area = vantor::Sprite::create("init/Common/back_shadow50.png", vantor::Rect(0, 0, size.width, size.height));
    if (area == nullptr) {
        area = vantor::Sprite::create();
        area->setTextureRect(vantor::Rect(0, 0, size.width, size.height));
    }
    area->setOpacity(0);
    auto* item = vantor::MenuItemSprite::create(area, nullptr, [](vantor::Ref*) { QelConsoleUtil::Log("comment tap"); });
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
    town->addChild(ClipMenuLayer::create(_comment, p), kClipZ);
}

void Block::changeThreadReplyLayer(bool openReply, QelVector<int> ngUserIds) {
    auto* panel = dynamic_cast<ThreadListLayer*>(findNamed(this, "ThreadListLayer"));
    if (panel == nullptr || panel->existThreadReplyLayer()) return;
    panel->slideOutThreadListContents();
    panel->createAndSlideInThreadReplyLayer(_write_thread_id, openReply, ngUserIds);
}

void Block::onTapThumbnail() {
    auto* drawer = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    if (drawer == nullptr || !drawer->userTapCallback) return;
    drawer->userTapCallback(_user_master_id);
}

void Block::onTapTile(const std::string& writeThreadImageId) {
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr) return;
    if (MediaListLayer* viewer = MediaListLayer::createForThreadScrollLayer(writeThreadImageId)) {
        town->addChild(viewer, kViewerZ);
    }
}

void Block::onTapLinkCard(const std::string& url) {
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr) return;
    if (WebViewLoadLayer* web = WebViewLoadLayer::create(url, "", "")) town->addChild(web, kWebViewZ);
}

void Block::showSocketError() {
    vantor::Node* host = findNamed(this, "TownScene");
    if (host == nullptr) host = vantor::Director::getInstance()->getRunningScene();
    if (host == nullptr) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(TalkSocket::kErrorMessage, [] {}, false);
    host->addChild(popup, kTownPopupZ);
}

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
    const std::string id = _write_thread_id;
    vantor::Sprite* balloon = ThreadUIUtil::createMenuBalloon(
        [self, id] {
            Block* b = self.get();
            vantor::Node* town = b != nullptr ? findNamed(b, "TownScene") : nullptr;
            if (town == nullptr) return;
            town->addChild(ThreadUIUtil::createRemovePopup([self, id] {
                Block* blk = self.get();
                if (blk != nullptr) {
                    blk->emitOrTellError("remove_write_thread", json11::Json::object{{"write_thread_id", id}});
                } else {
                    TalkSocket::emit("remove_write_thread", json11::Json(json11::Json::object{{"write_thread_id", id}}).dump());
                }
            }), kTownPopupZ);
        },
        [self, id] {
            Block* b = self.get();
            vantor::Node* town = b != nullptr ? findNamed(b, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            town->addChild(ThreadUIUtil::createEditPopup([weakTown, id] {
                if (vantor::Node* t = weakTown.get()) {
                    if (ThreadWriteLayer* writer = ThreadWriteLayer::createForEditWriteThread(id)) t->addChild(writer, kWriterZ);
                }
            }), kTownPopupZ);
        });
    if (balloon == nullptr) return;
    balloon->setPosition(arrow->getPositionX(), arrow->getPositionY() - 40);
    addChild(balloon, 300);
}

std::string Block::dateCasting(std::string text) {
    return MessageRule::dateText(text, MessageRule::DateVariant::WithTime);
}
