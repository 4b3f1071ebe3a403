/*
 * Runs the page on which a player writes or edits a thread post or a reply. On first entry the
 * create modes build the page at once, while the edit modes fetch the stored text and attachments
 * and build it when the answer arrives. The text lives in _input_text and the attachments in three
 * parallel lists, of ids, types and tile sprites, which must stay equal in length and order.
 * Typing, finished uploads and deletions change that state and then call calcScroll, which lays
 * out tiles, text and scroll range again. Posting sends one socket event whose name and id key
 * depend on the mode, and closes the page only if the send reports success.
 */
#include "Scene/Home/Layer/ThreadWrite/ThreadWriteLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/NineSliceSprite.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/MediaList/ImageData.h"
#include "Scene/Common/Layer/MediaList/MediaListLayer.h"
#include "Scene/Home/Layer/ThreadWrite/UploadButtonLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "net/TalkSocket.h"
#include "platform/ImageUploaderNativeBridge.h"

// Shared by all writers; while it is empty, now() reads the real time.
std::function<double()> ThreadWriteLayer::_clock;

namespace {

// Positions measured from the top are subtracted from this: below a header of 132 the content
// starts at 1280 - 132 = 1148.
constexpr float kDesignHeight = 1280.f;
constexpr int kUploadMaxSize = 1000;

// Two sprites are made from the same file because a node can have only one parent. A missing image
// leaves an empty normal sprite, so the item still exists, though with no area to tap.
vantor::MenuItemSprite* imageItem(const char* file, const std::function<void()>& onTap) {
    vantor::Sprite* normal = vantor::Sprite::create(file);
    vantor::Sprite* selected = vantor::Sprite::create(file);
    if (normal == nullptr) normal = vantor::Sprite::create();
    return vantor::MenuItemSprite::create(normal, selected, [onTap](vantor::Ref*) {
        if (onTap) onTap();
    });
}

// An invisible target (a red rectangle at opacity 0) of w x h centred at p.
void addTapArea(vantor::Node* parent, float w, float h, const vantor::Vec2& p, const std::function<void()>& onTap) {
    vantor::Sprite* area = vantor::Sprite::create();
    area->setTextureRect(vantor::Rect(0, 0, w, h));
    area->setColor(vantor::Color3B(255, 0, 0));
    area->setOpacity(0);
    // onTap is called without a check here, unlike in imageItem, so callers must pass a real
    // function.
    auto* item = vantor::MenuItemSprite::create(area, nullptr, [onTap](vantor::Ref*) { onTap(); });
    vantor::Menu* menu = vantor::Menu::createWithItem(item);
    menu->setPosition(p);
    parent->addChild(menu, 100);
}

} // namespace

// --- creation ---

ThreadWriteLayer* ThreadWriteLayer::createForCreateWriteThread(long categorySubId) {
    // The number becomes text so that all four modes can keep their id in the one string _id.
    return create(std::to_string(categorySubId), CreateWriteThread);
}
ThreadWriteLayer* ThreadWriteLayer::createForCreateReply(std::string writeThreadId) {
    return create(std::move(writeThreadId), CreateReply);
}
ThreadWriteLayer* ThreadWriteLayer::createForEditWriteThread(std::string writeThreadId) {
    return create(std::move(writeThreadId), EditWriteThread);
}
ThreadWriteLayer* ThreadWriteLayer::createForEditReply(std::string writeReplyId) {
    return create(std::move(writeReplyId), EditReply);
}

ThreadWriteLayer* ThreadWriteLayer::create(std::string id, PostType type) {
    auto* layer = new ThreadWriteLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(id), type));
}

// Stores only the id and the mode. What _id refers to depends on the mode: a sub category, a
// thread or a reply. Building waits for onEnter.
bool ThreadWriteLayer::init(std::string id, PostType type) {
    if (!Layer::init()) return false;
    _id = std::move(id);
    _post_type = type;
    return true;
}

ThreadWriteLayer::~ThreadWriteLayer() {
    // Repeats what onExit and closeWriter do, which covers a writer destroyed without passing
    // through either. The edit box holds a plain delegate pointer, so it is cleared before the
    // writer's memory goes.
    ImageUploaderNativeBridge::removeCallbacks(this);
    if (_edit_box != nullptr) _edit_box->setDelegate(nullptr);
}

void ThreadWriteLayer::setClock(std::function<double()> clock) { _clock = std::move(clock); }

double ThreadWriteLayer::now() const { return _clock ? _clock() : getNowTimeInMilli(); }

