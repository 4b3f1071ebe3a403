/*
 * Runs the dress-up screen around two records of one look: one that taps change, and one as the
 * server last sent it. Entering the scene requests the avatar list, and the reply fills both
 * records and builds the tabs, the thumbnail strip and the preview. A thumbnail or colour tap
 * changes the edited record, moves the check mark and rebuilds the preview. Saving sends the
 * edited numbers twice, first to be confirmed and then to be spent on, and closing the final popup
 * requests the list again, which brings both records back in line with the server.
 */
#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"

#include <cmath>
#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Common/RegistrationScrollLayer.h"
#include "Common/ScrollBarSprite.h"
#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"
#include "Scene/Common/Layer/ChangeAvatar/ItemSprite.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

namespace {

// Analytics nodes: the screen opened, a change saved.
constexpr int kSankeyOpened = 8;
constexpr int kSankeySaved = 11;

// The tab pictures' names and places, in category order.
const char* const kTabNames[ChangeAvatarLayer::CATEGORY_COUNT] = {"hair",       "eye",        "mouth", "head",
                                                                  "upper_body", "lower_body", "set"};
// Indexed by category, like the names above. The three face tabs are 240 apart and the four
// clothes tabs 180 apart, so either group fills the 720 width on its own; setupAvatarButton()
// shows one group at a time.
const float kTabX[ChangeAvatarLayer::CATEGORY_COUNT] = {120, 360, 600, 90, 270, 450, 630};
constexpr float kTabY = 559.f;

constexpr float kThumbScale = 0.65f;
// onScrollStrip() repeats this width as a bare 135 in its arrow limit, so the two have to change
// together.
constexpr float kColumnWidth = 135.f;

// Lookups in a null value give empty texts, 0 and false, so after a parse error the callbacks run
// on with those values.
json11::Json parseJson(const std::string& text) {
    std::string err;
    return json11::Json::parse(text, err);  // a parse error gives a null value
}

void playButtonSound() { vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f); }

} // namespace

ChangeAvatarLayer* ChangeAvatarLayer::create(AvatarChangedCallback onAvatarChanged,
                                             CoinCountChangedCallback onCoinCountChanged) {
    auto* layer = new ChangeAvatarLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(onAvatarChanged), std::move(onCoinCountChanged)));
}

// Pending requests hold callbacks that capture this, so they are withdrawn here as well, which
// covers a screen destroyed without having left a scene.
ChangeAvatarLayer::~ChangeAvatarLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool ChangeAvatarLayer::init(AvatarChangedCallback onAvatarChanged, CoinCountChangedCallback onCoinCountChanged) {
    if (!Layer::init()) return false;
    SankeyDiagramDataPoster::getInstance()->postData(kSankeyOpened);
    QelConsoleUtil::Log("ChangeAvatarLayer::init()");
    _on_avatar_changed = std::move(onAvatarChanged);
    _on_coin_count_changed = std::move(onCoinCountChanged);
    return true;
}

void ChangeAvatarLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    // Runs on every entry, so a screen that is entered again takes the server's look and drops
    // unsaved choices once the reply arrives.
    getAvatarListRequest();
}

void ChangeAvatarLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    // A preview still being composed must not appear on a screen that has gone.
    _preview_guard.cancel();
}

void ChangeAvatarLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

// --- Records ---

AvatarData* ChangeAvatarLayer::getEditedAvatar() const {
    // Null until the first list reply has made the records; the methods below that use the result
    // test for that.
    return dynamic_cast<AvatarData*>(getChildByTag(kEditedAvatarTag));
}
AvatarData* ChangeAvatarLayer::getSavedAvatar() const {
    return dynamic_cast<AvatarData*>(getChildByTag(kSavedAvatarTag));
}
RegistrationScrollLayer* ChangeAvatarLayer::getStrip() const {
    return dynamic_cast<RegistrationScrollLayer*>(getChildByTag(kStripTag));
}

std::string ChangeAvatarLayer::categoryName(int category) {
    switch (category) {
    case HAIR: return "hair";
    case EYE: return "eye";
    case MOUTH: return "mouth";
    case HEAD: return "head";
    case UPPER_BODY: return "upper_body";
    case LOWER_BODY: return "lower_body";
    // Items name a set "set_body" in "parts", while its tab picture is called "set" in kTabNames,
    // so the two sets of names cannot be merged.
    case SET_BODY: return "set_body";
    default: return "";
    }
}

