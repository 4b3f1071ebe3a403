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

#include "2d/MenuItem.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareOtherButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/ThreadList/ThreadRecords.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyParts.h"
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "base/Ref.h"
#include "net/HostManager.h"
#include "ui/Button.h"

namespace {

using threadreply::findNamed;

constexpr float kBoardY = -35.f;
constexpr float kCommentX = 20.f;
constexpr float kCommentY = -105.f;
constexpr float kCommentWidth = 680.f;
constexpr int kMaxTiles = 5;

vantor::Sprite* imageSprite(const char* file) {
    vantor::Sprite* sprite = vantor::Sprite::create(file);
    return sprite != nullptr ? sprite : vantor::Sprite::create();
}

} // namespace

std::string ThreadReplyLayer::shareLink() const {
    return HostManager::getInstance()->getHostName() + "web/list.php?id=" + _write_thread_id;
}

vantor::Node* ThreadReplyLayer::getEditButton() const {
    return _thread_block != nullptr ? _thread_block->getChildByTag(_edit_button_tag) : nullptr;
}

ScrollAbleMenu* ThreadReplyLayer::boundMenu(vantor::MenuItem* item, float x, float y, int z) {
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    if (_scroll_view != nullptr) menu->setScrollView(_scroll_view, [] {}, nullptr);
    menu->setPosition(x, y);
    _thread_block->addChild(menu, z);
    return menu;
}

void ThreadReplyLayer::makeThreadBlock() {
    vantor::Node* block = _thread_block;
    if (block == nullptr) return;
    _tiles.clear();
    _tile_items.clear();
    _more_label = nullptr;
    _board_body = threadreply::part(block, "init/Thread/bk_board2.png", vantor::Vec2(0, 1), vantor::Vec2(0, kBoardY), 100);
    const float bodyY = _board_body != nullptr ? _board_body->getPositionY() : kBoardY;
    _board_top = threadreply::part(block, "init/Thread/bk_board1.png", vantor::Vec2(0, 0), vantor::Vec2(0, bodyY), 100);

    const vantor::Color4B ink(13, 13, 13, 255);
    const vantor::Color4B grey(166, 166, 166, 255);
    threadreply::label(block, _user_name, 27, ink, vantor::Vec2(0, 1), vantor::Vec2(90, -35));
    threadreply::label(block, dateCasting(_insert_date), 27, vantor::Color4B(132, 140, 152, 255), vantor::Vec2(0, 1),
                       vantor::Vec2(92, -65));
    _comment_label = threadreply::label(block, _comment, 30, ink, vantor::Vec2(0, 1), vantor::Vec2(kCommentX, kCommentY));
    _comment_label->setMaxLineWidth(kCommentWidth);
    if (_comment_label->getContentSize().width > kCommentWidth) _comment_label->setWidth(kCommentWidth);

    vantor::WeakRef<ThreadReplyLayer> self(this);
    vantor::Sprite* avatar = imageSprite("init/Talk/bk_thum_chara_alpha.png");
    avatar->setScale(0.7777778f);
    _avatar_item = vantor::MenuItemSprite::create(avatar, nullptr, [self](vantor::Ref*) {
        if (ThreadReplyLayer* d = self.get()) d->onTapAvatar();
    });
    boundMenu(_avatar_item, 50, -55, 100);

    addShareRow();

    if (std::to_string(_user_master_id) == SaveData::loadString("user_master_id")) {
        if (vantor::Button* edit = ThreadUIUtil::createButtonEdit([self] {
                if (ThreadReplyLayer* d = self.get()) d->onTapEdit();
            })) {
            edit->setPosition(vantor::Vec2(668, -60));
            edit->setSwallowTouches(false);
            edit->setPropagateTouchEvents(true);
            block->addChild(edit, 100, _edit_button_tag);
        }
    }

    _reply_count_label = threadreply::label(block, "(" + std::to_string(_reply_count - _hidden_reply_count) + ")", 25, grey,
                                            vantor::Vec2(0, 0.5f), vantor::Vec2::ZERO);
    _like_button = vantor::MenuItemSprite::create(imageSprite("init/Thread/bt_iine_gray.png"),
                                                  imageSprite("init/Thread/bt_iine_gray.png"), nullptr);
    _like_button->setPosition(0, 0);
    _like_count_label = threadreply::label(block, "(" + std::to_string(_like_count) + ")", 25, grey, vantor::Vec2(0, 0.5f),
                                           vantor::Vec2::ZERO);
    _reply_button = vantor::MenuItemSprite::create(imageSprite("init/Thread/bt_comment_gray.png"),
                                                   imageSprite("init/Thread/bt_comment_gray.png"), [self](vantor::Ref*) {
                                                       if (ThreadReplyLayer* d = self.get()) d->openReplyWriter();
                                                   });
    _reply_button->setPosition(425, 0);
    _count_menu = ScrollAbleMenu::create(_like_button, _reply_button, nullptr);
    block->addChild(_count_menu, 100);

    _url_area_height = static_cast<int>(_links.ranges.size()) * _url_card_height;
    _comment_width = static_cast<int>(_comment_label->getContentSize().width);
    _comment_height = static_cast<int>(_comment_label->getContentSize().height);

    addTiles();

    TalkScene::getThumbnailRequest(avatar, _user_master_id);

    const vantor::Size size = _comment_label->getContentSize();
    vantor::Sprite* area = vantor::Sprite::create("init/Common/back_shadow50.png", vantor::Rect(0, 0, size.width, size.height));
    if (area == nullptr) area = threadreply::invisibleArea(size.width, size.height);
    area->setOpacity(0);
    const std::string comment = _comment;
    auto* item = vantor::MenuItemSprite::create(area, nullptr, [comment](vantor::Ref*) {
        QelConsoleUtil::Log("掲示板リプライ：詳細タップ%s,", comment.c_str());
    });
    _comment_touch_menu = ScrollAbleMenu::create(item, nullptr);
    if (_scroll_view != nullptr) {
        _comment_touch_menu->setScrollView(_scroll_view, [self] {
            if (ThreadReplyLayer* d = self.get()) d->onLongPressComment();
        }, [](vantor::Vec2) {});
    }
    _comment_touch_menu->setAnchorPoint(vantor::Vec2(0, 1));
    _comment_touch_menu->setPosition(_comment_label->getPositionX() + size.width / 2, _comment_label->getPositionY() - size.height / 2);
    block->addChild(_comment_touch_menu, 100);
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
    for (const auto& [button, x] : buttons) {
        if (button == nullptr) continue;
        button->setSwallowTouches(false);
        button->setPosition(vantor::Vec2(x, -70));
        _thread_block->addChild(button, 100);
    }
}