void ThreadWriteLayer::onEnter() {
    Layer::onEnter();
    // A node can enter more than once, for instance when its scene comes back to the front.
    // Without this flag a second entry would build a second page or repeat the fetch.
    if (_built) return;
    _built = true;
    switch (_post_type) {
    case CreateWriteThread:
    case CreateReply: setup(); break;
    case EditWriteThread: getWriteThreadDataRequest(); break;
    case EditReply: getReplyDataRequest(); break;
    }
}

void ThreadWriteLayer::onExit() {
    // An upload still out would otherwise answer into a writer that has gone.
    ImageUploaderNativeBridge::removeCallbacks(this);
    Layer::onExit();
}

// --- edit data ---

void ThreadWriteLayer::getWriteThreadDataRequest() {
    const std::string body = "&resource_version=" + SaveData::loadString("resource_version") +
                             "&user_master_id=" + SaveData::loadString("user_master_id") + "&id=" + _id;
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "thread/get_write_thread_data.php?a=a",
                                 &ThreadWriteLayer::getWriteThreadDataCallback, body);
}

// Differs from the thread fetch only in its address and in _id being a reply's id. Both answers
// end in applyEditData.
void ThreadWriteLayer::getReplyDataRequest() {
    const std::string body = "&resource_version=" + SaveData::loadString("resource_version") +
                             "&user_master_id=" + SaveData::loadString("user_master_id") + "&id=" + _id;
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "thread/get_reply_data.php?a=a",
                                 &ThreadWriteLayer::getReplyDataCallback, body);
}

void ThreadWriteLayer::getWriteThreadDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    applyEditData(HttpConnect::getHttpResponse(client, response));
}

void ThreadWriteLayer::getReplyDataCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    applyEditData(HttpConnect::getHttpResponse(client, response));
}

void ThreadWriteLayer::applyEditData(const std::string& body) {
    // A transport failure builds nothing and leaves the lists untouched, so a later answer can
    // still fill the page from a clean start.
    if (body == HttpConnect::kNotConnect || body == HttpConnect::kResponseNG) return;
    // Going on would append the same attachments a second time and stack another page over the
    // first.
    if (_scroll_view != nullptr) return;  // built already (a late resend's answer)
    std::string error;
    const json11::Json reply = json11::Json::parse(body, error);
    const std::string message = reply["error_message"].string_value();
    if (!message.empty()) {
        // The popup has to be placed before closing: addPopup looks for its host upwards from this
        // node, and a removed writer has no parent left. Closing may also destroy the writer,
        // hence the immediate return.
        addPopup(nullptr, message);
        closeWriter();
        return;
    }
    _input_text = reply["base_data"]["comment"].string_value();
    const json11::Json& list = reply["media_id_list"];
    // The list is a JSON object with the keys "0", "1", "2" and so on, not an array, so entries
    // are looked up by the index as text.
    for (int i = 0, n = countJsonData(list); i < n; ++i) {
        const json11::Json& entry = list[std::to_string(i)];
        _media_ids.push_back(entry["upload_image_reference_id"].string_value());
        _media_types.push_back(entry["type"].string_value());
        // The null holds the tile's place and keeps the three lists in step; setupMediaList
        // creates the sprite later.
        _media_sprites.push_back(nullptr);
    }
    setup();
}

// --- building ---

void ThreadWriteLayer::setup() {
    _touch_listener = popup_parts::routeTouchesToLayer(this);

    vantor::Sprite* page = vantor::Sprite::create();
    page->setTextureRect(vantor::Rect(0, 0, 720, kDesignHeight));
    page->setColor(vantor::Color3B(255, 255, 255));
    page->setAnchorPoint(vantor::Vec2(0.5f, 0));
    page->setPosition(360, 0);
    addChild(page, 0);

    // Must run before thumbnailY is computed, because it sets _top_height.
    setupHeader();

    vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    if (thumbnail == nullptr) thumbnail = vantor::Sprite::create();
    thumbnail->setScale(0.7778f);
    thumbnail->setAnchorPoint(vantor::Vec2(0, 1));
    const float thumbnailY = kDesignHeight - static_cast<float>(_top_height);
    thumbnail->setPosition(10, thumbnailY);
    addChild(thumbnail, 200);

    setupSendPanel();

    _scroll_container = vantor::Layer::create();
    // With the header at 132, thumbnailY is 1148 and the view is 1148 - 70 - 10 = 1068 high, so it
    // stops 80 below the thumbnail's top edge.
    _scroll_view = vantor::ScrollView::create(vantor::Size(720, thumbnailY - 70 - 10), _scroll_container);
    _scroll_view->setAnchorPoint(vantor::Vec2(0, 0));
    _scroll_view->setPosition(0, 0);
    _scroll_view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _scroll_view->setBounceable(true);
    _scroll_view->setDelegate(this);
    addChild(_scroll_view, 100);

    // The edit box is added to the scroll container, so the container must exist by now.
    // calcScroll then needs both the view and the box to place the text.
    setupEditBox();
    calcScroll();
    TalkScene::getThumbnailRequest(thumbnail, fromString<int>(SaveData::loadString("user_master_id")));

    // Taps above the text put the keyboard away. This area is centred at 1148 - 80 + 45 = 1113 and
    // covers y 1068 to 1158; the next one continues from 1158 to 1238. The upper one spans only x
    // 170 to 550, clear of the centres of the header buttons at 85 and 635.
    addTapArea(this, 720, 90, vantor::Vec2(360, thumbnailY - 80 + 45), [this] {
        if (_edit_box != nullptr) _edit_box->closeKeyboard();
    });
    addTapArea(this, 380, 80, vantor::Vec2(360, 1198), [this] {
        if (_edit_box != nullptr) _edit_box->closeKeyboard();
    });
    startEditing();
}