void ChangeAvatarLayer::initAvatarData(const json11::Json& userMaster, bool setBodyFlg) {
    auto fill = [&](int tag) {
        // getChildByTag() returns the first match, so an old record left under the tag would hide
        // the new one.
        removeChildByTag(tag);
        AvatarData* data = AvatarData::create();
        data->setSex(fromString<int>(userMaster["sex"].string_value()));
        data->setAvatarNoHair(fromString<int>(userMaster["avatar_no_hair"].string_value()));
        data->setAvatarNoEye(fromString<int>(userMaster["avatar_no_eye"].string_value()));
        data->setAvatarNoMouth(fromString<int>(userMaster["avatar_no_mouth"].string_value()));
        data->setAvatarNoHead(fromString<int>(userMaster["avatar_no_head"].string_value()));
        data->setAvatarNoUpperBody(fromString<int>(userMaster["avatar_no_upper_body"].string_value()));
        data->setAvatarNoLowerBody(fromString<int>(userMaster["avatar_no_lower_body"].string_value()));
        data->setSetBodyFlg(setBodyFlg);
        data->echoData();
        addChild(data, kAvatarDataZ, tag);
    };
    // Both start with equal values but are separate objects: edits to the first leave the second
    // as the state that returnCheckMark() goes back to.
    fill(kEditedAvatarTag);
    fill(kSavedAvatarTag);
}

// Tells whether a hair item stands for the hair number given. The item's list holds the numbers
// that count as the same style: {"0": 4, "1": 9} matches 4 and 9 but not 5. Entries must be JSON
// numbers, since a text reads as 0.
bool ChangeAvatarLayer::checkSameHairType(const json11::Json& list, int no) {
    const int n = countJsonData(list);
    for (int i = 0; i < n; ++i) {
        if (list[toString(i)].int_value() == no) return true;
    }
    return false;
}

int ChangeAvatarLayer::getWornNumber() {
    AvatarData* edited = getEditedAvatar();
    if (edited == nullptr) return 0;
    const bool set = edited->getSetBodyFlg();
    switch (_avatar_category) {
    case HAIR: {
        // The worn hair number may differ from the number of the item listed for its style, so the
        // result is the "no" of the item whose list contains it. It stays 0 without a match, and
        // the last match wins.
        int worn = 0;
        const int n = countJsonData(_item_list);
        for (int i = 0; i < n; ++i) {
            const json11::Json& entry = _item_list[toString(i)];
            if (entry["parts"].string_value() != "hair") continue;
            if (checkSameHairType(entry["same_hair_type_no_list"], edited->getAvatarNoHair())) {
                worn = fromString<int>(entry["no"].string_value());
            }
        }
        return worn;
    }
    case EYE: return edited->getAvatarNoEye();
    case MOUTH: return edited->getAvatarNoMouth();
    case HEAD: return set ? 0 : edited->getAvatarNoHead();
    // A set occupies the upper and lower slots, so their own tabs report 0 while it is worn. The
    // set tab reads the lower slot, which then holds the same number as the upper one.
    case UPPER_BODY: return set ? 0 : edited->getAvatarNoUpperBody();
    case LOWER_BODY: return set ? 0 : edited->getAvatarNoLowerBody();
    case SET_BODY: return set ? edited->getAvatarNoLowerBody() : 0;
    default: return 0;
    }
}

void ChangeAvatarLayer::setColorPaletteCallback(const json11::Json& colorMap) {
    auto* palette = dynamic_cast<ColorPaletteSprite*>(getChildByTag(kPaletteTag));
    if (palette == nullptr) return;
    // The palette is this screen's child, so it never outlives the screen.
    palette->setOnTouchColor([this, colorMap](int color) {
        if (_avatar_category != HAIR) return;
        // The map turns a colour into the hair number of the current style in that colour. With
        // {"2": 14}, colour 2 acts like a tap on thumbnail 14 and passes the same tap gate; a
        // colour missing from the map reads as 0 and is ignored.
        const int hair = colorMap[toString(color)].int_value();
        if (hair != 0) onTouchAvatarThumb(hair);
    });
}