void ThreadReplyLayer::addTiles() {
    const int n = static_cast<int>(_thread_images.size());
    _image_area_height = n > 0 ? _image_tile_height + 20 : 0;
    if (n == 0) return;
    const auto boxes = threadreply::tileBoxes(n);
    const float top = _comment_label->getPositionY() - static_cast<float>(_comment_height) - static_cast<float>(_url_area_height) - 10;
    vantor::WeakRef<ThreadReplyLayer> self(this);
    for (int i = 0; i < std::min(n, kMaxTiles); ++i) {
        const json11::Json& image = _thread_images[static_cast<size_t>(i)];
        const std::string uploadId = image["upload_image_reference_id"].string_value();
        const std::string imageId = image["write_thread_image_id"].string_value();
        const std::string type = image["type"].string_value();
        const auto& b = boxes[static_cast<size_t>(i)];
        vantor::Sprite* frame = imageSprite("init/Talk/bt_image.png");
        frame->setAnchorPoint(vantor::Vec2(0, 1));
        frame->setPosition(b.x, top + b.y);
        _thread_block->addChild(frame, 300);
        _tiles.push_back(frame);
        auto* target = vantor::MenuItemSprite::create(threadreply::invisibleArea(b.width, b.height), nullptr,
                                                      [self, imageId](vantor::Ref*) {
                                                          if (ThreadReplyLayer* d = self.get()) d->onTapTile(imageId);
                                                      });
        _tile_items.push_back(target);
        boundMenu(target, b.x + b.width / 2, top + b.y - b.height / 2, 300);

        // Weak handles only: a fetch that never answers keeps nothing alive, and one that
        // answers after the detail (or the frame) has gone changes nothing.
        const vantor::Size box(b.width, b.height);
        vantor::WeakRef<vantor::Sprite> weakFrame(frame);
        if (type == "picture") {
            TalkScene::getPictureRequest(frame, uploadId, [] {}, box, true);
        } else if (type == "movie") {
            TalkScene::getMovieImageRequest(frame, uploadId, [weakFrame] {
                vantor::Sprite* f = weakFrame.get();
                if (f == nullptr) return;
                const vantor::Vec2 scale(f->getScaleX(), f->getScaleY());
                QelConsoleUtil::Log("upload_image scale=%f,%f", scale.x, scale.y);
                QelConsoleUtil::Log("upload_image size=%f,%f", f->getContentSize().width, f->getContentSize().height);
                if (vantor::Sprite* play = vantor::Sprite::create("init/Talk/movie/playback.png")) {
                    const vantor::Size& s = f->getContentSize();
                    play->setPosition(s.width / 2, s.height / 2);
                    play->setScaleX(scale.x != 0 ? 1.5f / scale.x : 1.5f);
                    play->setScaleY(scale.y != 0 ? 1.5f / scale.y : 1.5f);
                    f->addChild(play);
                }
            }, box, true);
        }
    }
    if (n > kMaxTiles) {
        const auto& b = boxes[kMaxTiles - 1];
        const vantor::Vec2 centre(b.x + b.width / 2, top + b.y - b.height / 2);
        threadreply::part(_thread_block, "init/Thread/236_170_shadow30.png", vantor::Vec2(0.5f, 0.5f), centre, 400);
        _more_label = QELFontUtil::createWithTTFBySystemFontArgument("他" + std::to_string(n - kMaxTiles) + "件", "Helvetica", 33);
        _more_label->setPosition(centre);
        _thread_block->addChild(_more_label, 400);
    }
}