// Sets the measures that later steps read. The bar hangs from y 1238 and both buttons are centred
// 40 lower, at 1198.
void ThreadWriteLayer::setupHeader() {
    _top_height = 132;
    _header_button_y = 1238;
    if (vantor::Sprite* bar = vantor::Sprite::create("init/Thread/header_post.png")) {
        bar->setAnchorPoint(vantor::Vec2(0.5f, 1));
        bar->setPosition(360, static_cast<float>(_header_button_y));
        addChild(bar, 100);
    }
    vantor::Menu* cancel = vantor::Menu::createWithItem(imageItem("init/Thread/bt_cancel.png", [this] { onTouchCancel(); }));
    cancel->setPosition(85, static_cast<float>(_header_button_y - 40));
    addChild(cancel, 100);
    setupPostMenu();
}

// Called again whenever the text changes. The old button is found by name and removed first,
// otherwise live and gray buttons would pile up in the same place.
void ThreadWriteLayer::setupPostMenu() {
    if (vantor::Node* old = getChildByName(kPostMenuName)) old->removeFromParentAndCleanup(true);
    vantor::Node* button = nullptr;
    if (!_input_text.empty()) {
        button = vantor::Menu::createWithItem(imageItem("init/Thread/bt_post.png", [this] { onTouchPost(); }));
    } else {
        // With no text the button is a plain picture that takes no taps. If the image is missing,
        // an empty node stands in so that the position and name below still have something to act
        // on.
        button = vantor::Sprite::create("init/Thread/bt_post_gray.png");
        if (button == nullptr) button = vantor::Node::create();
    }
    button->setPosition(635, static_cast<float>(_header_button_y - 40));
    button->setName(kPostMenuName);
    addChild(button, 100);
}

// The bar and the plus button are children of one panel, so moving the panel's y lifts both above
// the keyboard together. _send_bar stays null when its image is missing, and its users check for
// that.
void ThreadWriteLayer::setupSendPanel() {
    _send_panel = vantor::Layer::create();
    addChild(_send_panel, 300);
    _send_bar = vantor::Sprite::create("init/Thread/bk_post.png");
    if (_send_bar != nullptr) {
        _send_bar->setAnchorPoint(vantor::Vec2(0.5f, 0));
        _send_bar->setPosition(360, 0);
        _send_panel->addChild(_send_bar, 10);
    }
    auto* item = imageItem("init/Talk/new_talk/upload_button/bt_plus.png", [this] { onTouchAddMedia(); });
    item->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    vantor::Menu* menu = vantor::Menu::createWithItem(item);
    menu->setPosition(38, 40);
    _send_panel->addChild(menu, 100);
}

void ThreadWriteLayer::setupEditBox() {
    // On a repeated call the old box is detached before removal, so that ending its editing cannot
    // report stale text to the writer.
    if (_edit_box != nullptr) {
        _edit_box->setDelegate(nullptr);
        _edit_box->removeFromParentAndCleanup(true);
    }
    _edit_box = vantor::EditBox::create(vantor::Size(static_cast<float>(_text_width), 44), vantor::NineSliceSprite::create());
    _edit_box->setFont("Helvetica", 30);
    _edit_box->setPlaceholderFont("Helvetica", 30);
    _edit_box->setAnchorPoint(vantor::Vec2(0, 1));
    _edit_box->setInputMode(vantor::EditBox::InputMode::ANY);
    _edit_box->setFontColor(vantor::Color4B(0, 0, 0, 255));
    _edit_box->setMaxLength(kMaxComment);
    _edit_box->setReturnType(vantor::EditBox::KeyboardReturnType::DONE);
    _edit_box->setDelegate(this);
    // Brings in the fetched text when editing an existing post or reply; in the create modes it is
    // still empty.
    _edit_box->setText(_input_text);
    _scroll_container->addChild(_edit_box, 200);
}