void ChangeAvatarLayer::changeAvatarThumbCheck(int no) {
    AvatarData* edited = getEditedAvatar();
    if (edited == nullptr) return;
    const int c = _avatar_category;
    // Both slots hold the set's number while a set is worn, so choosing a single piece first
    // clears the pair; otherwise the untouched slot would keep the set's number as if it were a
    // piece of its own. With set 40 worn, choosing upper body 12 leaves upper 12 and lower
    // _clear_value. This has to precede the switch, which writes the new number.
    if (edited->getSetBodyFlg() && (c == UPPER_BODY || c == LOWER_BODY)) {
        edited->setAvatarNoUpperBody(_clear_value);
        edited->setAvatarNoLowerBody(_clear_value);
    }
    switch (c) {
    case HAIR: edited->setAvatarNoHair(no); break;
    case EYE: edited->setAvatarNoEye(no); break;
    case MOUTH: edited->setAvatarNoMouth(no); break;
    case HEAD: edited->setAvatarNoHead(no); break;
    case UPPER_BODY: edited->setAvatarNoUpperBody(no); break;
    case LOWER_BODY: edited->setAvatarNoLowerBody(no); break;
    case SET_BODY:
        edited->setAvatarNoLowerBody(no);
        edited->setAvatarNoUpperBody(no);
        break;
    default: break;
    }
    // The flag changes after the clearing step above has read it; switched off earlier, that step
    // would be skipped.
    if (c == UPPER_BODY || c == LOWER_BODY) edited->setSetBodyFlg(false);
    if (c == SET_BODY) edited->setSetBodyFlg(true);

    RegistrationScrollLayer* strip = getStrip();
    if (c != HAIR) {
        if (strip != nullptr) strip->updateCheckImage(kCheckImage, no);
    } else {
        // The number may be a colour variant without a thumbnail of its own, so the check goes to
        // the item whose style contains it, and the palette gets that style's colour map. If item
        // 4 lists 4 and 9, choosing 9 puts the check on 4.
        const int n = countJsonData(_item_list);
        for (int i = 0; i < n; ++i) {
            const json11::Json& entry = _item_list[toString(i)];
            if (entry["parts"].string_value() != "hair") continue;
            if (!checkSameHairType(entry["same_hair_type_no_list"], no)) continue;
            if (strip != nullptr) strip->updateCheckImage(kCheckImage, fromString<int>(entry["no"].string_value()));
            setColorPaletteCallback(entry["no_by_hair_color_no_list"]);
        }
    }
    // The preview is composed from the edited record, so it is rebuilt after the changes above.
    // The old model goes at once, while the new one may follow later if its parts still have to be
    // prepared.
    removeModel();
    addModel();
}

void ChangeAvatarLayer::returnCheckMark() {
    AvatarData* saved = getSavedAvatar();
    if (saved == nullptr) return;
    // Works on the open tab. Eye and mouth take the saved number through changeAvatarThumbCheck(),
    // the path a tap uses, so the record, the check mark and the preview change together. The
    // clothes categories take the default branch and keep the edited choice.
    switch (_avatar_category) {
    case HAIR: {
        // A copy: the walk must not depend on the list staying as it is while each choice runs.
        const json11::Json list = _item_list;
        const int n = countJsonData(list);
        for (int i = 0; i < n; ++i) {
            const json11::Json& entry = list[toString(i)];
            if (entry["parts"].string_value() != "hair") continue;
            if (checkSameHairType(entry["same_hair_type_no_list"], saved->getAvatarNoHair())) {
                changeAvatarThumbCheck(fromString<int>(entry["no"].string_value()));
            }
        }
        break;
    }
    case EYE: changeAvatarThumbCheck(saved->getAvatarNoEye()); break;
    case MOUTH: changeAvatarThumbCheck(saved->getAvatarNoMouth()); break;
    default: break;
    }
}

// --- Requests ---

void ChangeAvatarLayer::getAvatarListRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + "user/get_user_avatar_list.php?a=a";
    const std::string body = "&resource_version=" + SaveData::loadString("resource_version") +
                             "&user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getAvatarListCallback(text); }, true);
}

void ChangeAvatarLayer::getAvatarListCallback(const std::string& body) {
    const json11::Json reply = parseJson(body);
    // The records come first, because setup() reads the edited one for the worn number, the
    // picture folder and the preview.
    initAvatarData(reply["user_master"], reply["set_body_flg"].bool_value());
    _consume_coin_change_face = reply["consume_coin_change_face"].int_value();
    _item_list = reply["avatar_item_list"];
    setup(_item_list);
    createCoinLayer();
    // Replies come in again after a save, so the old badge is removed before a new one is added;
    // without this they would pile up.
    removeChildByTag(kTicketBadgeTag);
    if (ItemSprite* badge = ItemSprite::create(reply["item_id_avatar_change_ticket"].int_value())) {
        badge->setPosition(180.f, 1080.f);
        addChild(badge, kTicketBadgeZ, kTicketBadgeTag);
    }
}