void ThreadReplyLayer::makeBottomBlock() {
    if (_bottom_block == nullptr) return;
    vantor::Sprite* board = threadreply::part(_bottom_block, "init/Thread/bk_board3.png", vantor::Vec2(0, 1), vantor::Vec2(0, 0), 100);
    _bottom_block->setContentSize(vantor::Size(720, board != nullptr ? board->getContentSize().height : 0));
}

void ThreadReplyLayer::refreshThreadBlock() {
    if (_thread_block == nullptr || _comment_label == nullptr) return;
    const int shown = _reply_count - _hidden_reply_count;
    if (_reply_count_label != nullptr) {
        if (shown < 1) {
            _reply_count_label->setVisible(false);
        } else {
            _reply_count_label->setString("(" + std::to_string(shown) + ")");
            _reply_count_label->setVisible(true);
        }
    }
    if (_like_count_label != nullptr) {
        if (_like_count == 0) {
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
        vantor::WeakRef<ThreadReplyLayer> self(this);
        const bool adds = !_like_sended;
        _like_button->setCallback([self, adds](vantor::Ref*) {
            ThreadReplyLayer* d = self.get();
            if (d == nullptr) return;
            if (adds) {
                d->onTapLikeAdd();
            } else {
                d->onTapLikeRemove();
            }
        });
    }
    const int y0 = static_cast<int>(_comment_label->getPositionY() - static_cast<float>(_comment_height) -
                                    static_cast<float>(_url_area_height) - static_cast<float>(_image_area_height));
    const float row = static_cast<float>(y0 - 30);
    if (_count_menu != nullptr) _count_menu->setPosition(155, row);
    if (_reply_count_label != nullptr) _reply_count_label->setPosition(655, row);
    if (_like_count_label != nullptr) _like_count_label->setPosition(210, row);

    float height = static_cast<float>(_comment_height) - _comment_label->getPositionY() + static_cast<float>(_image_area_height) + 35.f;
    if (_board_body != nullptr && _board_body->getContentSize().height > 0) {
        _board_body->setScaleX(1.f);
        _board_body->setScaleY((static_cast<float>(_comment_height) - _comment_label->getPositionY() +
                                static_cast<float>(_image_area_height)) /
                               _board_body->getContentSize().height);
        height = _board_body->getContentSize().height * _board_body->getScaleY() - _board_body->getPositionY();
    }
    _thread_block->setContentSize(vantor::Size(720, height));
}

// --- the post block's buttons ---

void ThreadReplyLayer::showSocketError() { threadreply::showSocketError(this); }

// Only the flag moves now; the heart, the button's action and the count wait for the
// like reply or the next record, so a second tap before them sends nothing.
void ThreadReplyLayer::onTapLikeAdd() {
    if (_like_sended) return;
    _like_sended = true;
    QelConsoleUtil::Log("thread like to uid=%d", _user_master_id);
    if (!TalkSocket::emit(ThreadEvents::kLikeAdd, ThreadEvents::likeAdd(_user_master_id, _write_thread_id))) {
        _like_sended = false;  // nothing went out: the next tap may try again
        showSocketError();
    }
}

void ThreadReplyLayer::onTapLikeRemove() {
    if (!_like_sended) return;
    _like_sended = false;
    if (!TalkSocket::emit(ThreadEvents::kLikeRemove, ThreadEvents::likeRemove(_write_thread_id))) {
        _like_sended = true;
        showSocketError();
    }
}

void ThreadReplyLayer::onTapAvatar() {
    auto* drawer = dynamic_cast<TalkScene*>(findNamed(this, "TalkScene"));
    if (drawer == nullptr || !drawer->userTapCallback) return;
    drawer->userTapCallback(_user_master_id);
}

void ThreadReplyLayer::onTapTile(const std::string& writeThreadImageId) {
    QelConsoleUtil::Log("画像：詳細タップ%s,", writeThreadImageId.c_str());
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr) return;
    if (MediaListLayer* viewer = MediaListLayer::createForThreadReplyLayerByWriteThreadImageId(writeThreadImageId)) {
        town->addChild(viewer, kViewerZ);
    }
}