// --- layout ---

ThreadWriteLayer::TileBox ThreadWriteLayer::tileBox(int n, int i) {
    // The tables give each tile's left and top edge with y counted down from the top of the
    // mosaic. Adding 348, the mosaic's height, turns that into a height above its bottom. For n =
    // 5 and i = 2 the entry {0, -175, 236, 170} gives y = 173, so the tile spans 3 to 173, 5 below
    // the upper row.
    static const TileBox one[] = {{0, 0, 720, 348}};
    static const TileBox two[] = {{0, 0, 356, 348}, {362, 0, 356, 348}};
    static const TileBox three[] = {{0, 0, 356, 348}, {362, 0, 356, 170}, {362, -175, 356, 170}};
    static const TileBox four[] = {{0, 0, 356, 170}, {362, 0, 356, 170}, {0, -175, 356, 170}, {362, -175, 356, 170}};
    static const TileBox many[] = {{0, 0, 356, 170}, {362, 0, 356, 170}, {0, -175, 236, 170}, {242, -175, 236, 170},
                                   {484, -175, 236, 170}};
    // Index 5 and above share the fifth box: with n = 7, i = 6 gives k = 4. The smaller clamps in
    // the cases keep an index beyond n inside the shorter tables.
    const int k = std::min(i, 4);
    TileBox box{};
    switch (n) {
    case 1: box = one[0]; break;
    case 2: box = two[std::min(k, 1)]; break;
    case 3: box = three[std::min(k, 2)]; break;
    case 4: box = four[std::min(k, 3)]; break;
    default: box = many[k]; break;
    }
    box.y += 348;
    return box;
}

void ThreadWriteLayer::setupMediaList() {
    const int n = _media_ids.size();
    if (n > 0) _media_height = _tile_area_height + 20;
    // Made once and reused by later passes. The point (602, 88) is the centre of the fifth box,
    // 484 + 236 / 2 and 173 - 170 / 2, and z 400 puts both nodes above the tiles at 300.
    if (_more_shade == nullptr) {
        _more_shade = vantor::Sprite::create("init/Thread/236_170_shadow30.png");
        if (_more_shade == nullptr) _more_shade = vantor::Sprite::create();
        _more_shade->setPosition(602, 88);
        _scroll_container->addChild(_more_shade, 400);
        _more_label = QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 40);
        _more_label->setPosition(602, 88);
        _scroll_container->addChild(_more_label, 400);
    }
    _more_shade->setVisible(n > 5);
    // Counts the attachments that have no box of their own: 8 attachments show five tiles and the
    // number 3.
    _more_label->setString(n > 5 ? "他" + std::to_string(n - 5) + "件" : "");

    for (int i = 0; i < n; ++i) {
        vantor::Sprite* tile = _media_sprites[i];
        // Existing tiles are kept between passes and only moved, since adding or deleting one
        // attachment can change the box of all the others. The top left anchor matches the way
        // tileBox gives positions.
        if (tile == nullptr) {
            tile = vantor::Sprite::create("init/Talk/bt_image_alpha.png");
            if (tile == nullptr) tile = vantor::Sprite::create();
            tile->setAnchorPoint(vantor::Vec2(0, 1));
            _scroll_container->addChild(tile, 300);
            _media_sprites.set(tile, i);
        }
        const TileBox box = tileBox(n, i);
        tile->setPosition(box.x, box.y);
        // Tiles past the fifth wait in the shared box without a fetch. When a deletion brings one
        // down to index 4, the next pass loads its image.
        if (i >= 5) continue;
        // The fetch holds the tile; the writer is reached only through a weak handle, so a
        // writer closed before the answer is neither kept alive nor touched.
        const vantor::Size size(box.width, box.height);
        vantor::WeakRef<vantor::Sprite> weakTile(tile);
        if (_media_types[i] == "picture") {
            TalkScene::getPictureRequest(tile, _media_ids[i], [] {}, size, true);
        } else if (_media_types[i] == "movie") {
            TalkScene::getMovieImageRequest(tile, _media_ids[i], [weakTile] {
                vantor::Sprite* t = weakTile.get();
                // The tile may be gone by the time the image arrives. It may also have its arrow
                // already, because each layout pass asks for the image again; the name prevents a
                // second arrow.
                if (t == nullptr || t->getChildByName("moviearrow") != nullptr) return;
                vantor::Sprite* play = vantor::Sprite::create("init/Talk/movie/playback.png");
                if (play == nullptr) return;
                const vantor::Size& s = t->getContentSize();
                play->setPosition(s.width / 2, s.height / 2);
                // The arrow inherits the tile's scale, so dividing by it keeps the arrow at 1.5 on
                // the page: a tile scaled to 0.5 gives 1.5 / 0.5 = 3. A scale of zero is kept out
                // of the division.
                play->setScaleX(t->getScaleX() != 0 ? 1.5f / t->getScaleX() : 1.5f);
                play->setScaleY(t->getScaleY() != 0 ? 1.5f / t->getScaleY() : 1.5f);
                play->setName("moviearrow");
                t->addChild(play, 0);
            }, size, true);
        }
    }
}

