/*
 * Lets the user pick avatar parts from a tabbed, scrolling strip and keeps the scene's record and
 * preview in step with the picks. The part list has to be handed over first; building the tabs
 * then filters it by the current tab and creates the palette, strip and scroll bar afresh.
 * Thumbnail taps and palette colours run through the same timed gate into one method that writes
 * the record, moves the check mark and rebuilds the preview. Scrolling feeds back into the arrows
 * and the bar.
 */
#include "Scene/SignUp/Layer/RegistrationSelectAvatarLayer.h"

#include <cmath>

#include "Common/RegistrationScrollLayer.h"
#include "Common/ScrollBarSprite.h"
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"
#include "Scene/SignUp/Layer/RegistrationStepParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "input/Touch.h"

using namespace registration;

namespace {
// These tables are indexed by the Tab values, so their order must follow the enum. The words serve
// both as the "parts" value in the list and as the thumbnail folder.
const char* const kCategory[3] = {"hair", "eye", "mouth"};
const char* const kTabOn[3] = {"init/Tutorial/bt_tab_ava_hair.png", "init/Tutorial/bt_tab_ava_eye.png",
                               "init/Tutorial/bt_tab_ava_mouth.png"};
const char* const kTabOff[3] = {"init/Tutorial/bt_tab_ava_hair2.png", "init/Tutorial/bt_tab_ava_eye2.png",
                                "init/Tutorial/bt_tab_ava_mouth2.png"};
const float kTabX[3] = {120, 360, 600};
constexpr float kCell = 135.f;
}

void RegistrationSelectAvatarLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
}

void RegistrationSelectAvatarLayer::setup(const json11::Json& list) {
    avatarList = list;
    addStepBack(this, 2);
    addTitleBar(this, 1005, 80, "お好みのアバターを作ってみましょう");
    addPicture(this, "init/Tutorial/bk_pale_brown1.png", vantor::Vec2(360, 375), 1);
    backButton = addPicture(this, "init/Tutorial/bt_back.png", vantor::Vec2(220, 120), 2, kBackTag);
    nextButton = addPicture(this, "init/Tutorial/bt_next.png", vantor::Vec2(500, 120), 2, kNextTag);
}

RegistrationScrollLayer* RegistrationSelectAvatarLayer::getStrip() const {
    // The strip is replaced at each tab build, so it is looked up by tag instead of being kept in
    // a pointer that would go stale.
    return dynamic_cast<RegistrationScrollLayer*>(getChildByTag(kStripTag));
}

int RegistrationSelectAvatarLayer::currentNumber() const {
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return 0;
    switch (tab) {
    case TAB_EYE: return scene->getAvatarNoEye();
    case TAB_MOUTH: return scene->getAvatarNoMouth();
    default: return scene->getAvatarNoHair();
    }
}

void RegistrationSelectAvatarLayer::setCurrentNumber(int number) {
    RegistrationScene* scene = sceneOf(this);
    if (scene == nullptr) return;
    switch (tab) {
    case TAB_EYE: scene->setAvatarNoEye(number); break;
    case TAB_MOUTH: scene->setAvatarNoMouth(number); break;
    default: scene->setAvatarNoHair(number); break;
    }
}

