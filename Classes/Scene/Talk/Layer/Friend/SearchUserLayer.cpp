/*
 * Lets the player look up users by name or ID and lists the matches by name. Text entered in the
 * edit box is checked when editing ends and sent as "user_search" on the area socket; the reply
 * enters at receiveUserSearch(), which parses it after a short delay and has addUser() replace the
 * old rows. A tapped row hands its id to the drawer's user-tap callback. The page registers with
 * both sockets in init() and must leave them before it is destroyed, which both onExit() and the
 * destructor see to.
 */
#include "Scene/Talk/Layer/Friend/SearchUserLayer.h"

#include <algorithm>
#include <cstring>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"

using json11::Json;

namespace {

constexpr const char* kNotFound = "ユーザが見つかりませんでした";

using talk_parts::label;
std::string textOf(const Json& v) { return v.is_string() ? v.string_value() : std::string(); }

// Byte-wise over the shorter length, the shorter name first when it is a prefix.
bool nameLess(const std::string& a, const std::string& b) {
    // memcmp compares unsigned bytes, so "Bob" (0x42) comes before "alice" (0x61), and an empty
    // name comes before any other.
    const size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return c != 0 ? c < 0 : a.size() < b.size();
}

// Gives null when the page is not inside a drawer, so callers have to test the result.
TalkScene* drawerOf(vantor::Node* node) { return dynamic_cast<TalkScene*>(Utility::searchNodeByName(node, "TalkScene")); }

} // namespace

// --- Row ---

void SearchUserLayer::FriendBlockSprite::setFriend(const Json& user, const std::function<void(vantor::Ref*)>& on_tap,
                                                   SearchUserLayer* page) {
    _item = vantor::MenuItemImage::create("init/Talk/bk_chat_white90.png", "init/Talk/bk_chat_white90.png", on_tap);
    // Without the picture the row has no tap area but still shows its texts, at the fallback size
    // of 720 x 90.
    const vantor::Size size = _item != nullptr ? _item->getContentSize() : vantor::Size(720, 90);
    if (_item != nullptr) {
        ScrollAbleMenu* menu = ScrollAbleMenu::create(_item, nullptr);
        _item->setPosition(vantor::Vec2::ZERO);
        menu->setPosition(vantor::Vec2(size.width / 2, size.height / 2));
        menu->setScrollView(page != nullptr ? page->getScrollView() : nullptr, [] {}, [](vantor::Vec2) {});
        addChild(menu, 1);
    }

    user_master_id = user["user_master_id"].is_number() ? user["user_master_id"].int_value() : 0;
    user_name = textOf(user["user_name"]);
    comment = textOf(user["comment"]);
    relations = textOf(user["relations"]);

    vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (thumbnail != nullptr) {
        thumbnail->setPosition(vantor::Vec2(60, 45));
        addChild(thumbnail, 150);
    }

    vantor::Label* name = label(user_name, 35.1f, vantor::Color4B(43, 43, 43, 255));
    name->setAnchorPoint(vantor::Vec2(0, 0.5f));
    name->setPosition(vantor::Vec2(130, 45));
    addChild(name, 200);

    // The field itself is shortened, so the full comment is no longer available from the row.
    if (EditBoxUtil::isOverUtfLength(comment, 20)) comment = EditBoxUtil::overSubstring(comment, 18) + "…";
    vantor::Label* text = label(comment, 26, vantor::Color4B(184, 189, 199, 255));
    text->setAnchorPoint(vantor::Vec2(1, 0.5f));
    text->setPosition(vantor::Vec2(700, 45));
    // Right-aligned at x = 700, the box spans x = 414 to 700.
    text->setDimensions(286, 52);
    addChild(text, 200);

    setContentSize(size);
    if (thumbnail != nullptr) TalkScene::getThumbnailRequest(thumbnail, user_master_id);
}

// --- Page ---

bool SearchUserLayer::init() {
    // Registration comes after this check, so a page whose panel failed is not left in either
    // socket's delegate list.
    if (!initPanel("SearchUserLayer", 350, "ユーザー検索", closingHeader())) return false;
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);
    _in_sockets = true;

    vantor::Label* field_label = label("ユーザー名/ID", 35.1f, vantor::Color4B(43, 43, 43, 255));
    field_label->setAnchorPoint(vantor::Vec2(0, 0.5f));
    field_label->setPosition(vantor::Vec2(10, 980));
    addChild(field_label, 200);

    vantor::EditBox* box = vantor::EditBox::create(vantor::Size(400, 65), "init/Talk/box.png");
    box->setAnchorPoint(vantor::Vec2(1, 0.5f));
    box->setPosition(vantor::Vec2(660, 980));
    box->setInputMode(vantor::EditBox::InputMode::SINGLE_LINE);
    box->setFont("Helvetica", 40);
    box->setFontColor(vantor::Color3B::BLACK);
    box->setMaxLength(kMaxInput);
    box->setReturnType(vantor::EditBox::KeyboardReturnType::DONE);
    box->setDelegate(this);
    addChild(box, 200, kSearchFieldTag);
    return true;
}

// Covers a page that was initialised but never entered a scene: it is already registered, yet gets
// no onExit().
SearchUserLayer::~SearchUserLayer() { leaveSockets(); }