void ThreadWriteLayer::adjustEditBoxSize() {
    // The label does two jobs: it measures the wrapped text even while hidden, and it shows the
    // text when no editing is going on.
    if (_input_label == nullptr) {
        _input_label = QELFontUtil::createWithTTFBySystemFontArgument(_input_text, "Helvetica", 30);
        _input_label->setTextColor(vantor::Color4B(0, 0, 0, 255));
        _input_label->setAnchorPoint(vantor::Vec2(0, 1));
        _scroll_container->addChild(_input_label, 200);
    } else {
        _input_label->setString(_input_text);
    }
    _input_label->setMaxLineWidth(static_cast<float>(_text_width));
    if (_input_label->getContentSize().width > _text_width) _input_label->setWidth(static_cast<float>(_text_width));
    _text_height = static_cast<int>(_input_label->getContentSize().height);
    // Empty text measures as 0; 50 leaves the edit box a usable height.
    if (_text_height == 0) _text_height = 50;
    // Read again on each pass, so a newly saved keyboard height takes effect with the next layout.
    // startEditing relies on this value too.
    _keyboard_height = static_cast<int>(SaveData::loadFloat("keyboard_height"));
    if (_edit_box != nullptr) {
        // The top left corner of the text, which sits above the attachments. With a text height of
        // 100 and a media height of 368 the corner is at 468 and the text fills 368 to 468. Label
        // and box share it, so switching between them does not shift the text.
        const vantor::Vec2 corner(20, static_cast<float>(_text_height + _media_height));
        _input_label->setPosition(corner);
        _edit_box->setPosition(corner);
        // The height left between the strip under the header and the send bar resting on the
        // keyboard. A longer text caps the edit box at this, while the scroll range still uses the
        // full _text_height.
        const int room = static_cast<int>(kDesignHeight) - _top_height - _keyboard_height - _bottom_height - _strip_height;
        _edit_box->setContentSize(vantor::Size(static_cast<float>(_text_width), static_cast<float>(std::min(room, _text_height))));
    }
}

// Lays the page out again after any change of text or attachments. The order matters:
// setupMediaList settles _media_height, adjustEditBoxSize uses it and settles _text_height, and
// their sum is the content height. Before setup there is no view and the call does nothing.
void ThreadWriteLayer::calcScroll() {
    if (_scroll_view == nullptr) return;
    setupMediaList();
    adjustEditBoxSize();
    const float height = static_cast<float>(_text_height + _media_height);
    _scroll_container->setContentSize(vantor::Size(720, height));
    _scroll_view->setContentSize(vantor::Size(720, height));
    // Lines up the top of the content with the top of the view. In a view of 1068, content of 468
    // gets offset 600 and content of 1500 gets -432. Each layout therefore returns to the top.
    _scroll_view->setContentOffset(vantor::Vec2(0, _scroll_view->getViewSize().height - height), false);
}

// --- editing ---

void ThreadWriteLayer::startEditing() {
    if (_edit_box == nullptr) return;
    // While this is set, onTouchEnded does not start editing again.
    _edit_flg = true;
    // Label and edit box lie on the same spot, so one is hidden while the other shows; otherwise
    // the text would be drawn twice.
    if (_input_label != nullptr) _input_label->setVisible(false);
    _edit_box->setVisible(true);
    _edit_box->openKeyboard();
    // Must come before the panel is moved, since this is where _keyboard_height is refreshed.
    calcScroll();
    if (_send_panel != nullptr) _send_panel->setPositionY(static_cast<float>(_keyboard_height));
}