void RegistrationSelectAvatarLayer::setupAvatarButton() {
    if (!isCurrent(this, "avatar_layer")) return;
    RegistrationScene* scene = sceneOf(this);

    for (vantor::Sprite*& button : tabButtons) {
        // The three tabs share one tag, so they are removed through their pointers; a removal by
        // tag could not tell them apart.
        if (button != nullptr) button->removeFromParent();
        button = nullptr;
    }
    removeChildByTag(kPaletteTag);
    // The palette must be in place before the list is walked, because setColorPaletteCallback
    // finds it by tag during that walk.
    if (tab == TAB_HAIR) {
        if (ColorPaletteSprite* palette = ColorPaletteSprite::create()) {
            palette->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
            palette->setPosition(vantor::Vec2(360, 595));
            addChild(palette, 4, kPaletteTag);
        }
    }
    for (int i = 0; i < 3; ++i)
        tabButtons[i] = addPicture(this, i == tab ? kTabOn[i] : kTabOff[i], vantor::Vec2(kTabX[i], 559), 2, kTabTag);

    const std::string category = kCategory[tab];
    const int current = currentNumber();
    removeChildByTag(kStripTag);
    thumbnails.clear();
    positions.clear();
    const std::string sexWord = scene->getSex() == 2 ? "woman" : "man";

    int marked = 0;
    const int count = countJsonData(avatarList);
    for (int i = 0; i < count; ++i) {
        // The list is an object with the keys "0", "1", "2" and so on, not a JSON array, hence the
        // index as text.
        const json11::Json& item = avatarList[toString(i)];
        if (item["parts"].string_value() != category) continue;
        const int number = fromString<int>(item["no"].string_value());
        if (number == current) marked = number;
        // The record may hold a colour variant that has no thumbnail of its own. If the current
        // hair is 12 and item 10 lists 10, 11 and 12 as its type, the mark goes to 10, and the
        // palette gets that item's colour map.
        if (tab == TAB_HAIR && checkSameHairType(item["same_hair_type_no_list"], current)) {
            marked = number;
            setColorPaletteCallback(item["no_by_hair_color_no_list"]);
        }
        vantor::Sprite* thumb = vantor::Sprite::create("download/Avatar/thumbnail/" + category + "/" + sexWord + "/" +
                                                       toString(number) + ".png");
        if (thumb == nullptr) continue;
        thumb->setScale(0.65f);
        // The tag carries the part number; it is what the strip's tap callback hands to
        // onTouchAvatarThumb.
        thumb->setTag(number);
        // Counting the thumbnails built, not the list index, keeps skipped items from leaving
        // holes in the grid.
        const int k = static_cast<int>(thumbnails.size());
        thumbnails.insert(thumb);
        positions.insert(Utility::calcGridPositionVertical(vantor::Vec2(5, 210), vantor::Vec2(kCell, -kCell), 2, k));
    }

    removeChildByTag(kScrollBarTag);
    if (ScrollBarSprite* bar = ScrollBarSprite::createSimpleHorizontalBar(690)) {
        bar->setPosition(vantor::Vec2(360, 238));
        addChild(bar, 5, kScrollBarTag);
    }

    // The column count comes from the thumbnails, so it is valid only after the loop. Eleven
    // thumbnails in two rows make 6 columns and a content width of 6 * 135 + 5 = 815.
    const int columns = getColumns();
    RegistrationScrollLayer* strip = RegistrationScrollLayer::create(
        vantor::Vec2(0, 175), vantor::Size(720, 1280), vantor::Size(kCell * columns + 5, 1280),
        vantor::ScrollView::Direction::HORIZONTAL, vantor::Vec2(0, 0), thumbnails, positions,
        [this](int tag) { onTouchAvatarThumb(tag); }, [this](vantor::Vec2 offset) { onScroll(offset); }, 0);
    if (strip == nullptr) return;
    addChild(strip, 1, kStripTag);
    // The mark stays 0 if no item matched the record's number.
    strip->updateCheckImage(kCheckImage, marked);
}

void RegistrationSelectAvatarLayer::onScroll(const vantor::Vec2& offset) {
    const int columns = getColumns();
    const int limit = static_cast<int>(720.f - kCell * columns + 5.f);
    // The offset turns negative as the strip moves left, so the left arrow appears once it has
    // moved by more than 10.
    updateArrowImage(offset.x < -10.f, offset.x > limit + 10.f);
    if (auto* bar = dynamic_cast<ScrollBarSprite*>(getChildByTag(kScrollBarTag)))
        bar->updateBarScaleAndPosition(vantor::Size(kCell * columns + 5, 1280), vantor::Size(720, 1280), offset);
}

void RegistrationSelectAvatarLayer::updateArrowImage(bool left, bool right) {
    // This runs on each scroll event, so an arrow is added only when absent; otherwise copies
    // would pile up under the same tag.
    if (!left)
        removeChildByTag(kLeftArrowTag);
    else if (getChildByTag(kLeftArrowTag) == nullptr)
        addPicture(this, "init/Tutorial/arrow_left.png", vantor::Vec2(30, 375), 3, kLeftArrowTag);
    if (!right)
        removeChildByTag(kRightArrowTag);
    else if (getChildByTag(kRightArrowTag) == nullptr)
        addPicture(this, "init/Tutorial/arrow_right.png", vantor::Vec2(690, 375), 3, kRightArrowTag);
}