std::string ChangeAvatarLayer::saveBody() const {
    AvatarData* edited = getEditedAvatar();
    // Takes the getter as a member pointer and calls it on the edited record; without a record 0
    // is sent for that part. The confirming and the spending request both use this body, so they
    // carry the same fields.
    auto number = [edited](int (AvatarData::*get)() const) { return toString(edited ? (edited->*get)() : 0); };
    return credentialBody(SaveData::loadString("user_master_id"), SaveData::loadString("password")) +
           "&avatar_no_hair=" + number(&AvatarData::getAvatarNoHair) +
           "&avatar_no_eye=" + number(&AvatarData::getAvatarNoEye) +
           "&avatar_no_mouth=" + number(&AvatarData::getAvatarNoMouth) +
           "&avatar_no_head=" + number(&AvatarData::getAvatarNoHead) +
           "&avatar_no_upper_body=" + number(&AvatarData::getAvatarNoUpperBody) +
           "&avatar_no_lower_body=" + number(&AvatarData::getAvatarNoLowerBody);
}

void ChangeAvatarLayer::confirmChangeAvatarRequest() {
    // Blocks touches until the reply arrives. Without it the look could change after its numbers
    // were sent, or a second tap on the save button could send another request.
    createModalLayer();
    const std::string url = HostManager::getInstance()->getHostName() + "user/confirm_change_avatar_data.php";
    HttpConnectNew::sendHttpRequest(
        this, url, saveBody(), [this](const std::string& text) { confirmChangeAvatarCallback(text); }, true);
}

void ChangeAvatarLayer::confirmChangeAvatarCallback(const std::string& body) {
    removeModalLayer();
    const json11::Json reply = parseJson(body);
    const std::string error = reply["error_message"].string_value();
    // An error text ends the save here, so the spending request is not offered; closing the popup
    // returns to the saved choice where returnCheckMark() handles the tab.
    if (!error.empty()) {
        showOkPopup(error, [this] { returnCheckMark(); });
        return;
    }
    PopupNoYes* popup = PopupNoYes::create();
    // The first callback undoes the choice and the second goes on to the spending request, so
    // swapping them would spend on a refusal.
    popup->setPopup(
        reply["message"].string_value(), [this] { returnCheckMark(); }, [this] { updateChangeAvatarRequest(); });
    addChild(popup, kNoYesPopupZ, kNoYesPopupTag);
}

void ChangeAvatarLayer::updateChangeAvatarRequest() {
    createModalLayer();
    const std::string url = HostManager::getInstance()->getHostName() + "user/change_avatar_data.php";
    // One spending per confirmed tap: the token made here rides on every resend of it.
    HttpConnectNew::sendSpendingHttpRequest(this, url, saveBody(),
                                            [this](const std::string& text) { updateChangeAvatarCallback(text); });
}

void ChangeAvatarLayer::updateChangeAvatarCallback(const std::string& body) {
    removeModalLayer();
    const json11::Json reply = parseJson(body);
    std::string text = reply["error_message"].string_value();
    // An empty error text means success, and the variable then takes the success message, so one
    // popup below serves both outcomes. The owner is told of a new look and coin count on success
    // alone.
    if (text.empty()) {
        SankeyDiagramDataPoster::getInstance()->postData(kSankeySaved);
        text = reply["message"].string_value();
        // The owner's handlers may reach back into the screen's parents.
        vantor::RefPtr<ChangeAvatarLayer> self(this);
        if (_on_avatar_changed) _on_avatar_changed(reply["user_name"].string_value());
        if (_on_coin_count_changed) _on_coin_count_changed();
    }
    // The list is requested after success and error alike: a saved look becomes the new saved
    // record, and a refused one is dropped from the edited record.
    showOkPopup(text, [this] { getAvatarListRequest(); });
}

void ChangeAvatarLayer::showOkPopup(const std::string& text, const std::function<void()>& onOk) {
    PopupOk* popup = PopupOk::create();
    popup->setPopup(text, onOk, false);
    addChild(popup, kOkPopupZ, kOkPopupTag);
}

// --- Screen ---

vantor::Sprite* ChangeAvatarLayer::replaceSprite(const char* picture, int z, int tag, const vantor::Vec2& anchor,
                                                 const vantor::Vec2& position) {
    // The old sprite goes even if the new picture then fails to load. In that case the tag stays
    // empty and the caller gets null.
    removeChildByTag(tag);
    vantor::Sprite* sprite = vantor::Sprite::create(picture);
    if (sprite == nullptr) return nullptr;
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    addChild(sprite, z, tag);
    return sprite;
}