// Swaps the edit box for the label and lowers the send panel. It does not close the keyboard; it
// is called once the box has reported the end of editing.
void ThreadWriteLayer::endEditing() {
    _edit_flg = false;
    if (_edit_box != nullptr) _edit_box->setVisible(false);
    if (_input_label != nullptr) _input_label->setVisible(true);
    if (_send_panel != nullptr) _send_panel->setPositionY(0);
}

void ThreadWriteLayer::editBoxEditingDidBegin(vantor::EditBox* editBox) { editBox->setPlaceHolder(""); }

// The post button may have to turn live or gray, and the text may have gained or lost a line, so
// both are rebuilt on each change.
void ThreadWriteLayer::editBoxTextChanged(vantor::EditBox*, const std::string& text) {
    _input_text = text;
    setupPostMenu();
    calcScroll();
}

void ThreadWriteLayer::editBoxEditingDidEnd(vantor::EditBox* editBox) {
    // Closing can itself end the editing. A writer on its way out must not rebuild its button or
    // layout.
    if (_close_flg) return;
    const bool post = _post_type == CreateWriteThread || _post_type == EditWriteThread;
    editBox->setPlaceHolder(post ? "コメントを入力" : "返信内容を入力");
    if (_send_panel != nullptr) _send_panel->setPositionY(0);
    _input_text = editBox->getText();
    setupPostMenu();
    // Layout comes before endEditing, so the label already carries the final text when it becomes
    // visible.
    calcScroll();
    endEditing();
}

void ThreadWriteLayer::editBoxReturn(vantor::EditBox*) {}

// --- sending and closing ---

void ThreadWriteLayer::addPopup(vantor::Node* fallback, const std::string& text) {
    // Hosts are tried in turn: the town, the fallback or else the parent, then the running scene.
    // The writer itself is not used, because a popup inside it would vanish when the writer
    // closes.
    vantor::Node* host = Utility::searchNodeByName(this, "TownScene");
    if (host == nullptr) host = fallback != nullptr ? fallback : getParent();
    if (host == nullptr) host = vantor::Director::getInstance()->getRunningScene();
    if (host == nullptr) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(text, [] {}, false);
    host->addChild(popup, threadboard::kPopupZ);
}

void ThreadWriteLayer::closeWriter() {
    // Set before the removal, so that callbacks set off by it find the flag and return. The
    // removal may release the last hold on the writer, so callers must not touch members
    // afterwards.
    _close_flg = true;
    ImageUploaderNativeBridge::removeCallbacks(this);
    removeFromParentAndCleanup(true);
}

void ThreadWriteLayer::onTouchPost() {
    // Reads the box directly, since it can be ahead of the last reported change. That is also why
    // emptiness is tested again although the live button appears only with text.
    const std::string text = _edit_box != nullptr ? _edit_box->getText() : _input_text;
    if (text.empty()) {
        addPopup(nullptr, kEmptyText);
        return;
    }
    if (EditBoxUtil::isNgwordInText(text)) {
        addPopup(nullptr, kNgWordText);
        return;
    }
    std::vector<std::string> ids, types;
    for (int i = 0; i < _media_ids.size(); ++i) {
        ids.push_back(_media_ids[i]);
        types.push_back(_media_types[i]);
    }
    // Passing Json values selects the overload that returns whether the send worked; the one
    // taking strings discards that result.
    std::vector<json11::Json> idValues(ids.begin(), ids.end()), typeValues(types.begin(), types.end());
    if (!emitToThreadOrReply(text, idValues, typeValues)) {
        // Nothing went out: keep what the player wrote and attached.
        addPopup(nullptr, TalkSocket::kErrorMessage);
        return;
    }
    // Raised before the box is emptied, so an end of editing reported from here on is ignored.
    _close_flg = true;
    if (_edit_box != nullptr) _edit_box->setText("");
    closeWriter();
}

// Closes without asking; the unsent text is dropped.
void ThreadWriteLayer::onTouchCancel() { closeWriter(); }

std::string ThreadWriteLayer::eventName() const {
    switch (_post_type) {
    case CreateWriteThread: return "write_thread";
    case CreateReply: return "reply_thread";
    case EditWriteThread: return "edit_write_thread";
    case EditReply: return "edit_write_reply";
    }
    // A mode outside the four yields an empty name, which the sender treats as a failure.
    return "";
}

