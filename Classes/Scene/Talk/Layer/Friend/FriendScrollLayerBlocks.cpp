// The friend page's blocks: the heading, the friend row and the summary blocks (the

#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkListParts.h"// recommendation block, and the two request blocks nothing on the page makes).
#include <algorithm>
#include <string>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/Friend/AddFriendLayer.h"
#include "Scene/Talk/Layer/Friend/FriendMessage.h"
#include "Scene/Talk/Layer/Friend/FriendRecommendScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"
#include "Scene/Talk/Layer/Friend/RequestingFriendLayer.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "net/TalkSocket.h"
#include "ui/Button.h"

using json11::Json;

namespace {

constexpr const char* kWhiteRow = "init/Talk/bk_chat_white94.png";
constexpr const char* kGrayRow = "init/Talk/bk_chat_gray44.png";
constexpr const char* kThumbnailFrame = "init/Talk/bk_thum_chara_alpha.png";
constexpr const char* kReleaseButton = "init/Talk/new_talk/button/bt_green_release.png";

using talk_parts::label;
// A picture, or an empty sprite of the size the layout expects when the file is missing.
vantor::Sprite* picture(const std::string& path, const vantor::Size& fallback) {
    if (vantor::Sprite* s = vantor::Sprite::create(path)) return s;
    vantor::Sprite* s = vantor::Sprite::create();
    s->setTextureRect(vantor::Rect(0, 0, fallback.width, fallback.height));
    s->setOpacity(0);
    return s;
}

// Code points of a UTF-8 text (continuation bytes not counted).
int codePoints(const std::string& text) {
    int n = 0;
    // A continuation byte has the form 10xxxxxx. "あb" is the four bytes E3 81 82 62; only E3 and
    // 62 pass the test, so it counts 2.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The first n code points.
std::string firstCodePoints(const std::string& text, int n) {
    size_t i = 0;
    int seen = 0;
    for (; i < text.size(); ++i) {
        // The loop stops on the first byte of code point n + 1, so the cut never splits a
        // character: "あb" with n = 1 breaks at i = 3 and keeps all three bytes of "あ". A text of n
        // code points or fewer runs to its end and comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == n) break;
            ++seen;
        }
    }
    return text.substr(0, i);
}

} // namespace

// --- Heading ---

void FriendScrollLayer::FriendLabelNode::build() {
    // Starts empty because the block doesn't know the number of friends; the text has to be set
    // through getLabel().
    _label = label("", 27, vantor::Color4B(132, 140, 152, 255));
    _label->setAnchorPoint(vantor::Vec2(0, 0));
    _label->setPosition(vantor::Vec2(15, 4));
    addChild(_label, 200);
    vantor::Sprite* back = picture(kGrayRow, vantor::Size(720, 44));
    back->setAnchorPoint(vantor::Vec2(0, 0));
    back->setPosition(vantor::Vec2(0, 0));
    addChild(back, 150);
    setContentSize(back->getContentSize());
}

// --- Friend row ---