void ChangeAvatarLayer::setup(const json11::Json& itemList) {
    setupHeader();
    // getAvatarListCallback() passes _item_list itself, which makes this a self-assignment that
    // leaves the list as it is.
    _item_list = itemList;
    const vantor::Vec2 centre(0.5f, 0.5f);
    replaceSprite("init/ChangeAvatar/bk.png", kBackZ, kBackTag, vantor::Vec2(0.5f, 0.f), vantor::Vec2(360, 0));
    // Anchored at its top edge, so the panel hangs down from y 520 whatever the height of its
    // picture.
    replaceSprite("init/Common/back_white.png", kPanelZ, kPanelTag, vantor::Vec2(0.5f, 1.f), vantor::Vec2(360, 520));
    replaceSprite("init/Tutorial/bk_pale_brown1.png", kStripBackZ, kStripBackTag, centre, vantor::Vec2(360, 375));
    // Cancel and save are plain sprites without handlers of their own; the touch methods test the
    // finger's position against the references kept for them.
    _cancel_button.reset(replaceSprite("init/Common/bt_cancel.png", kButtonZ, kCancelTag, centre, vantor::Vec2(220, 170)));
    updateSaveButton();
    setupTabButtons();
    setupAvatarButton();
    removeModel();
    addModel();
}

void ChangeAvatarLayer::setupHeader() {
    removeChildByTag(kHeaderTag);
    HeaderData* data = HeaderData::create();
    data->setTitle("着替え");
    // Leaving by the header's return button sends nothing, so unsaved edits end with the screen.
    data->setOnTouchReturnButton([this] { removeFromParent(); });
    addChild(HeaderLayer::create(data, HeaderLayer::WOOD), kHeaderZ, kHeaderTag);
}

void ChangeAvatarLayer::updateSaveButton() {
    _save_button.reset(replaceSprite("init/Common/bt_save.png", kButtonZ, kSaveTag, vantor::Vec2(0.5f, 0.5f),
                                     vantor::Vec2(500, 170)));
}

void ChangeAvatarLayer::setupTabButtons() {
    const bool face = isFaceCategory(_avatar_category);
    struct Tab {
        int tag, z;
        const char* selected;
        const char* unselected;
        bool isSelected;
        float y;
        bool faceTab;
    };
    const Tab tabs[] = {
        {kFaceTabTag, kFaceTabZ, "init/ChangeAvatar/bt_face.png", "init/ChangeAvatar/bt_face2.png", face, 877.f, true},
        {kClothesTabTag, kClothesTabZ, "init/ChangeAvatar/bt_clothe.png", "init/ChangeAvatar/bt_clothe2.png", !face,
         747.f, false},
    };
    for (const Tab& tab : tabs) {
        removeChildByTag(tab.tag);
        vantor::Button* button = vantor::Button::create(tab.isSelected ? tab.selected : tab.unselected);
        // Zoom 0 keeps the tab from growing while pressed. With the right-edge anchor at x 720 it
        // stays flush with the side, even if its two pictures differ in width.
        button->setZoomScale(0);
        button->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
        button->setPosition(720.f, tab.y);
        // Copied into a local because tab refers into the array above, which is gone by the time
        // the button is touched.
        const bool faceTab = tab.faceTab;
        button->addTouchEventListener([this, faceTab](vantor::Ref*, vantor::Widget::TouchEventType type) {
            // The switch happens as the finger goes down; the later events of the same touch are
            // ignored, so one tap switches once.
            if (type == vantor::Widget::TouchEventType::BEGAN) onTouchTabButton(faceTab);
        });
        addChild(button, tab.z, tab.tag);
    }
}

void ChangeAvatarLayer::onTouchTabButton(bool face) {
    auto* touched = dynamic_cast<vantor::Button*>(getChildByTag(face ? kFaceTabTag : kClothesTabTag));
    auto* other = dynamic_cast<vantor::Button*>(getChildByTag(face ? kClothesTabTag : kFaceTabTag));
    const char* selected = face ? "init/ChangeAvatar/bt_face.png" : "init/ChangeAvatar/bt_clothe.png";
    const char* unselected = face ? "init/ChangeAvatar/bt_clothe2.png" : "init/ChangeAvatar/bt_face2.png";
    // The buttons stay in place and just change pictures, which matters because this runs inside
    // the touched button's own event. The normal and pressed pictures are both set, so holding the
    // finger down does not bring back the other look.
    if (touched != nullptr) {
        touched->loadTextureNormal(selected);
        touched->loadTexturePressed(selected);
    }
    if (other != nullptr) {
        other->loadTextureNormal(unselected);
        other->loadTexturePressed(unselected);
    }
    playButtonSound();
    // Each group opens at its first category, so a tap on the group already open also goes back to
    // hair or head.
    _avatar_category = face ? HAIR : HEAD;
    updateSaveButton();
    setupAvatarButton();
}