std::string ThreadWriteLayer::payloadFor(const std::string& comment, const std::vector<json11::Json>& ids,
                                         const std::vector<json11::Json>& types) const {
    // The mode decides under which key _id travels. A reply "hi" to thread 12 with picture 7
    // carries comment "hi", id_list ["7"], type_list ["picture"] and write_thread_id "12". A reply
    // and a thread edit use the same key; only the event name tells them apart.
    json11::Json::object payload{{"comment", comment}, {"id_list", ids}, {"type_list", types}};
    switch (_post_type) {
    case CreateWriteThread: payload["category_sub_id"] = _id; break;
    case CreateReply:
    case EditWriteThread: payload["write_thread_id"] = _id; break;
    case EditReply: payload["write_reply_id"] = _id; break;
    default: return "";
    }
    return json11::Json(payload).dump();
}

void ThreadWriteLayer::emitToThreadOrReply(std::string comment, std::vector<std::string> ids,
                                           std::vector<std::string> types) {
    emitToThreadOrReply(std::move(comment), std::vector<json11::Json>(ids.begin(), ids.end()),
                        std::vector<json11::Json>(types.begin(), types.end()));
}

bool ThreadWriteLayer::emitToThreadOrReply(std::string comment, std::vector<json11::Json> ids,
                                           std::vector<json11::Json> types) {
    const std::string event = eventName();
    const std::string payload = payloadFor(comment, ids, types);
    // Nothing is sent without both parts, and false makes onTouchPost keep the page open.
    if (event.empty() || payload.empty()) return false;
    return TalkSocket::emit(event, payload);
}

// --- attachments ---

void ThreadWriteLayer::onTouchAddMedia() {
    if (_send_panel == nullptr) return;
    // The plus button works as a switch: a second tap finds the open overlay by its tag and
    // removes it.
    if (vantor::Node* overlay = _send_panel->getChildByTag(kUploadOverlayTag)) {
        overlay->removeFromParentAndCleanup(true);
        return;
    }
    UploadButtonLayer* overlay = UploadButtonLayer::create(_send_bar);
    if (overlay == nullptr) return;
    // The overlay's functions hold the writer weakly, so a choice made after it has closed does
    // nothing.
    vantor::WeakRef<ThreadWriteLayer> self(this);
    overlay->setUploadPictureFunc([self] {
        if (ThreadWriteLayer* writer = self.get()) writer->startUpload(false);
    });
    overlay->setUploadMovieFunc([self] {
        if (ThreadWriteLayer* writer = self.get()) writer->startUpload(true);
    });
    const float barHeight = _send_bar != nullptr ? _send_bar->getContentSize().height : 0.f;
    // Placed 6 below the bar's upper edge. As a child of the send panel, the overlay rises and
    // falls with the keyboard.
    overlay->setPosition(360, barHeight - 6);
    _send_panel->addChild(overlay, 100, kUploadOverlayTag);
}

std::string ThreadWriteLayer::uploadUrl(bool movie) const {
    return HostManager::getInstance()->getHostName() +
           (movie ? "upload/upload_chat_movie.php?user_master_id=" : "upload/upload_chat_picture.php?user_master_id=") +
           SaveData::loadString("user_master_id");
}

std::string ThreadWriteLayer::uploadFileName() const {
    return SaveData::loadString("user_master_id") + "_" + std::to_string(getNowTime());
}

void ThreadWriteLayer::startUpload(bool movie) {
    if (_media_ids.size() >= _max_media_count) {
        PopupOk* popup = PopupOk::create();
        popup->setPopup("アップロードできるメディアは最大" + std::to_string(_max_media_count) + "個までです", [] {}, false);
        addChild(popup, threadboard::kPopupZ);
        return;
    }
    // The answer comes on a Java thread and is carried to the main thread for this writer
    // only while it lives; leaving withdraws both callbacks.
    const MainThreadReceiver<ThreadWriteLayer> receiver = _main_thread;
    // Captures a copy of the receiver and not this, so the Java thread never reaches into the
    // writer. The kind of upload is captured as well, because the answer's handler does not read
    // it from the reply.
    auto onSuccess = [receiver, movie](std::string text) {
        receiver.post([text, movie](ThreadWriteLayer* self) { self->onUploadSuccess(text, movie); });
    };
    // A failed upload leaves the attachments as they were and shows no message.
    auto onFailed = [](std::string) {};
    // The last argument names the writer as owner, the same key with which removeCallbacks(this)
    // withdraws the answers.
    if (movie) {
        ImageUploaderNativeBridge::startMovieUploadByLibrary(onSuccess, onFailed, uploadUrl(true), uploadFileName(),
                                                             kUploadMaxSize, kUploadMaxSize, this);
    } else {
        ImageUploaderNativeBridge::startImageUploadByLibrary(onSuccess, onFailed, uploadUrl(false), uploadFileName(),
                                                             kUploadMaxSize, kUploadMaxSize, this);
    }
}

