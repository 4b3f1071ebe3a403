/*
 * Builds one chat row from a message's JSON and handles taps on it. setComment stores the fields,
 * creates the name, thumbnail, date and content (a text bubble, or a stamp, picture or movie
 * image), adds link previews and a hidden tap area, then calls calcPosition to place them and set
 * the row's height. Pictures and movie images load later: onMediaLoaded renews the tap area, lays
 * the row out again and asks the list to restack. Own rows sit on the right and others' on the
 * left of a 720 wide row, and the message type decides what a tap does.
 */
#include "Scene/Talk/Layer/ChatRoom/CommentBlockSprite.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ClipMenuLayer.h"
#include "Common/ScrollAbleMenu.h"
#include "Common/WebViewLoadLayer.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Scene/Common/Layer/StampShop/StampShopPackageDetailLayer.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Ref.h"
#include "image/TextureCache.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kThumbnailImage = "init/Talk/bk_thum_chara_alpha.png";
constexpr const char* kMediaPlaceholder = "init/Talk/bt_image.png";
constexpr const char* kHitImage = "init/Common/back_shadow50.png";
const vantor::Color4B kTextColour(13, 13, 13, 255);

vantor::Label* rowLabel(const std::string& text, float size, const vantor::Color4B& colour = kTextColour) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setTextColor(colour);
    return label;
}

// What a node covers on screen in its parent: its box times its scale.
vantor::Size shownSize(vantor::Node* node) {
    if (node == nullptr) return vantor::Size(0, 0);
    const vantor::Size size = node->getContentSize();
    // The sign is dropped because a mirrored node has a negative scale: 100 wide at scale -1 still
    // covers 100.
    return vantor::Size(size.width * std::fabs(node->getScaleX()), size.height * std::fabs(node->getScaleY()));
}

// Has no image of its own, so it can take any size; the bubble's body and side edges are cut to
// the text with it.
vantor::Sprite* whiteRect(float width, float height) {
    vantor::Sprite* sprite = vantor::Sprite::create();
    sprite->setTextureRect(vantor::Rect(0, 0, width, height));
    return sprite;
}

// A picture that does not load becomes an empty sprite, so callers can set anchors and positions
// without a null test.
vantor::Sprite* pictureOrEmpty(const char* path) {
    vantor::Sprite* sprite = vantor::Sprite::create(path);
    return sprite != nullptr ? sprite : vantor::Sprite::create();
}

// A stamp path names a file under the search paths; one that could reach elsewhere, or
// whose file does not load, shows the placeholder instead (the layout needs a picture).
vantor::Sprite* stampSprite(const std::string& path) {
    const bool safe = !path.empty() && path[0] != '/' && path.find("..") == std::string::npos &&
                      path.find('\\') == std::string::npos;
    vantor::Sprite* stamp = safe ? vantor::Sprite::create(path) : nullptr;
    if (stamp == nullptr) QelConsoleUtil::Log("stamp not shown: %s", path.c_str());
    return stamp != nullptr ? stamp : pictureOrEmpty(kMediaPlaceholder);
}

} // namespace

bool CommentBlockSprite::init() { return Node::init(); }

std::string CommentBlockSprite::dateCasting(const std::string& date) {
    return MessageRule::dateText(date, MessageRule::DateVariant::WithTime);
}

// Takes the third piece of the path: "a/b/12/c.png" gives 12. Fewer than three pieces, or a third
// piece that does not give a positive number, yields 0, which callers read as no package.
int CommentBlockSprite::stampPackageId(const std::string& stampPath) {
    const QelVector<std::string> pieces = split(stampPath, "/");
    if (pieces.size() < 3) return 0;
    const int id = fromString<int>(pieces[2]);
    return id > 0 ? id : 0;
}

// Reads the player's id from the save data at each call. It must give the same answer during
// building and in later layouts, or parts of the row would land on opposite sides.
bool CommentBlockSprite::isOwn() const { return _user_master_id == fromString<int>(SaveData::loadString("user_master_id")); }

vantor::Node* CommentBlockSprite::holdingList() {
    // The list holds its rows, so it is found among the ancestors without walking the scene.
    for (vantor::Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (node->getName() == listName()) return node;
    }
    return Utility::searchNodeByName(this, listName());
}