std::string ChangeAvatarLayer::getAvatarFileName(const std::string& category, const std::string& sexFolder,
                                                 const std::string& number) {
    // Face parts have one picture per number, while clothes have a folder per number with a
    // picture per category. Eye 7 for a woman gives "download/Avatar/thumbnail/eye/woman/7.png",
    // and upper body 40 for a man gives "download/Avatar/thumbnail/clothes/man/40/upper_body.png".
    if (category == "hair" || category == "eye" || category == "mouth") {
        return "download/Avatar/thumbnail/" + category + "/" + sexFolder + "/" + number + ".png";
    }
    return "download/Avatar/thumbnail/clothes/" + sexFolder + "/" + number + "/" + category + ".png";
}

void ChangeAvatarLayer::setupAvatarButton() {
    // The category tabs share one tag, and removal by tag would take a single one of them, so they
    // are removed through their references. Emptied references also tell onTouchBegan() which
    // categories have no tab at the moment.
    for (auto& tab : _category_tabs) {
        if (vantor::Sprite* sprite = tab.get()) sprite->removeFromParent();
        tab.reset();
    }
    removeChildByTag(kPaletteTag);
    if (_avatar_category == HAIR) {
        // The palette must be in place before the item loop below, which looks it up by tag to
        // give it the worn style's colours.
        if (ColorPaletteSprite* palette = ColorPaletteSprite::create()) {
            palette->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
            palette->setPosition(360.f, 595.f);
            addChild(palette, kPaletteZ, kPaletteTag);
        }
    }
    const bool face = isFaceCategory(_avatar_category);
    for (int c = face ? HAIR : HEAD; c <= (face ? MOUTH : SET_BODY); ++c) {
        // The open category uses the plain name and the others a trailing "2": with the upper body
        // open, its tab is "bt_tab_ava_upper_body.png" and the head's is "bt_tab_ava_head2.png".
        const std::string picture =
            std::string("init/Tutorial/bt_tab_ava_") + kTabNames[c] + (c == _avatar_category ? "" : "2") + ".png";
        vantor::Sprite* tab = vantor::Sprite::create(picture);
        if (tab == nullptr) continue;
        tab->setPosition(kTabX[c], kTabY);
        addChild(tab, kButtonZ, kCategoryTabTag);
        _category_tabs[c].reset(tab);
    }

    const std::string name = categoryName(_avatar_category);
    int worn = getWornNumber();

    removeChildByTag(kStripTag);
    // Both lists are emptied together, since a thumbnail and its position share an index in the
    // strip made below.
    _thumbnails.clear();
    _thumbnail_positions.clear();

    AvatarData* edited = getEditedAvatar();
    const std::string sexFolder = (edited != nullptr && edited->isWoman()) ? "woman" : "man";
    const int n = countJsonData(_item_list);
    for (int i = 0; i < n; ++i) {
        const json11::Json& entry = _item_list[toString(i)];
        if (entry["parts"].string_value() != name) continue;
        const std::string noText = entry["no"].string_value();
        const int no = fromString<int>(noText);
        if (_avatar_category == HAIR && edited != nullptr &&
            checkSameHairType(entry["same_hair_type_no_list"], edited->getAvatarNoHair())) {
            // The worn style supplies the number to check and the palette's colour map. This comes
            // before the picture is loaded, so the palette gets its colours even if that item's
            // thumbnail is missing.
            worn = no;
            setColorPaletteCallback(entry["no_by_hair_color_no_list"]);
        }
        vantor::Sprite* thumb = vantor::Sprite::create(getAvatarFileName(name, sexFolder, toString(no)));
        if (thumb == nullptr) {
            // An item without its downloaded picture cannot be shown, so it is left out.
            QelConsoleUtil::Log("ChangeAvatarLayer: no thumbnail for %s %d", name.c_str(), no);
            continue;
        }
        thumb->setScale(kThumbScale);
        const std::string count = entry["count"].string_value();
        // A count other than "1" is shown as it stands: "3" gives "×3", while "1" or a missing
        // count leaves the thumbnail bare.
        if (count != "1" && !count.empty()) {
            // The label becomes a child of the thumbnail and shares its 0.65 scale: size 35
            // appears as 22.75, and the 29 units from the right edge are measured on the unscaled
            // picture.
            vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument("×" + count, "Helvetica", 35);
            label->setHorizontalAlignment(vantor::TextHAlignment::Right);
            label->setAnchorPoint(vantor::Vec2(1.f, 0.f));
            label->setPosition(thumb->getContentSize().width - 29.f, 10.f);
            label->setTextColor(vantor::Color4B(0, 0, 0, 255));
            label->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
            thumb->addChild(label);
        }
        // The strip's tap callback hands a tag to onTouchAvatarThumb(), which takes it as the item
        // number.
        thumb->setTag(no);
        // Counts the thumbnails made so far, not the list entries, so an item that was left out
        // leaves no gap in the grid.
        const int index = static_cast<int>(_thumbnails.size());
        _thumbnails.push_back(thumb);
        _thumbnail_positions.push_back(
            Utility::calcGridPositionVertical(vantor::Vec2(5, 210), vantor::Vec2(kColumnWidth, -135), 2, index));
    }

    removeChildByTag(kScrollBarTag);
    if (ScrollBarSprite* bar = ScrollBarSprite::createSimpleHorizontalBar(690)) {
        bar->setPosition(360.f, 238.f);
        addChild(bar, kScrollBarZ, kScrollBarTag);
    }

    // Two thumbnails share a column, rounded up: 7 need (7 + 1) / 2 = 4 columns and 9 need 5. Four
    // columns make the container 135 * 4 + 5 = 545 wide, where the 5 is the grid's left margin.
    const int columns = (static_cast<int>(_thumbnails.size()) + 1) / 2;
    const vantor::Size container(kColumnWidth * columns + 5, 1280);
    const vantor::Size view(720, 1280);
    RegistrationScrollLayer* strip = RegistrationScrollLayer::create(
        vantor::Vec2(0, 175), view, container, vantor::ScrollView::Direction::HORIZONTAL, vantor::Vec2(0, 0),
        _thumbnails, _thumbnail_positions, [this](int tag) { onTouchAvatarThumb(tag); },
        [this, columns](vantor::Vec2 offset) { onScrollStrip(offset, columns); }, 0);
    addChild(strip, kStripZ, kStripTag);
    // The check mark went away with the old strip, so the new one has to be given it again.
    strip->updateCheckImage(kCheckImage, worn);
}