bool RegistrationSelectAvatarLayer::checkSameHairType(const json11::Json& list, int number) {
    const int count = countJsonData(list);
    for (int i = 0; i < count; ++i) {
        const json11::Json& value = list[toString(i)];
        // Entries that are not JSON numbers are passed over. An empty list gives false, so an item
        // without hair variants never matches.
        if (value.is_number() && value.int_value() == number) return true;
    }
    return false;
}

void RegistrationSelectAvatarLayer::setColorPaletteCallback(const json11::Json& colourMap) {
    auto* palette = dynamic_cast<ColorPaletteSprite*>(getChildByTag(kPaletteTag));
    if (palette == nullptr) return;
    // The map is captured by value because the callback runs long after this call has returned.
    // Setting it again replaces the map of the hair type chosen before.
    palette->setOnTouchColor([this, colourMap](int colour) {
        if (tab != TAB_HAIR) return;
        // A colour missing from the map reads as 0 and is ignored. Other numbers take the same
        // path as a thumbnail tap, gate included.
        const int number = colourMap[toString(colour)].int_value();
        if (number != 0) onTouchAvatarThumb(number);
    });
}

void RegistrationSelectAvatarLayer::onTouchAvatarThumb(int number) {
    if (number == -1 || !tapEnabled) return;
    tapEnabled = false;
    // Taps during the wait are dropped, not queued: after a change at 0 s, a tap at 0.3 s does
    // nothing and one at 0.6 s counts. The random suffix gives each timer its own key.
    scheduleOnce([this](float) { tapEnabled = true; }, kTapGateSeconds, "change_avatar" + toString(nextRandomNumber()));
    changeAvatarThumbCheck(number);
}

void RegistrationSelectAvatarLayer::changeAvatarThumbCheck(int number) {
    if (!isCurrent(this, "avatar_layer")) return;
    QelConsoleUtil::Log("tag_id=%d", number);
    // The record is written before the preview is rebuilt below, so that the new part is already
    // set by then.
    setCurrentNumber(number);
    RegistrationScrollLayer* strip = getStrip();
    if (tab != TAB_HAIR) {
        if (strip != nullptr) strip->updateCheckImage(kCheckImage, number);
    } else {
        const int count = countJsonData(avatarList);
        for (int i = 0; i < count; ++i) {
            const json11::Json& item = avatarList[toString(i)];
            // The number may be a colour variant, so the thumbnail to mark is found through its
            // type. Palette and mark are updated together, so the next colour is looked up in the
            // map of the type now shown.
            if (!checkSameHairType(item["same_hair_type_no_list"], number)) continue;
            if (strip != nullptr) strip->updateCheckImage(kCheckImage, fromString<int>(item["no"].string_value()));
            setColorPaletteCallback(item["no_by_hair_color_no_list"]);
        }
    }
    if (RegistrationScene* scene = sceneOf(this)) {
        // The old preview is taken away before the new one is added, so the two do not overlap.
        scene->removeModel();
        scene->addModel();
    }
}

void RegistrationSelectAvatarLayer::onStepTouch(vantor::Touch* touch) {
    QelConsoleUtil::Log("touch RegistrationSelectAvatarLayer!");
    RegistrationScene* scene = sceneOf(this);
    const vantor::Vec2 at = touch->getLocation();
    if (Utility::containsPoint(backButton, at)) {
        playButtonSound();
        scene->movePrevious();
        return;
    }
    if (Utility::containsPoint(nextButton, at)) {
        playButtonSound();
        scene->moveNext();
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (!Utility::containsPoint(tabButtons[i], at)) continue;
        playButtonSound();
        // The tab has to be set first, as setupAvatarButton reads it for the pictures, the filter
        // and the palette. The return matters too: the rebuild has replaced the very buttons this
        // loop is testing.
        tab = i;
        setupAvatarButton();
        return;
    }
}