void ThreadReplyLayer::onLongPressComment() {
    vantor::Node* town = findNamed(this, "TownScene");
    if (town == nullptr || _comment_touch_menu == nullptr || _comment_label == nullptr) return;
    const vantor::Vec2 p = _thread_block->convertToWorldSpace(_comment_label->getPosition());
    town->addChild(ClipMenuLayer::create(_comment, p), kClipZ);
}

void ThreadReplyLayer::onTapEdit() {
    vantor::Node* edit = getEditButton();
    if (edit == nullptr) return;
    const std::string id = _write_thread_id;
    vantor::WeakRef<ThreadReplyLayer> self(this);
    vantor::Sprite* balloon = ThreadUIUtil::createMenuBalloon(
        [self, id] {
            ThreadReplyLayer* d = self.get();
            vantor::Node* town = d != nullptr ? findNamed(d, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            town->addChild(ThreadUIUtil::createRemovePopup([weakTown, id] {
                if (!TalkSocket::emit(ThreadEvents::kRemoveWriteThread, ThreadEvents::removeWriteThread(id))) {
                    if (vantor::Node* t = weakTown.get()) threadreply::showSocketError(t);
                }
            }), kPopupZ);
        },
        [self, id] {
            ThreadReplyLayer* d = self.get();
            vantor::Node* town = d != nullptr ? findNamed(d, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            town->addChild(ThreadUIUtil::createEditPopup([weakTown, id] {
                if (vantor::Node* t = weakTown.get()) {
                    if (ThreadWriteLayer* writer = ThreadWriteLayer::createForEditWriteThread(id)) t->addChild(writer, kWriterZ);
                }
            }), kPopupZ);
        });
    if (balloon == nullptr) return;
    QelConsoleUtil::Log("_write_thread_id: %s", id.c_str());
    balloon->setPosition(edit->getPositionX(), edit->getPositionY() - 40);
    _thread_block->addChild(balloon, 300);
}