vantor::ScrollView* CommentBlockSprite::listScrollView() {
    auto* list = dynamic_cast<CommonScrollLayer*>(holdingList());
    return list != nullptr ? list->getScrollView() : nullptr;
}

// The scroll view is looked up when the menu is made, so the row should already be under its list
// by then. The item must be a MenuItem, as the cast is not checked.
ScrollAbleMenu* CommentBlockSprite::boundMenu(vantor::Node* item, const std::function<void()>& onLongPress,
                                              const std::function<void(vantor::Vec2)>& onTap) {
    ScrollAbleMenu* menu = ScrollAbleMenu::create(static_cast<vantor::MenuItem*>(item), nullptr);
    menu->setScrollView(listScrollView(), onLongPress, onTap);
    return menu;
}

// Meant to run once per row, since it adds children without removing earlier ones. The callback
// and scroll view arguments are ignored; the scroll view comes from the holding list instead.
void CommentBlockSprite::setComment(const json11::Json& message, std::function<void(vantor::Ref*)>, vantor::ScrollView*) {
    // json11 gives an empty string or 0 for a key that is missing or has another type, so an id
    // sent as a number would be read here as empty.
    _talk_id = message[idKey()].string_value();
    _talk_no = message["talk_no"].int_value();
    _user_name = message["user_name"].string_value();
    _talk_type = message["talk_type"].string_value();
    _comment = message["comment"].string_value();
    _user_master_id = message["user_master_id"].int_value();
    _insert_date = message["insert_date"].string_value();
    // The links must be parsed before the bubble is built, because their number decides its width
    // and height.
    _links = MessageRule::parseLinks(message["url_list"].string_value(), message["url_index_list"].string_value());

    _name_label = rowLabel(_user_name, labelFontSize());
    addChild(_name_label, 200);

    _thumbnail = pictureOrEmpty(kThumbnailImage);
    auto* thumbnailItem = vantor::MenuItemSprite::create(_thumbnail, nullptr, [this](vantor::Ref*) { onThumbnailTap(); });
    _thumbnail->setPosition(_thumbnail->getPosition() + vantor::Vec2(0, -20));
    _thumbnail_menu = boundMenu(thumbnailItem, [] {}, nullptr);
    addChild(_thumbnail_menu, 100);

    _date_label = rowLabel(dateCasting(_insert_date), labelFontSize());
    addChild(_date_label, 200);

    const bool own = isOwn();
    if (isText()) {
        buildTextBubble();
    } else {
        if (_talk_type == "stamp") {
            _content_sprite = stampSprite(_comment);
        } else {
            if (_talk_type == "movie") QelConsoleUtil::Log("movie");
            _content_sprite = pictureOrEmpty(kMediaPlaceholder);
            // The request's callback holds the row and its list: whichever way the request
            // ends (loaded, failed, dropped, withdrawn), dropping the callback lets both go.
            vantor::RefPtr<vantor::Ref> holdRow(this);
            vantor::RefPtr<vantor::Ref> holdList(holdingList());
            // The callback runs calcPosition, which uses the name label, thumbnail menu and date
            // label without further tests beyond the name label. They are created above, before
            // the request starts, so even an immediate answer finds them.
            auto onLoaded = [this, holdRow, holdList] { onMediaLoaded(); };
            const vantor::Size box(kMediaBoxWidth, kMediaBoxHeight);
            if (_talk_type == "picture") {
                TalkScene::getPictureRequest(_content_sprite, _comment, onLoaded, box, false);
            } else {
                TalkScene::getMovieImageRequest(_content_sprite, _comment, onLoaded, box, false);
            }
        }
        // An own image is held by its bottom right corner at x 600 and another's by its bottom
        // left at x 120, equal distances from the two sides of the row.
        _content_sprite->setAnchorPoint(own ? vantor::Vec2(1, 0) : vantor::Vec2(0, 0));
        _content_sprite->setPosition(own ? vantor::Vec2(600, 20) : vantor::Vec2(120, 20));
        addChild(_content_sprite, 100);
    }

    _preview_thumbnails.clear();
    _preview_menus.clear();
    _preview_frames.clear();
    for (size_t i = 0; i < static_cast<size_t>(_links.urls.size()); ++i) buildPreview(i);

    // calcPosition places the tap area, so that has to exist first. calcPosition also sets the
    // content size that the list stacks rows by.
    setDetailMenuItem();
    calcPosition();
    setAnchorPoint(vantor::Vec2(0, 0.5f));
    TalkScene::getThumbnailRequest(_thumbnail, _user_master_id);
}