void FriendScrollLayer::FriendBlockSprite::setFriend(const Json& user, const std::function<void(vantor::Ref*)>& onTap,
                                                     FriendScrollLayer* scroll) {
    // Only what hangs on this content node slides: the tap area, thumbnail, name and comment. The
    // white background (z 0) and the release button (z 1) belong to the row itself and stay put,
    // with the content at z 2 covering the button until it moves left.
    _content = vantor::Node::create();
    addChild(_content, 2, kContentTag);

    vantor::Sprite* back = picture(kWhiteRow, vantor::Size(720, 94));
    const vantor::Size backSize = back->getContentSize();
    back->setPosition(vantor::Vec2(backSize.width / 2, backSize.height / 2));
    addChild(back, 0);

    auto* tapArea = vantor::MenuItemImage::create(kWhiteRow, kWhiteRow, onTap);
    _tap_area = tapArea;
    // An item without a size could not be tapped, and because tapSize also becomes the row's
    // content size, the row would take no room on the page.
    if (tapArea->getContentSize().width == 0) tapArea->setContentSize(vantor::Size(720, 94));
    const vantor::Size tapSize = tapArea->getContentSize();
    tapArea->setPosition(vantor::Vec2::ZERO);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(tapArea, nullptr);
    // The item is anchored at its centre and sits on the menu's origin, so the menu moves by half
    // the size to make the item start at the row's corner: (360, 47) for a 720 x 94 picture.
    menu->setPosition(vantor::Vec2(tapSize.width / 2, tapSize.height / 2));
    menu->setScrollView(scroll != nullptr ? scroll->getScrollView() : nullptr, [] {}, nullptr);
    _content->addChild(menu, 2);

    // json11 returns 0 or "" for a missing or mistyped value, so an incomplete record still gives
    // a row.
    user_master_id = user["user_master_id"].int_value();
    user_name = user["user_name"].string_value();
    comment = user["comment"].string_value();

    vantor::Sprite* thumbnail = picture(kThumbnailFrame, vantor::Size(100, 100));
    thumbnail->setPosition(vantor::Vec2(60, 45));
    _content->addChild(thumbnail, 150);

    vantor::Label* name = label(user_name, 27, vantor::Color4B(43, 43, 43, 255));
    name->setAnchorPoint(vantor::Vec2(0, 0.5f));
    name->setPosition(vantor::Vec2(130, 45));
    _content->addChild(name, 200);

    // The shortened text replaces the field, so getComment() returns what the row shows and not
    // the full comment from the record.
    if (EditBoxUtil::isOverUtfLength(comment, 20)) comment = EditBoxUtil::overSubstring(comment, 18) + "…";
    vantor::Label* commentLabel = label(comment, 27, vantor::Color4B(184, 189, 199, 255));
    commentLabel->setAnchorPoint(vantor::Vec2(1, 0.5f));
    commentLabel->setPosition(vantor::Vec2(700, 45));
    // With the right edge anchored at x = 700, a width of 220 makes the comment start at x = 480.
    // The name starts at 130 and has no width limit, so a name longer than 350 points runs into
    // it.
    commentLabel->setDimensions(220, 40);
    _content->addChild(commentLabel, 200);

    setContentSize(tapSize);

    _release_button = vantor::Button::create(kReleaseButton);
    // The button lies under the content of a closed row, so it starts disabled; touch has to be
    // enabled when the row opens, or onRelease() is never reached.
    _release_button->setTouchEnabled(false);
    _release_button->setAnchorPoint(vantor::Vec2(1, 0));
    _release_button->setPosition(vantor::Vec2(720, 0));
    _release_button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::BEGAN) onRelease();
    });
    addChild(_release_button, 1, kButtonTag);
    // Both resting places are taken while the content is still unmoved at (0, 0). Open is one
    // button width to the left: a button 160 wide gives (-160, 0), which uncovers exactly the
    // button.
    _close_position = _content->getPosition();
    _open_position = vantor::Vec2(_content->getPositionX() - _release_button->getContentSize().width, _content->getPositionY());

    TalkScene::getThumbnailRequest(thumbnail, user_master_id);
}

// The dialog hangs on the town and can outlive this row, so its callback captures a copy of the id
// and a weak reference to the town, never this. On confirmation the request is sent first, then
// the friend leaves the page, then the result popup appears.
void FriendScrollLayer::FriendBlockSprite::onRelease() {
    const int id = user_master_id;
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    if (town == nullptr) {
        QelConsoleUtil::Log("FriendBlockSprite: no town scene for the release of %d", id);
        return;
    }
    const vantor::WeakRef<vantor::Node> townRef(town);
    talk_popups::confirm(town, "選択したフレンドを解除します\nよろしいですか？", "解除", [townRef, id] {
        vantor::Node* townNode = townRef.get();
        // The town may have been destroyed while the dialog was waiting; there is then nothing to
        // show a popup on, and nothing is sent.
        if (townNode == nullptr) return;
        // Without the room socket the server would never hear of it: keep the friend.
        if (!FriendMessage::send(FriendMessage::kFollowRemove, FriendMessage::followRemoveAsText(id))) {
            talk_popups::showOk(townNode, TalkSocket::kErrorMessage);
            return;
        }
        // The page is looked up again at this moment because the drawer may have closed since the
        // tap. If it is gone, the request has still been sent and the popup below still appears.
        if (auto* page = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(townNode, "FriendScrollLayer"))) {
            // This takes away the row that opened the dialog, so the code after it must not touch
            // the row.
            page->removeFriend(std::vector<int>{id});
        }
        talk_popups::showOk(townNode, "フレンドを解除しました");
    });
}

