// The parts of the board's post and reply blocks (see ThreadPostParts.h).
#include "Scene/Home/Layer/ThreadList/ThreadPostParts.h"

#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/ClipMenuLayer.h"
#include "Common/PopupOk.h"
#include "Common/ScrollAbleMenu.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadScrollLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "2d/ClippingRectangleNode.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "ui/Button.h"

namespace threadpost {

namespace {

// Higher than kViewerZ (10000), so a page opened from a link covers the town's popups and viewers.
constexpr int kWebViewZ = 1000001;
constexpr const char* kLikeFace = "init/Thread/bt_iine.png";
constexpr const char* kLikeGreyFace = "init/Thread/bt_iine_gray.png";
constexpr const char* kReplyGreyFace = "init/Thread/bt_comment_gray.png";

std::string countText(int n) { return "(" + std::to_string(n) + ")"; }

} // namespace

// Returns null and adds nothing when the picture cannot be loaded. It suits decoration that a
// block can do without; where a sprite is needed in any case, picture is used.
vantor::Sprite* part(vantor::Node* parent, const char* file, const vantor::Vec2& anchor, const vantor::Vec2& at, int z) {
    vantor::Sprite* sprite = vantor::Sprite::create(file);
    if (sprite == nullptr) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(at);
    parent->addChild(sprite, z);
    return sprite;
}

vantor::Sprite* picture(const char* file) {
    vantor::Sprite* sprite = vantor::Sprite::create(file);
    // The empty sprite lets callers build menu items and start fetches without a null check; a
    // missing picture then costs only the image.
    return sprite != nullptr ? sprite : vantor::Sprite::create();
}

vantor::Label* label(vantor::Node* parent, const std::string& text, float size, const vantor::Color4B& colour,
                     const vantor::Vec2& anchor, const vantor::Vec2& at) {
    vantor::Label* l = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    l->setTextColor(colour);
    l->setHorizontalAlignment(vantor::TextHAlignment::Left);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    // z 200 keeps the texts of a link card above its background, which addLinkCards puts at 199.
    parent->addChild(l, 200);
    return l;
}

// The anchor is the top left corner, so the text grows downwards from the given point.
vantor::Label* commentLabel(vantor::Node* parent, const std::string& text, const vantor::Vec2& at,
                            const vantor::Color4B& colour) {
    vantor::Label* l = label(parent, text, 30, colour, vantor::Vec2(0, 1), at);
    l->setMaxLineWidth(kCommentWidth);
    // The width is fixed only for a text that is too wide. A short comment keeps its own width,
    // which addCopyArea takes for the tap area and measureComment reports.
    if (l->getContentSize().width > kCommentWidth) l->setWidth(kCommentWidth);
    return l;
}

vantor::Sprite* invisibleArea(float w, float h) {
    vantor::Sprite* area = vantor::Sprite::create();
    area->setTextureRect(vantor::Rect(0, 0, w, h));
    // Opacity 0 hides the sprite but leaves its size at w x h, and that size gives the menu item
    // its tap area.
    area->setOpacity(0);
    return area;
}

vantor::MenuItem* invisibleTarget(float w, float h, const Callback& onTap) {
    // The callback is copied into the item, since the caller's variable may be gone by the time of
    // the tap. An empty callback makes the tap do nothing.
    return vantor::MenuItemSprite::create(invisibleArea(w, h), nullptr, [onTap](vantor::Ref*) {
        if (onTap) onTap();
    });
}

ScrollAbleMenu* boundMenu(vantor::Node* block, vantor::ScrollView* view, vantor::MenuItem* item, float x, float y, int z,
                          const Callback& onLongPress) {
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    // The long press is delivered only through this binding: without a scroll view onLongPress is
    // dropped and only taps work.
    if (view != nullptr) menu->setScrollView(view, onLongPress, nullptr);
    menu->setPosition(x, y);
    block->addChild(menu, z);
    return menu;
}

// Climbs the parents first, so the nearest ancestor of that name wins over a namesake elsewhere in
// the tree. The start node itself is not tested on the way up. The general search runs only when
// no ancestor fits.
vantor::Node* findNamed(vantor::Node* from, const std::string& name) {
    for (vantor::Node* n = from->getParent(); n != nullptr; n = n->getParent()) {
        if (n->getName() == name) return n;
    }
    return Utility::searchNodeByName(from, name);
}

void showSocketError(vantor::Node* from, int z) {
    vantor::Node* host = findNamed(from, "TownScene");
    // Outside the town the running scene takes the popup, so the error is still shown; with no
    // running scene it is dropped.
    if (host == nullptr) host = vantor::Director::getInstance()->getRunningScene();
    if (host == nullptr) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(TalkSocket::kErrorMessage, [] {}, false);
    host->addChild(popup, z);
}

void tellUserTap(vantor::Node* from, int userMasterId) {
    auto* drawer = dynamic_cast<TalkScene*>(findNamed(from, "TalkScene"));
    // An empty std::function throws when called, so an unset callback has to be caught here.
    if (drawer == nullptr || !drawer->userTapCallback) return;
    drawer->userTapCallback(userMasterId);
}

void openViewer(vantor::Node* from, const std::function<vantor::Node*()>& make) {
    vantor::Node* town = findNamed(from, "TownScene");
    if (town == nullptr) return;
    // make runs only once the town is known, so no viewer is built that would have no place in the
    // tree. It may return null, and then nothing opens.
    if (vantor::Node* viewer = make()) town->addChild(viewer, threadboard::kViewerZ);
}

void openLink(vantor::Node* from, const std::string& url) {
    vantor::Node* town = findNamed(from, "TownScene");
    if (town == nullptr) return;
    if (WebViewLoadLayer* web = WebViewLoadLayer::create(url, "", "")) town->addChild(web, kWebViewZ);
}

void openCopyBalloon(vantor::Node* from, vantor::Label* commentLabel, const std::string& text, int z) {
    vantor::Node* town = findNamed(from, "TownScene");
    if (town == nullptr || commentLabel == nullptr || commentLabel->getParent() == nullptr) return;
    // A node's position is given in its parent's space, so the parent has to convert it. For a
    // label made by commentLabel the result is the top left corner of the text.
    const vantor::Vec2 p = commentLabel->getParent()->convertToWorldSpace(commentLabel->getPosition());
    town->addChild(ClipMenuLayer::create(text, p), z);
}

void showNotificationBar(vantor::Node* host, int tag, int z, const std::string& text) {
    vantor::Node* clip = host->getChildByTag(tag);
    if (clip == nullptr) {
        clip = vantor::ClippingRectangleNode::create(vantor::Rect(0, 1208, 720, 30));
        host->addChild(clip, z, tag);
    }
    // A bar still on show is removed along with its running action, so a new message starts its
    // own full time instead of lying over the old one.
    clip->removeChildByTag(2, true);
    vantor::Sprite* bar = vantor::Sprite::create("init/Thread/notification_bar.png");
    if (bar == nullptr) return;
    bar->setAnchorPoint(vantor::Vec2(0, 0));
    // 1238 is the upper edge of the clip (1208 + 30), so the bar starts out of sight. It drops in
    // for 0.2 s, stays 3 s and rises for 0.2 s, 3.4 s in all, and then removes itself.
    bar->setPosition(0, 1238);
    clip->addChild(bar, 1, 2);
    bar->runAction(vantor::Sequence::create(vantor::MoveTo::create(0.2f, vantor::Vec2(0, 1208)), vantor::DelayTime::create(3.0f),
                                            vantor::MoveTo::create(0.2f, vantor::Vec2(0, 1238)), vantor::RemoveSelf::create()));
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 20);
    label->setTextColor(vantor::Color4B::WHITE);
    label->setHorizontalAlignment(vantor::TextHAlignment::Left);
    const vantor::Size size = bar->getContentSize();
    label->setPosition(size.width / 2, size.height / 2);
    bar->addChild(label);
}