// Sets the bubble measures that buildPreview and calcPosition read later, so it runs before both.
// The bubble is assembled from a white body, two side edges, four corner pieces and a tail.
void CommentBlockSprite::buildTextBubble() {
    const bool own = isOwn();
    // Reserves one pitch below the text for each link range; the text is then raised by this
    // amount.
    _preview_height = static_cast<int>(_links.ranges.size()) * _preview_pitch;
    _text_label = rowLabel(_comment, 30);
    _text_label->setMaxLineWidth(kBubbleWidth);
    // Short plain text keeps its natural width. Long text, or text with links, takes the full
    // bubble width, because the previews are laid out for that width. A height of 0 leaves the
    // label free to grow downward.
    if (_text_label->getContentSize().width > kBubbleWidth || _links.urls.size() > 0) _text_label->setDimensions(kBubbleWidth, 0);
    _text_label->setAnchorPoint(vantor::Vec2(0, 0));
    addChild(_text_label, 200);

    _bubble_width = static_cast<int>(_text_label->getContentSize().width);
    _bubble_height = static_cast<int>(_text_label->getContentSize().height + static_cast<float>(_preview_height));
    // The left edge of an own bubble, whose body ends at x 575: text 200 wide starts at 375. For
    // another's message the body starts at 145 and would end at 345.
    _bubble_x = 575 - _bubble_width;
    const float left = own ? static_cast<float>(_bubble_x) : 145.f;
    const float right = left + static_cast<float>(_bubble_width);
    _text_label->setPosition(vantor::Vec2(left, static_cast<float>(_preview_height + 30)));
    MessageRule::colourLinks(_text_label, _links);

    // The body leaves 10 points above and below its contents. For text 40 high without links it
    // runs from y 20 to 80, while the text stands from 30 to 70.
    _content_sprite = whiteRect(static_cast<float>(_bubble_width), static_cast<float>(_bubble_height + 20));
    _content_sprite->setAnchorPoint(vantor::Vec2(0, 0));
    _content_sprite->setPosition(vantor::Vec2(left, 20));
    addChild(_content_sprite, 5);

    struct Piece {
        const char* image;
        vantor::Vec2 anchor;
        vantor::Vec2 position;
    };
    // The left corners end at the body's left side and the right ones start at its right side. For
    // a bubble height of 40 the upper pair stands at y 55, the lower at 20.
    const float top = static_cast<float>(_bubble_height + 15);
    for (const Piece& p : {Piece{"init/Talk/r1.png", {1, 0}, {left, top}}, Piece{"init/Talk/r2.png", {0, 0}, {right, top}},
                           Piece{"init/Talk/r3.png", {1, 0}, {left, 20}}, Piece{"init/Talk/r4.png", {0, 0}, {right, 20}}}) {
        vantor::Sprite* corner = pictureOrEmpty(p.image);
        corner->setAnchorPoint(p.anchor);
        corner->setPosition(p.position);
        addChild(corner, 5);
    }
    // The edges fill the gap between the corners, from y 45 up to the top pair: a bubble height of
    // 40 gives 10, so they end at 55. A height under 30 would turn negative and is held at 0.
    const float side = std::max(0.f, static_cast<float>(_bubble_height - 30));
    for (const auto& [anchor, x] : {std::make_pair(vantor::Vec2(1, 0), left), std::make_pair(vantor::Vec2(0, 0), right)}) {
        vantor::Sprite* edge = whiteRect(25, side);
        edge->setAnchorPoint(anchor);
        edge->setPosition(vantor::Vec2(x, 45));
        addChild(edge, 5);
    }

    _tail = pictureOrEmpty("init/Talk/comment_head_others.png");
    _tail->setAnchorPoint(vantor::Vec2(0.5f, 1));
    const float tailY = _content_sprite->getContentSize().height + 8;
    if (own) {
        // One tail image serves both sides. Own rows mirror it, and the positions mirror too: 114
        // and 606 are equally far from the centre at 360.
        _tail->setScale(-1, 1);
        _tail->setPosition(vantor::Vec2(606, tailY));
    } else {
        _tail->setPosition(vantor::Vec2(114, tailY));
    }
    addChild(_tail, 100);
}