// --- Summary blocks ---

void FriendScrollLayer::SummaryBlockSprite::setBlock(FriendScrollLayer* scroll) {
    // openList() is virtual, so one builder serves every summary block and the tap reaches the
    // subclass's own screen.
    auto* tapArea = vantor::MenuItemImage::create(kWhiteRow, kWhiteRow, [this](vantor::Ref*) { openList(); });
    _tap_area = tapArea;
    if (tapArea->getContentSize().width == 0) tapArea->setContentSize(vantor::Size(720, 94));
    // Item and menu both start at the corner here, so the menu needs no half-size offset as in the
    // friend row.
    tapArea->setAnchorPoint(vantor::Vec2(0, 0));
    tapArea->setPosition(vantor::Vec2::ZERO);
    ScrollAbleMenu* menu = ScrollAbleMenu::create(tapArea, nullptr);
    menu->setAnchorPoint(vantor::Vec2(0, 0));
    menu->setPosition(vantor::Vec2(0, 0));
    menu->setScrollView(scroll != nullptr ? scroll->getScrollView() : nullptr, [] {}, nullptr);
    addChild(menu, 1);
    const float h = tapArea->getContentSize().height;

    _thumbnail = picture(kThumbnailFrame, vantor::Size(100, 100));
    _thumbnail->setPosition(vantor::Vec2(60, h / 2));
    // At 0.8 the 100-point fallback frame becomes 80 points and fits inside the 94-point row.
    _thumbnail->setScale(0.8f);
    addChild(_thumbnail, 150);

    _name_label = label("無し", 27, vantor::Color4B(43, 43, 43, 255));
    _name_label->setAnchorPoint(vantor::Vec2(0, 0.5f));
    _name_label->setPosition(vantor::Vec2(130, h / 2));
    addChild(_name_label, 200);

    _arrow_label = label(">", 27, vantor::Color4B(166, 166, 166, 255));
    _arrow_label->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _arrow_label->setPosition(vantor::Vec2(680, h / 2));
    addChild(_arrow_label, 200);

    vantor::Sprite* header = picture(kGrayRow, vantor::Size(720, 44));
    header->setAnchorPoint(vantor::Vec2(0, 0));
    // The strip sits on top of the tap row, so the block's height is the sum of both: 94 + 44 =
    // 138 with the fallback sizes. Only the lower part reacts to taps.
    header->setPosition(vantor::Vec2(0, h));
    addChild(header, 150);
    // headerText() is pure virtual, so it can be called here, after construction, but not from the
    // base constructor.
    _header_label = label(headerText(), 27, vantor::Color4B(132, 140, 152, 255));
    _header_label->setAnchorPoint(vantor::Vec2(0, 0));
    _header_label->setPosition(vantor::Vec2(15, h + 4));
    addChild(_header_label, 200);

    setContentSize(vantor::Size(720, h + header->getContentSize().height));
}

void FriendScrollLayer::SummaryBlockSprite::setBlock() {}

void FriendScrollLayer::SummaryBlockSprite::removeWait(int userMasterId) { (void)userMasterId; }

std::string FriendScrollLayer::SummaryBlockSprite::namesText(const std::vector<Json>& users) {
    std::string names;
    for (size_t i = 0; i < users.size(); ++i) {
        if (i > 0) names += ", ";
        names += users[i]["user_name"].string_value();
    }
    // The limit counts the separators too, and the number is that of all users, not of the hidden
    // ones. "Alice", "Bob" and "Carolina" join to 20 code points and become "Alice, Bob, Car
    // ...(3)".
    if (codePoints(names) > 15) names = firstCodePoints(names, 15) + " ..." + "(" + std::to_string(users.size()) + ")";
    return names;
}