// ThreadListLayer calls this from onExit and again from its destructor, so it must stay harmless
// for an owner that has already left.
void leaveSockets(TalkSocketDelegate* owner) {
    TalkSocket::deleteTalkSocket(owner);
    TalkSocketArea::deleteTalkSocket(owner);
}

// Compared as text: 12 becomes "12", which would not match a saved "012".
bool isOwn(int userMasterId) { return std::to_string(userMasterId) == SaveData::loadString("user_master_id"); }

void addEditArrow(vantor::Node* block, const vantor::Vec2& at, int tag, const Callback& onTap) {
    vantor::Button* arrow = ThreadUIUtil::createButtonEdit(onTap);
    if (arrow == nullptr) return;
    arrow->setPosition(at);
    // Not swallowing, and passing its events on, lets a drag that begins on the arrow still reach
    // the list behind it.
    arrow->setSwallowTouches(false);
    arrow->setPropagateTouchEvents(true);
    block->addChild(arrow, 100, tag);
}

vantor::Sprite* editBalloon(vantor::Node* from, const std::function<void(vantor::Node* town)>& onRemove,
                            const std::function<vantor::Node*()>& makeWriter, int popupZ, int writerZ) {
    // The block may be gone by the time an entry of the balloon is tapped, so it is held weakly.
    // The tap then finds no block, hence no town, and does nothing.
    vantor::WeakRef<vantor::Node> weakFrom(from);
    return ThreadUIUtil::createMenuBalloon(
        [weakFrom, onRemove, popupZ] {
            vantor::Node* f = weakFrom.get();
            vantor::Node* town = f != nullptr ? findNamed(f, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            // onRemove runs on confirmation even when the town has gone, and then receives null,
            // so it has to check its argument.
            town->addChild(ThreadUIUtil::createRemovePopup([weakTown, onRemove] { onRemove(weakTown.get()); }), popupZ);
        },
        [weakFrom, makeWriter, popupZ, writerZ] {
            vantor::Node* f = weakFrom.get();
            vantor::Node* town = f != nullptr ? findNamed(f, "TownScene") : nullptr;
            if (town == nullptr) return;
            vantor::WeakRef<vantor::Node> weakTown(town);
            town->addChild(ThreadUIUtil::createEditPopup([weakTown, makeWriter, writerZ] {
                // Here the town is tested first, so makeWriter is called only while there is a
                // place for the writer; a null writer adds nothing.
                if (vantor::Node* t = weakTown.get()) {
                    if (vantor::Node* writer = makeWriter()) t->addChild(writer, writerZ);
                }
            }), popupZ);
        });
}

Thumbnail addThumbnail(vantor::Node* block, vantor::ScrollView* view, float scale, float x, float y, const Callback& onTap) {
    Thumbnail t;
    // No portrait is requested here: the sprite shows the placeholder and is handed back with its
    // item and menu for the caller to work on.
    t.sprite = picture("init/Talk/bk_thum_chara_alpha.png");
    t.sprite->setScale(scale);
    t.item = vantor::MenuItemSprite::create(t.sprite, nullptr, [onTap](vantor::Ref*) {
        if (onTap) onTap();
    });
    t.menu = boundMenu(block, view, t.item, x, y, 100);
    return t;
}

CommentArea measureComment(vantor::Label* commentLabel, const MessageRule::Links& links, int cardStep) {
    CommentArea area;
    // Two links with a cardStep of 400 reserve 800. This counts ranges while addLinkCards draws
    // one card per url, so both lists need the same length for the room to fit.
    area.linkArea = static_cast<int>(links.ranges.size()) * cardStep;
    area.width = static_cast<int>(commentLabel->getContentSize().width);
    // The fraction is cut off, 61.8 becoming 61. addCommentLinkCards passes this same number on as
    // the cards' offset, so the measured area and the cards agree.
    area.height = static_cast<int>(commentLabel->getContentSize().height);
    return area;
}

void addLinkCards(vantor::Node* block, vantor::ScrollView* view, const MessageRule::Links& links, float commentHeight,
                  float cardStep, const TextCallback& onTap, QelVector<vantor::Sprite*>& images,
                  QelVector<ScrollAbleMenu*>& menus) {
    // Empties the lists only. Cards added by an earlier call remain children of the block until
    // someone removes them.
    images.clear();
    menus.clear();
    for (int i = 0; i < links.urls.size(); ++i) {
        const std::string url = links.urls[i];
        // With a comment 60 high and a cardStep of 400, the second card (i = 1) lies 460 lower:
        // its image is at y -255 - 460 = -715 and its title at -425 - 460 = -885.
        const float down = commentHeight + cardStep * static_cast<float>(i);
        vantor::Sprite* image = picture("init/Thread/url_img_alpha.png");
        images.push_back(image);
        auto* item = vantor::MenuItemSprite::create(image, nullptr, [onTap, url](vantor::Ref*) {
            if (onTap) onTap(url);
        });
        menus.push_back(boundMenu(block, view, item, 360, -255 - down, 200));
        // Title and description start empty because their texts are known only after the link has
        // been fetched; both labels go to the request below.
        vantor::Label* title = label(block, "", 27, kInk, vantor::Vec2(0, 1), vantor::Vec2(45, -425 - down));
        vantor::Label* description = label(block, "", 27, vantor::Color4B(128, 128, 128, 255), vantor::Vec2(0, 1),
                                           vantor::Vec2(45, -460 - down));
        description->setMaxLineWidth(630);
        description->setWidth(630);
        // z 199 keeps the card's background behind its image and texts at 200, although it is
        // added after them.
        part(block, "init/Thread/url.png", vantor::Vec2(0.5f, 1), vantor::Vec2(360, -125 - down), 199);
        TalkScene::getUrlImageRequestForComment(image, url);
        TalkScene::getUrlInfoRequestForComment(title, description, url);
    }
}

CommentArea addCommentLinkCards(vantor::Node* block, vantor::ScrollView* view, vantor::Label* commentLabel,
                                const MessageRule::Links& links, int cardStep, const TextCallback& onTap,
                                QelVector<vantor::Sprite*>& images, QelVector<ScrollAbleMenu*>& menus) {
    // The label needs its final text and width before this call: the cards are placed once from
    // its height and do not follow a later change.
    const CommentArea area = measureComment(commentLabel, links, cardStep);
    addLinkCards(block, view, links, static_cast<float>(area.height), static_cast<float>(cardStep), onTap, images, menus);
    return area;
}

void addTiles(vantor::Node* block, vantor::ScrollView* view, const json11::Json::array& items, const char* idKey, float top,
              const TextCallback& onTap, const Callback& onLoaded, Tiles out) {
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    // The layout is asked for the full count, even above kMaxTiles, but only its first min(n,
    // kMaxTiles) boxes are read.
    const auto boxes = ThreadScrollLayer::CommentBlockSprite::tileBoxes(n);
    for (int i = 0; i < std::min(n, kMaxTiles); ++i) {
        const json11::Json& item = items[static_cast<size_t>(i)];
        const std::string uploadId = item["upload_image_reference_id"].string_value();
        const std::string imageId = item[idKey].string_value();
        const std::string type = item["type"].string_value();
        const auto& b = boxes[static_cast<size_t>(i)];
        vantor::Sprite* tile = picture("init/Talk/bt_image.png");
        tile->setAnchorPoint(vantor::Vec2(0, 1));
        tile->setPosition(b.x, top + b.y);
        block->addChild(tile, 300);
        out.frames.push_back(tile);
        // The tap target is a node of its own with the size of the box, because the tile's size
        // and scale can change once its picture arrives.
        vantor::MenuItem* target = invisibleTarget(b.width, b.height, [onTap, imageId] {
            if (onTap) onTap(imageId);
        });
        out.targets.push_back(target);
        // The tile hangs from its top left corner while the menu is placed by its centre. A box at
        // x 10, y 0, 200 wide and 150 high with top -100 gives (110, -175).
        boundMenu(block, view, target, b.x + b.width / 2, top + b.y - b.height / 2, 300);

        // Weak handles only: a fetch that never answers keeps nothing alive, and one that
        // answers after the tile (with its block) has gone changes nothing.
        const vantor::Size box(b.width, b.height);
        vantor::WeakRef<vantor::Sprite> weakTile(tile);
        // An item of another type starts no fetch: it keeps the placeholder, stays tappable and
        // never calls onLoaded.
        if (type == "picture") {
            TalkScene::getPictureRequest(tile, uploadId, [weakTile, onLoaded] {
                if (weakTile.get() != nullptr && onLoaded) onLoaded();
            }, box, true);
        } else if (type == "movie") {
            TalkScene::getMovieImageRequest(tile, uploadId, [weakTile, onLoaded] {
                vantor::Sprite* t = weakTile.get();
                if (t == nullptr) return;
                if (vantor::Sprite* play = vantor::Sprite::create("init/Talk/movie/playback.png")) {
                    const vantor::Size& s = t->getContentSize();
                    play->setPosition(s.width / 2, s.height / 2);
                    // The symbol is a child of the tile and inherits its scale, so that scale is
                    // divided out: at 0.5 it gets 3, and 3 x 0.5 shows it at 1.5. A scale of 0
                    // would divide by zero and uses 1.5 directly.
                    play->setScaleX(t->getScaleX() != 0 ? 1.5f / t->getScaleX() : 1.5f);
                    play->setScaleY(t->getScaleY() != 0 ? 1.5f / t->getScaleY() : 1.5f);
                    t->addChild(play);
                }
                if (onLoaded) onLoaded();
            }, box, true);
        }
    }
    // The last shown tile is shaded and carries the number of items without a tile: with kMaxTiles
    // + 2 items it reads 2. The shade takes no touches, so a tap there still opens that last shown
    // item.
    if (n > kMaxTiles) {
        const auto& b = boxes[kMaxTiles - 1];
        const vantor::Vec2 centre(b.x + b.width / 2, top + b.y - b.height / 2);
        part(block, "init/Thread/236_170_shadow30.png", vantor::Vec2(0.5f, 0.5f), centre, 400);
        out.more = QELFontUtil::createWithTTFBySystemFontArgument("他" + std::to_string(n - kMaxTiles) + "件", "Helvetica", 33);
        out.more->setPosition(centre);
        block->addChild(out.more, 400);
    }
}

CountRow addCountRow(vantor::Node* block, vantor::ScrollView* view, int shownReplies, int likes, const Callback& onReply) {
    CountRow row;
    // Both counts start at the block's origin; placeCountRow has to be called to bring the row
    // into place.
    row.replyCount = label(block, countText(shownReplies), 25, kCountGrey, vantor::Vec2(0, 0.5f), vantor::Vec2::ZERO);
    // Starts grey and without an action. refreshLikeButton gives it the face and the callback that
    // fit the current state.
    row.likeButton = vantor::MenuItemSprite::create(picture(kLikeGreyFace), picture(kLikeGreyFace), nullptr);
    row.likeButton->setPosition(0, 0);
    row.likeCount = label(block, countText(likes), 25, kCountGrey, vantor::Vec2(0, 0.5f), vantor::Vec2::ZERO);
    row.replyButton = vantor::MenuItemSprite::create(picture(kReplyGreyFace), picture(kReplyGreyFace), [onReply](vantor::Ref*) {
        if (onReply) onReply();
    });
    row.replyButton->setPosition(425, 0);
    // One menu holds both buttons, so moving the menu moves them together and their spacing of 425
    // stays fixed.
    row.menu = ScrollAbleMenu::create(row.likeButton, row.replyButton, nullptr);
    if (view != nullptr) row.menu->setScrollView(view, nullptr, nullptr);
    block->addChild(row.menu, 100);
    return row;
}

void showCount(vantor::Label* label, bool visible, int n) {
    if (label == nullptr) return;
    if (!visible) {
        // The text is left as it was while hidden; the next visible call sets it before showing
        // the label.
        label->setVisible(false);
        return;
    }
    label->setString(countText(n));
    label->setVisible(true);
}

void refreshLikeButton(vantor::MenuItemSprite* button, bool liked, const Callback& onAdd, const Callback& onRemove) {
    if (button == nullptr) return;
    const char* face = liked ? kLikeFace : kLikeGreyFace;
    // Each face needs a sprite of its own, since a node can have only one parent.
    button->setNormalImage(picture(face));
    button->setSelectedImage(picture(face));
    // A tap on a liked post takes the like back, and otherwise it adds one. The choice is fixed
    // here and the tap does not switch it, so this must be called again whenever the state
    // changes.
    const Callback tap = liked ? onRemove : onAdd;
    button->setCallback([tap](vantor::Ref*) {
        if (tap) tap();
    });
}

void placeCountRow(const CountRow& row, float y) {
    // The like button sits at 0 and the reply button at 425 within the menu, so on the block they
    // are at x 155 and 580. Their counts stand to the right, at 210 and 655.
    if (row.menu != nullptr) row.menu->setPosition(155, y);
    if (row.replyCount != nullptr) row.replyCount->setPosition(655, y);
    if (row.likeCount != nullptr) row.likeCount->setPosition(210, y);
}

ScrollAbleMenu* addCopyArea(vantor::Node* block, vantor::ScrollView* view, vantor::Label* commentLabel,
                            const Callback& onTap, const Callback& onLongPress) {
    const vantor::Size size = commentLabel->getContentSize();
    vantor::Sprite* area = vantor::Sprite::create("init/Common/back_shadow50.png", vantor::Rect(0, 0, size.width, size.height));
    // If the picture is missing, an untextured area of the same size takes its place, so copying
    // does not depend on the file.
    if (area == nullptr) area = invisibleArea(size.width, size.height);
    area->setOpacity(0);
    auto* item = vantor::MenuItemSprite::create(area, nullptr, [onTap](vantor::Ref*) {
        if (onTap) onTap();
    });
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    if (view != nullptr) menu->setScrollView(view, onLongPress, nullptr);
    menu->setAnchorPoint(vantor::Vec2(0, 1));
    // The label is placed by its top left corner and the menu by its centre: a label at (45, -125)
    // that is 200 x 60 gives (145, -155).
    menu->setPosition(commentLabel->getPositionX() + size.width / 2, commentLabel->getPositionY() - size.height / 2);
    block->addChild(menu, 100);
    return menu;
}

// The copy area is measured once, so it has to be replaced whenever the comment's text or position
// changes. held refers to the caller's own pointer and ends up naming the new menu; without a
// label it is left untouched.
void replaceCopyArea(vantor::Node* block, vantor::ScrollView* view, vantor::Label* commentLabel, ScrollAbleMenu*& held,
                     const Callback& onTap, const Callback& onLongPress) {
    if (commentLabel == nullptr) return;
    if (held != nullptr) {
        // The old menu has to go first, or both would lie over the text and react to the same tap.
        held->removeFromParentAndCleanup(true);
        held = nullptr;
    }
    held = addCopyArea(block, view, commentLabel, onTap, onLongPress);
}

vantor::ScrollView* addPostListView(vantor::Node* owner, vantor::ScrollViewDelegate* delegate, int z,
                                    vantor::Layer*& container) {
    vantor::ScrollView* view = vantor::ScrollView::create();
    view->setAnchorPoint(vantor::Vec2(0.5f, 0));
    // Makes the anchor set above count when the view is positioned: x then means the middle and y
    // the lower edge.
    view->setIgnoreAnchorPointForPosition(false);
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(delegate);
    owner->addChild(view, z);
    container = vantor::Layer::create();
    // The blocks belong in this container. The caller gets a plain pointer to it through the
    // reference, to be used only while the view lives.
    view->setContainer(container);
    // The content starts with no height. Its real height, like the view's own size and position,
    // is left to the caller.
    view->setContentSize(vantor::Size(720, 0));
    return view;
}

} // namespace threadpost