// Adds the thumbnail, title, description and frame for one link. The thumbnail's menu gets no
// position here; calcPosition sets it by index, so the previews must be added in link order.
void CommentBlockSprite::buildPreview(size_t index) {
    const bool own = isOwn();
    const size_t n = static_cast<size_t>(_links.urls.size());
    // Previews are stacked upward from the row's bottom with the first link on top: of three
    // links, index 0 is at two pitches, index 1 at one and index 2 at 0. calcPosition uses the
    // same formula for the thumbnails, so change both together.
    const float y = static_cast<float>(_preview_pitch * static_cast<int>(n - 1 - index));
    const std::string url = _links.urls[static_cast<int>(index)];
    QelConsoleUtil::Log("url=%s", url.c_str());

    vantor::Sprite* thumb = pictureOrEmpty("init/Talk/thumb_url.png");
    // The item keeps the index, not the address; onPreviewTap looks the link up again when tapped.
    auto* item = vantor::MenuItemSprite::create(thumb, nullptr, [this, index](vantor::Ref*) { onPreviewTap(index); });
    ScrollAbleMenu* menu = boundMenu(item, [] {}, nullptr);
    addChild(menu, 200);
    _preview_thumbnails.push_back(thumb);
    _preview_menus.push_back(menu);

    // Text starts 115 right of the body's left side for both kinds of row: 260 is 145 + 115.
    const float x = own ? static_cast<float>(_bubble_x + 115) : 260.f;
    // Title and description start empty and are handed to the info request below to be filled in;
    // for a link that is not requested they stay blank.
    vantor::Label* title = rowLabel("", 27);
    title->setAnchorPoint(vantor::Vec2(0, 1));
    title->setPosition(vantor::Vec2(x, y + 130));
    addChild(title, 200);
    vantor::Label* description = rowLabel("", 27, vantor::Color4B(128, 128, 128, 255));
    description->setMaxLineWidth(kBubbleWidth - 115);
    description->setDimensions(kBubbleWidth - 115, 0);
    description->setAnchorPoint(vantor::Vec2(0, 1));
    description->setPosition(vantor::Vec2(x, y + 95));
    addChild(description, 200);

    // The last link sits at the bottom of the bubble and gets its own frame image; the ones above
    // it share the square one.
    vantor::Sprite* frame = pictureOrEmpty(index + 1 == n ? "init/Talk/url.png" : "init/Talk/url_square.png");
    frame->setAnchorPoint(vantor::Vec2(0, 0));
    frame->setPosition(vantor::Vec2(own ? static_cast<float>(_bubble_x - 25) : 120.f, y + 20));
    addChild(frame, 5);
    _preview_frames.push_back(frame);

    // Only web links are asked about: the server is never handed anything else to fetch.
    if (MessageRule::isOpenableUrl(url)) {
        TalkScene::getUrlImageRequest(thumb, url);
        TalkScene::getUrlInfoRequest(title, description, url);
    }
}

// Replaces the tap area with one that fits the current content size, as a loaded picture can
// differ from its placeholder. The new menu has no position yet, so calcPosition must follow.
void CommentBlockSprite::setDetailMenuItem() {
    if (_detail_menu != nullptr) {
        _detail_menu->removeFromParentAndCleanup(true);
        _detail_menu = nullptr;
    }
    vantor::Size hit = shownSize(_content_sprite);
    // The body sprite does not include the side edges, which are 25 wide each, so the area is
    // widened by 30 on either side to take them in.
    if (isText()) hit = vantor::Size(hit.width + 60, hit.height + 10);
    vantor::Sprite* area = vantor::Sprite::create(kHitImage);
    if (area == nullptr) area = vantor::Sprite::create();
    area->setTextureRect(vantor::Rect(0, 0, hit.width, hit.height));
    area->setContentSize(hit);
    // Fully transparent: it is there to catch touches, not to be seen.
    area->setOpacity(0);
    auto* item = vantor::MenuItemSprite::create(area, nullptr, [this](vantor::Ref*) { onDetailTap(); });
    // The item's own callback serves stamps and media, while the long press and the tap with a
    // point act on text only.
    _detail_menu = boundMenu(item, [this] { onDetailLongPress(); }, [this](vantor::Vec2 p) { onDetailTapAt(p); });
    addChild(_detail_menu, 100);
}