void ChangeAvatarLayer::onScrollStrip(const vantor::Vec2& offset, int columns) {
    // The offset is 0 at the left end and negative further on. Eight columns make a container 1085
    // wide, so the offset goes down to 720 - 1085 = -365, and w is 725 - 1080 = -355. The left
    // arrow then shows below -10 and the right one above -345, so either hides near its own end.
    // With five columns the right limit is 60, and an offset of 0 shows neither.
    const int w = 725 - 135 * columns;
    updateArrowImage(offset.x < -10.f, offset.x > w + 10.f);
    if (auto* bar = dynamic_cast<ScrollBarSprite*>(getChildByTag(kScrollBarTag))) {
        bar->updateBarScaleAndPosition(vantor::Size(kColumnWidth * columns + 5, 1280), vantor::Size(720, 1280),
                                       offset);
    }
}

void ChangeAvatarLayer::updateArrowImage(bool left, bool right) {
    struct Arrow {
        bool shown;
        int tag;
        const char* picture;
        float x;
    };
    const Arrow arrows[] = {{left, kLeftArrowTag, "init/Tutorial/arrow_left.png", 30.f},
                            {right, kRightArrowTag, "init/Tutorial/arrow_right.png", 690.f}};
    for (const Arrow& arrow : arrows) {
        // Runs for each reported offset, so an arrow is created when it first becomes due and then
        // left alone until it has to go, instead of being rebuilt during the scroll.
        if (!arrow.shown) {
            removeChildByTag(arrow.tag);
        } else if (getChildByTag(arrow.tag) == nullptr) {
            if (vantor::Sprite* sprite = vantor::Sprite::create(arrow.picture)) {
                sprite->setPosition(arrow.x, 375.f);
                addChild(sprite, kArrowZ, arrow.tag);
            }
        }
    }
}

void ChangeAvatarLayer::onTouchAvatarThumb(int no) {
    if (no == -1 || !_thumb_tap_enabled) return;
    // Further taps are ignored until the timer reopens the gate, which limits how often the
    // preview is rebuilt. Colour taps pass through here too, while returnCheckMark() calls
    // changeAvatarThumbCheck() directly and is not held back.
    _thumb_tap_enabled = false;
    // The random number gives the timers of different taps different keys, so one does not take
    // the place of another.
    scheduleOnce([this](float) { _thumb_tap_enabled = true; }, kTapGateSeconds,
                 "change_avatar" + toString(nextRandomNumber()));
    changeAvatarThumbCheck(no);
}

// --- Touches ---