void SearchUserLayer::leaveSockets() {
    // onExit() and the destructor both come through here; the flag makes the second call do
    // nothing.
    if (!_in_sockets) return;
    _in_sockets = false;
    TalkSocket::deleteTalkSocket(this);
    TalkSocketArea::deleteTalkSocket(this);
}

void SearchUserLayer::onExit() {
    CommonScrollLayer::onExit();
    leaveSockets();
}

void SearchUserLayer::editBoxEditingDidBegin(vantor::EditBox*) {}
void SearchUserLayer::editBoxReturn(vantor::EditBox*) {}
void SearchUserLayer::editBoxTextChanged(vantor::EditBox*, const std::string& text) {
    QelConsoleUtil::Log("テキスト変更：%s", text.c_str());
}
void SearchUserLayer::editBoxEditingDidEnd(vantor::EditBox* editBox) {
    // Searching here and leaving editBoxReturn() empty sends one request per edit, since pressing
    // the return key also ends the editing.
    if (editBox != nullptr) search(editBox->getText());
}

void SearchUserLayer::search(const std::string& text) {
    // An empty message means the text passed. Otherwise the message goes into a popup on the
    // drawer's parent and nothing is sent.
    const std::string message = EditBoxUtil::checkEditBox(text, "ユーザ名", kMaxSearchLength);
    if (message.empty()) {
        emitUserSearch(text);
        return;
    }
    if (TalkScene* talk = drawerOf(this)) talk_popups::showOk(talk->getParent(), message);
}

void SearchUserLayer::emitUserSearch(std::string text) {
    // Building the text through json11 escapes quotes and control characters, so the input a"b
    // stays one valid string value.
    const std::string dump = Json(Json::object{{"search_text", text}}).dump();
    QelConsoleUtil::Log("入力：%s", dump.c_str());
    TalkSocketArea::emit("user_search", dump);
}

void SearchUserLayer::receiveUserSearch(std::string payload) {
    QelConsoleUtil::Log("サーチ結果：%s", payload.c_str());
    // The delayed work runs as an action of this node, so it stops when the node is cleaned up and
    // the captured this is not used afterwards. The payload is captured by copy because the
    // parameter is gone by then.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::CallFunc::create([this, payload] {
        std::string err;
        const Json json = Json::parse(payload, err);
        // A reply that does not parse or is not an array counts as no match and shows the
        // not-found text.
        addUser(err.empty() && json.is_array() ? json.array_items() : std::vector<Json>{});
    })));
}

void SearchUserLayer::addUser(std::vector<Json> users) {
    for (vantor::Node* row : _rows) row->removeFromParentAndCleanup(true);
    _rows.clear();
    // Without this, the text of an earlier empty search would stay behind the new rows, or be
    // stacked under a second copy.
    _container->removeChildByTag(kNotFoundTag);
    if (users.empty()) {
        vantor::Label* none = label(kNotFound, 35.1f, vantor::Color4B(43, 43, 43, 255));
        none->setAnchorPoint(vantor::Vec2(0.5f, 1));
        // With no rows the content height is 0 and the offset set below puts the container's
        // origin at the top of the view, so y = -20 places the text 20 points below that edge.
        none->setPosition(vantor::Vec2(360, -20));
        _container->addChild(none, 1, kNotFoundTag);
    }
    std::vector<FriendBlockSprite*> rows;
    for (const Json& user : users) {
        FriendBlockSprite* row = FriendBlockSprite::create();
        // The page is held weakly, since the callback does not own it. The row is a plain pointer
        // because it owns the item that holds this callback; a strong reference would keep the row
        // alive through itself.
        vantor::WeakRef<SearchUserLayer> self(this);
        row->setFriend(
            user,
            [self, row](vantor::Ref*) {
                SearchUserLayer* page = self.get();
                if (page == nullptr) return;
                if (TalkScene* talk = drawerOf(page); talk != nullptr && talk->userTapCallback)
                    talk->userTapCallback(row->user_master_id);
            },
            this);
        _container->addChild(row, 1);
        rows.push_back(row);
    }
    // Sorting waits until every row is built because it reads the names from the rows. Rows with
    // equal names may come out in either order.
    std::sort(rows.begin(), rows.end(),
              [](const FriendBlockSprite* a, const FriendBlockSprite* b) { return nameLess(a->user_name, b->user_name); });
    int total = 0;
    for (FriendBlockSprite* row : rows) total = static_cast<int>(total + row->getContentSize().height);
    // Rows hang by their top-left corner from the content's full height downwards: three rows of
    // 90 give tops at 270, 180 and 90, and the last one ends at 0.
    int top = total;
    for (FriendBlockSprite* row : rows) {
        row->setAnchorPoint(vantor::Vec2(0, 1));
        row->setPosition(vantor::Vec2(0, static_cast<float>(top)));
        top = static_cast<int>(top - row->getContentSize().height);
        _rows.push_back(row);
    }
    _content_height = total;
    const float view_height = _scroll_view->getViewSize().height;
    _scroll_view->setContentSize(vantor::Size(getContentSize().width, static_cast<float>(total)));
    // Lines the top of the content up with the top of the view, whatever the length: in a view 900
    // high, 270 points of rows give an offset of 630 and 1800 points give -900.
    _scroll_view->setContentOffset(vantor::Vec2(0, view_height - static_cast<float>(total)), false);
    _scroll_view->setViewSize(vantor::Size(720, view_height));
    if (TalkScene* talk = drawerOf(this)) talk->scrollMove(0);
}