// Lays the row out from the bottom up and can be run again after the content changes size. Before
// setComment has made the content and the name label it does nothing.
void CommentBlockSprite::calcPosition() {
    if (_content_sprite == nullptr || _name_label == nullptr) return;
    const bool own = isOwn();
    const vantor::Size content = shownSize(_content_sprite);
    const float nameHeight = _name_label->getContentSize().height;
    QelConsoleUtil::Log("計算ポジション：%f：%f：%f", content.height, _content_sprite->getPositionY(), nameHeight);
    const bool text = isText();
    // A text body starts 25 further in than an image does (145 against 120, 575 against 600), and
    // the tap area's centre has to move with it.
    const float extra = text ? 25.f : 0.f;
    const float contentTop = _content_sprite->getPositionY() + content.height;

    _name_label->setAnchorPoint(own ? vantor::Vec2(1, 1) : vantor::Vec2(0, 1));
    // The name's top edge, which is also the height of the row. Content 60 high at y 20 ends at
    // 80, and a name 30 high then gives 80 + 8 + 30 = 118.
    const float nameY = contentTop + 8 + nameHeight;
    _name_label->setPosition(vantor::Vec2(own ? 615.f : 105.f, nameY));
    _thumbnail_menu->setPosition(vantor::Vec2(own ? 670.f : 50.f, nameY - 30));
    const size_t n = _preview_menus.size();
    for (size_t i = 0; i < n; ++i) {
        const float y = static_cast<float>(_preview_pitch * static_cast<int>(n - 1 - i) + 80);
        // The thumbnail stands 50 right of the body's left side; 195 is 145 + 50.
        _preview_menus[i]->setPosition(vantor::Vec2(own ? static_cast<float>(_bubble_x + 50) : 195.f, y));
    }
    if (_detail_menu != nullptr) {
        const float x = own ? 600 - content.width / 2 - extra : content.width / 2 + 120 + extra;
        _detail_menu->setPosition(vantor::Vec2(x, nameY - 30 - content.height / 2));
    }

    // The content's right edge for an own row and its left edge for others', wherever its
    // anchor stands (an own picture is re-anchored below, and laid out again once loaded).
    const float right = _content_sprite->getPositionX() + (1 - _content_sprite->getAnchorPoint().x) * content.width;
    const float left = _content_sprite->getPositionX() - _content_sprite->getAnchorPoint().x * content.width;
    _date_label->setAnchorPoint(own ? vantor::Vec2(1, 0) : vantor::Vec2(0, 0));
    float dateX = 0;
    if (text) {
        // Keeps the date 30 away from the body, clear of the 25 wide edge. For another's text 200
        // wide that is 145 + 5 + 200 + 25 = 375, and the body ends at 345.
        dateX = own ? static_cast<float>(_bubble_x - 30) : left + 5 + content.width + 25;
    } else if (_talk_type == "stamp") {
        dateX = own ? right - 5 - content.width : left + 5 + content.width;
    } else {
        dateX = own ? right - 5 - content.width + 45 : left + 5 + content.width;
    }
    _date_label->setPosition(vantor::Vec2(dateX, 20));

    if (own && (_talk_type == "picture" || _talk_type == "movie")) {
        _content_sprite->setAnchorPoint(vantor::Vec2(0, 0));
        // Holding the image by its left corner keeps its right edge at 600: a picture 300 wide
        // goes to x 300.
        _content_sprite->setPosition(vantor::Vec2(720 - content.width - 120, 20));
    }
    // The list's calcScroll reads this height to place the rows, so a layout that changes it needs
    // relayoutList afterwards.
    setContentSize(vantor::Size(720, nameY));
}

// --- Taps ---

void CommentBlockSprite::onThumbnailTap() {
    QelConsoleUtil::Log("エリアチャット：サムネイルクリック:%f", getPositionY());
    // A tap on the player's own thumbnail does nothing; for others the user id goes to the
    // drawer's callback, if one is set.
    if (isOwn()) return;
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    if (talk != nullptr && talk->userTapCallback) talk->userTapCallback(_user_master_id);
}

vantor::Node* CommentBlockSprite::createMediaViewer() { return MediaListLayer::createForTalkScrollLayer(_talk_id); }