bool ChangeAvatarLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 location = touch->getLocation();
    // Save acts as the finger goes down and returns before the tabs are tested.
    if (Utility::containsPoint(_save_button.get(), location)) {
        confirmChangeAvatarRequest();
        return true;
    }
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        vantor::Sprite* tab = _category_tabs[c].get();
        if (tab == nullptr || !Utility::containsPoint(tab, location)) continue;
        playButtonSound();
        _avatar_category = c;
        // This replaces the tab sprites and references that the loop is walking, so the loop has
        // to end right after it.
        setupAvatarButton();
        break;
    }
    // Claiming the touch even when it hits nothing is what lets onTouchEnded() run and test the
    // cancel button.
    return true;
}

void ChangeAvatarLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}

void ChangeAvatarLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    // Cancel acts on where the finger is lifted, not on where it went down. Removal can destroy
    // this layer, so nothing may use it afterwards.
    if (Utility::containsPoint(_cancel_button.get(), touch->getLocation())) removeFromParent();
}

void ChangeAvatarLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// --- Preview ---

void ChangeAvatarLayer::addModel() {
    AvatarData* edited = getEditedAvatar();
    if (edited == nullptr) return;
    // Each rebuild outdates the ones before it: only the newest may show its model, and
    // none once the screen has left the scene (the guard checks both).
    Mesh2DAppModel::ReadyCallback onReady = _preview_guard.wrap([this] { addModelCallback(); });
    // A true result means the parts are ready and the model is shown within this call; otherwise
    // that is left to onReady. The part numbers are taken now, so later edits need a rebuild of
    // their own.
    if (Mesh2DAppModel::prepare(0, edited->getSex(), edited->getPartList(), onReady)) addModelCallback();
}

void ChangeAvatarLayer::addModelCallback() {
    // One preview at a time, whatever order the compositions finish in.
    removeModel();
    Mesh2DAppModel* model = Mesh2DAppModel::create();
    addChild(model, kModelZ);
    model->setup(0, "", "forward1", _model_scale, "ChangeAvatarLayer");
    model->setMotion("pause");
    model->setNowPoint(convertFromLayerToMesh2D(_model_position));
    model->setMatrix(_model_scale);
    // The model is added without a tag, so this reference is how removeModel() finds it again.
    _preview_model.reset(model);
}

void ChangeAvatarLayer::removeModel() {
    if (vantor::Node* model = _preview_model.get()) model->removeFromParent();
    _preview_model.reset();
}

vantor::Vec2 ChangeAvatarLayer::convertFromLayerToMesh2D(const vantor::Vec2& point) const {
    // Maps the 720 x 1280 layer to model coordinates: x from 0 to 720 becomes -2 to 0, so 360
    // gives -1. The middle height 640 gives y 1 at any scale, while 1280 at scale 2 gives 1 / 2 +
    // 1 = 1.5. _model_scale must not be 0, as y is divided by it.
    return vantor::Vec2(2.f * point.x / 720.f - 2.f, (2.f * point.y / 1280.f - 1.f) / _model_scale + 1.f);
}

// --- Modal layer, coins ---

void ChangeAvatarLayer::createModalLayer() {
    // Removing an earlier one first keeps a single modal layer under the tag, so the one removal
    // after a reply is enough to let touches through again.
    removeChildByTag(kModalTag);
    vantor::Layer* modal = vantor::Layer::create();
    popup_parts::swallowAllTouches(modal);
    addChild(modal, kModalZ, kModalTag);
}

void ChangeAvatarLayer::removeModalLayer() { removeChildByTag(kModalTag); }

void ChangeAvatarLayer::createCoinLayer() {
    // Runs after each list reply, so the widget from the reply before is removed to keep one under
    // the tag that onFinishPurchase() looks up.
    removeChildByTag(kCoinTag);
    CoinLayer* coin = CoinLayer::create(
        CoinLayer::TYPE_FRAME_BUTTON,
        [this] {
            if (PurchaseLayer* store = PurchaseLayer::create([this](bool bought) { onFinishPurchase(bought); })) {
                addChild(store, kPurchaseZ, kPurchaseTag);
            }
        },
        vantor::Vec2(540.f, 1080.f));
    if (coin != nullptr) addChild(coin, kCoinZ, kCoinTag);
}

void ChangeAvatarLayer::onFinishPurchase(bool bought) {
    // Without a purchase the balance has not changed through this screen, so neither the owner nor
    // the widget is told.
    if (!bought) return;
    // The owner's callback and this screen's own coin widget are separate, so a purchase has to be
    // passed on to both.
    if (_on_coin_count_changed) _on_coin_count_changed();
    if (auto* coin = dynamic_cast<CoinLayer*>(getChildByTag(kCoinTag))) coin->updateCoinDisplayRequest();
}