// Reaching this point only means that an answer came back; its content decides. Text that is not
// JSON, an upload_success other than the boolean true, or an empty id adds nothing. A number 1
// does not count as true here.
void ThreadWriteLayer::onUploadSuccess(std::string text, bool movie) {
    if (_close_flg) return;
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    if (!error.empty()) return;
    if (!reply["upload_success"].bool_value()) return;
    const std::string id = reply["upload_image_reference_id"].string_value();
    if (id.empty()) return;
    _media_ids.push_back(id);
    _media_types.push_back(movie ? "movie" : "picture");
    // Keeps the lists in step; the calcScroll below creates the tile.
    _media_sprites.push_back(nullptr);
    calcScroll();
}

// The index comes from the viewer and counts in the order in which the list was handed to it. The
// tile leaves the page first, then all three lists drop the same index so that later entries still
// match. Deleting index 2 of 6 moves the last one to index 4, where it gets its own box and the
// shade disappears.
void ThreadWriteLayer::onDeleteMedia(int index) {
    if (index < 0 || index >= _media_ids.size()) return;
    if (vantor::Sprite* tile = _media_sprites[index]) tile->removeFromParentAndCleanup(true);
    _media_sprites.remove(index);
    _media_ids.remove(index);
    _media_types.remove(index);
    calcScroll();
}

// --- touches and scrolling ---

bool ThreadWriteLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void ThreadWriteLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ThreadWriteLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void ThreadWriteLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    // The end of a drag must not count as a tap on a tile or on the text.
    if (_scroll_flg || _scroll_container == nullptr) return;
    const vantor::Vec2 p = touch->getLocation();
    const vantor::Vec2 container = _scroll_container->convertToWorldSpace(vantor::Vec2::ZERO);
    for (int i = 0; i < _media_sprites.size(); ++i) {
        vantor::Sprite* tile = _media_sprites[i];
        if (tile == nullptr) continue;
        const vantor::Size& s = tile->getContentSize();
        const float w = s.width * tile->getScaleX(), h = s.height * tile->getScaleY();
        // Tiles hang from their top left corner, so the rectangle starts one height below the
        // position. With the container at y 600, a tile at 348 and 170 high covers 778 to 948.
        const vantor::Rect rect(container.x + tile->getPositionX(), container.y + tile->getPositionY() - h, w, h);
        // The first match wins. Tiles past the fifth share its box, so a tap on the shade meets
        // index 4 first and opens the viewer there.
        if (!rect.containsPoint(p)) continue;
        vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
        if (town == nullptr) return;
        std::vector<ImageData> items;
        int start = 0;
        for (int j = 0; j < _media_ids.size(); ++j) {
            items.emplace_back(_media_ids[j], _media_types[j]);
            if (_media_ids[j] == _media_ids[i]) start = j;
        }
        // The viewer is added to the town and can outlast the writer, so its delete function must
        // not hold a plain pointer.
        vantor::WeakRef<ThreadWriteLayer> self(this);
        MediaListLayer* viewer = MediaListLayer::createWithImageDataVector(items, start, [self](int index) {
            if (ThreadWriteLayer* writer = self.get()) writer->onDeleteMedia(index);
        });
        if (viewer != nullptr) town->addChild(viewer, threadboard::kViewerZ);
        return;
    }
    if (_input_label == nullptr) return;
    const float top = kDesignHeight - static_cast<float>(_top_height + _strip_height);
    // Only the area between the send bar and the strip under the header resumes editing, and only
    // when it is not already going on.
    if (p.y > static_cast<float>(_bottom_height) && p.y < top && !_edit_flg) startEditing();
}

void ThreadWriteLayer::scrollViewDidScroll(vantor::ScrollView*) {
    // Each scroll event stamps the time and schedules its own check; a check clears the flag only
    // if no newer stamp is close. With stamps 5.00 and 5.05, a check at 5.12 compares 5.02 and
    // leaves the flag, while one at 5.17 compares 5.07 and clears it.
    _scroll_flg = true;
    _scroll_time = now();
    vantor::WeakRef<ThreadWriteLayer> self(this);
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kScrollSettle), vantor::CallFunc::create([self] {
        ThreadWriteLayer* writer = self.get();
        if (writer != nullptr && writer->now() - 0.1 > writer->_scroll_time) writer->_scroll_flg = false;
    }), nullptr));
}

void ThreadWriteLayer::scrollViewDidZoom(vantor::ScrollView*) {}