void CommentBlockSprite::onDetailTap() {
    QelConsoleUtil::Log("エリアチャット：詳細タップ%s,%s", _talk_type.c_str(), _comment.c_str());
    QelConsoleUtil::Log("%f,%f", getPositionX(), getPositionY());
    if (_talk_type == "stamp") {
        vantor::Node* footer = Utility::searchNodeByName(this, "FooterLayer");
        // The shop is created only when there is a footer to hold it.
        StampShopLayer* shop = footer != nullptr ? StampShopLayer::create() : nullptr;
        if (shop == nullptr) return;
        footer->addChild(shop, kStampShopZ);
        // A path without its package piece opens the shop alone.
        const int packageId = stampPackageId(_comment);
        if (packageId > 0) {
            if (auto* detail = StampShopPackageDetailLayer::create(packageId)) shop->addChild(detail, kStampDetailZ);
        }
    } else if (_talk_type == "picture" || _talk_type == "movie") {
        vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
        if (town == nullptr) return;
        if (vantor::Node* viewer = createMediaViewer()) town->addChild(viewer, kMediaViewerZ);
    }
}

// Offers the clip menu for text messages. The tap area's image serves as the reference for where
// the menu goes, and with no such image the point is taken as (0, height) in world coordinates.
void CommentBlockSprite::onDetailLongPress() {
    if (!isText() || _detail_menu == nullptr) return;
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    if (town == nullptr) return;
    vantor::Node* hit = nullptr;
    for (vantor::Node* child : _detail_menu->getChildren()) {
        if (auto* item = dynamic_cast<vantor::MenuItemSprite*>(child)) hit = item->getNormalImage();
    }
    // Measured up from the bottom of the tap area: text 40 high with one link gives 40 + 105 + 20
    // = 165.
    const float height = (_text_label != nullptr ? _text_label->getContentSize().height : 0.f) +
                         static_cast<float>(_links.urls.size()) * 105.f + 20.f;
    // The menu is added to the town scene, not to the row, so the point passes through world
    // coordinates into the town's space.
    const vantor::Vec2 point = hit != nullptr ? hit->convertToWorldSpace(vantor::Vec2(0, height)) : vantor::Vec2(0, height);
    town->addChild(ClipMenuLayer::create(_comment, town->convertToNodeSpace(point)), kClipMenuZ);
}

void CommentBlockSprite::onDetailTapAt(const vantor::Vec2& worldPoint) {
    if (isText()) MessageRule::openLinksAt(_text_label, _links, worldPoint);
}

void CommentBlockSprite::onPreviewTap(size_t index) {
    if (index >= static_cast<size_t>(_links.urls.size())) return;
    const std::string url = _links.urls[static_cast<int>(index)];
    // A message's link is whatever its sender typed: only web pages are opened.
    if (!MessageRule::isOpenableUrl(url)) return;
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    if (town == nullptr) return;
    if (WebViewLoadLayer* page = WebViewLoadLayer::create(url, "", "")) town->addChild(page, kWebPageZ);
}

void CommentBlockSprite::onMediaLoaded() {
    if (_content_sprite == nullptr) return;
    if (_talk_type == "movie") {
        const float sx = _content_sprite->getScaleX();
        const float sy = _content_sprite->getScaleY();
        const vantor::Size size = _content_sprite->getContentSize();
        QelConsoleUtil::Log("_comment_back scale=%f,%f", sx, sy);
        QelConsoleUtil::Log("_comment_back size=%f,%f", size.width, size.height);
        if (vantor::Sprite* play = vantor::Sprite::create("init/Talk/movie/playback.png")) {
            // The content's own box is not scaled, so its centre is half its size.
            play->setPosition(vantor::Vec2(size.width / 2, size.height / 2));
            // Dividing by the content's scale cancels it, so the icon shows at 1.5 times its size:
            // content at 0.5 gives the icon a scale of 3, and 3 x 0.5 is 1.5.
            play->setScale(1.5f / sx, 1.5f / sy);
            _content_sprite->addChild(play);
        }
    }
    // The order matters: the new tap area is made first, calcPosition then places it and updates
    // the row's height, and the list restacks using that height.
    setDetailMenuItem();
    calcPosition();
    relayoutList();
}

void CommentBlockSprite::relayoutList() {
    // Passing false keeps a late image from scrolling the reader to the newest message. When the
    // row is held by a list of another type, nothing is restacked.
    if (auto* list = dynamic_cast<ChatRoomScrollLayer*>(holdingList())) list->calcScroll(false);
}