void FriendScrollLayer::SummaryBlockSprite::showUsers(const std::vector<Json>& users) {
    setVisible(true);
    // An empty list leaves the name and thumbnail as they are, and returning here also protects
    // the front() call below.
    if (users.empty()) {
        if (_arrow_label != nullptr) _arrow_label->setString(">");
        return;
    }
    // The parts exist only after setBlock(scroll), so a call before it does no more than make the
    // block visible.
    if (_name_label != nullptr) _name_label->setString(namesText(users));
    if (_thumbnail != nullptr) TalkScene::getThumbnailRequest(_thumbnail, users.front()["user_master_id"].int_value());
    if (_arrow_label != nullptr) _arrow_label->setString(">");
}

void FriendScrollLayer::SummaryBlockSprite::openScreen(FriendCheckListLayer* screen, const std::vector<Json>& users) {
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    // Everything is checked before the first change, so a failure leaves the drawer's container
    // and stack untouched.
    if (talk == nullptr || talk->pageContainer == nullptr || screen == nullptr) {
        QelConsoleUtil::Log("SummaryBlockSprite: no talk drawer to open the list in");
        return;
    }
    talk->pageContainer->addChild(screen, FriendCheckListLayer::kScreenZ);
    screen->setPosition(vantor::Vec2(0, 75));
    screen->setAnchorPoint(vantor::Vec2(0, 1));
    talk->scrollLayers.push_back(screen);
    screen->addFriend(users);
    talk->setChatVisible(false, 0, true);
}

// Compares every pair and keeps the order and any duplicates of the first list: ids 1, 2, 3
// without 2 give 1, 3. A record without an id reads as null, which equals the null of another such
// record.
std::vector<Json> FriendScrollLayer::usersNotIn(const std::vector<Json>& of, const std::vector<Json>& but) {
    std::vector<Json> out;
    for (const Json& u : of) {
        const Json& id = u["user_master_id"];
        const bool listed = std::any_of(but.begin(), but.end(), [&id](const Json& b) { return b["user_master_id"] == id; });
        if (!listed) out.push_back(u);
    }
    return out;
}

// --- Recommendation block ---

void FriendScrollLayer::FriendRecommendBlockSprite::addRecommendUser(const std::vector<Json>& users) { showUsers(users); }

// Follows the same steps as openScreen(), but checks the drawer before creating the list, and
// fills it from the page's current recommendations rather than from what the block last showed.
// Without a page the list opens empty.
void FriendScrollLayer::FriendRecommendBlockSprite::openList() {
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    if (talk == nullptr || talk->pageContainer == nullptr) {
        QelConsoleUtil::Log("FriendRecommendBlockSprite: no talk drawer to open the list in");
        return;
    }
    FriendRecommendScrollLayer* list = FriendRecommendScrollLayer::create();
    if (list == nullptr) return;
    talk->pageContainer->addChild(list, 2000);
    list->setPosition(vantor::Vec2(0, 75));
    list->setAnchorPoint(vantor::Vec2(0, 1));
    talk->scrollLayers.push_back(list);
    if (auto* page = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(this, "FriendScrollLayer"))) {
        list->addFriend(page->getRecommendList());
    }
    talk->setChatVisible(false, 0, true);
}

// --- Request blocks ---

void FriendScrollLayer::WaitBlockSprite::openList() {
    auto* page = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(this, "FriendScrollLayer"));
    // Worked out at each tap, so the screen follows the current lists: followed 1, 2, 3 and follow
    // 2 give 1 and 3. Without a page the screen still opens, with no users.
    const std::vector<Json> waiting =
        page != nullptr ? usersNotIn(page->getFollowedList(), page->getFollowList()) : std::vector<Json>{};
    openScreen(AddFriendLayer::create(), waiting);
}

void FriendScrollLayer::RequestBlockSprite::openList() {
    auto* page = dynamic_cast<FriendScrollLayer*>(Utility::searchNodeByName(this, "FriendScrollLayer"));
    // The reverse difference of WaitBlockSprite: users in the follow list with no counterpart in
    // the followed list. Follow 1, 2 and followed 2, 3 give 1.
    const std::vector<Json> open =
        page != nullptr ? usersNotIn(page->getFollowList(), page->getFollowedList()) : std::vector<Json>{};
    openScreen(RequestingFriendLayer::create(), open);
}
