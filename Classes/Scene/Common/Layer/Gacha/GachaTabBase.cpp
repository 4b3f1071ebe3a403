/*
 * Builds one gacha page from the JSON given to init and turns its costume cards. init only stores
 * its arguments; onEnter then looks up the type's ticket entry and builds the parts in a fixed
 * order, and the building steps do nothing while gachaOpenFlg is false. open and close start and
 * stop the automatic carousel. Arrow taps and timer ticks both go through pickupClothesMove, and a
 * finished turn ends in changeAvatarClothes, which moves pickupIndex on and reports the costume.
 * isMoving keeps a second turn from starting during one, and skipAutoMove lets an arrow turn
 * cancel the next tick.
 */
#include "Scene/Common/Layer/Gacha/GachaTabBase.h"

#include <utility>

#include "2d/Sprite.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Gacha/ChoiceGachaLayer.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Scene/Common/Layer/Gacha/GachaPickupClothesLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "input/EventDispatcher.h"
#include "ui/Button.h"

namespace {

// A picture the server names, unless its path is absolute or climbs out of the search paths.
std::string allowedPicture(const std::string& path) { return Utility::isServerPicturePathAllowed(path) ? path : ""; }

// The number becomes part of a file path, so one holding '/' or ".." gives "", which callers take
// as no picture. For example "woman" and "12" give "download/Gacha/name/woman/12.png".
std::string namePicture(const std::string& sexFolder, const std::string& no) {
    if (no.find('/') != std::string::npos || no.find("..") != std::string::npos) return "";
    return "download/Gacha/name/" + sexFolder + "/" + no + ".png";
}

}  // namespace

GachaTabBase* GachaTabBase::create(DrawCallback draw, PickupCallback pickupChanged, std::string type,
                                   json11::Json list, json11::Json pickups, int sexNumber) {
    auto* layer = new GachaTabBase();
    if (layer->init(std::move(draw), std::move(pickupChanged), std::move(type), std::move(list), std::move(pickups),
                    sexNumber)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GachaTabBase::~GachaTabBase() = default;

// Nothing is built here because setupData needs the parent chain, which exists only once the page
// has been added. A sexNumber of 1 picks the "man" folder and any other value "woman".
bool GachaTabBase::init(DrawCallback draw, PickupCallback pickupChanged, std::string type, json11::Json list,
                        json11::Json pickups, int sexNumber) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaTabBase::init()");
    onGachaDraw = std::move(draw);
    onPickupChanged = std::move(pickupChanged);
    gachaType = std::move(type);
    gachaList = std::move(list);
    pickupClothesList = std::move(pickups);
    sex = sexNumber;
    sexFolder = sex == 1 ? "man" : "woman";
    gachaOpenFlg = false;
    return true;
}

// The order matters: setupData sets gachaOpenFlg, which the later steps test, and setClothesName
// comes after setupPickupClothes because it reads the number of the shown card.
void GachaTabBase::onEnter() {
    Layer::onEnter();
    initEventListener();
    setupData();
    setBanner();
    setupGachaButton();
    setupPickupClothes();
    setClothesName();
}

void GachaTabBase::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this, false);
}

void GachaTabBase::playButtonSound() {
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
}

// --- Building ---

void GachaTabBase::setupData() {
    // The page must sit two levels below a GachaBackLayer whose layer name is "choice_layer".
    // Otherwise the fields keep their values, so a new page stays not held and builds nothing.
    vantor::Node* choice = getParent();
    auto* gacha = choice ? dynamic_cast<GachaBackLayer*>(choice->getParent()) : nullptr;
    if (gacha == nullptr || gacha->getLayerName() != "choice_layer") return;
    pickupIndex = 0;
    skipAutoMove = false;
    isMoving = false;
    ticket.clear();
    bannerImagePath.clear();
    // The list is an object with the keys "0", "1", ... rather than an array. json11 gives an
    // empty string for a missing or non-string field, so an incomplete entry simply fails the
    // comparisons. The first ticket entry of the type wins.
    const int n = countJsonData(gachaList);
    for (int k = 0; k < n; ++k) {
        const json11::Json& entry = gachaList[toString(k)];
        if (entry["gacha_type"].string_value() == gachaType && entry["pull_type"].string_value() == "ticket") {
            ticket = entry["ticket_count"].string_value();
            bannerImagePath = entry["banner_image_path"].string_value();
            gachaOpenFlg = true;
            break;
        }
    }
}

void GachaTabBase::setBanner() {
    if (!gachaOpenFlg) return;
    const std::string path = allowedPicture(bannerImagePath);
    if (path.empty()) return;
    if (vantor::Sprite* banner = vantor::Sprite::create(path)) {
        banner->setPosition(360.f, 934.f);
        addChild(banner, kBannerZ);
    }
}

void GachaTabBase::setupGachaButton() {
    if (!gachaOpenFlg) return;
    // Old buttons go first, because this runs again when the balance changes. They go even if the
    // count below then rules out new ones.
    for (int i = 0; i < 3; ++i) removeChildByTag(kButtonTag + i);
    const int n = countJsonData(gachaList);
    // The entries of the type are counted before any button is made, since the row of kX depends
    // on the total. With two entries m is 2, so the buttons take kX[1][0] = 240 and kX[1][1] =
    // 480.
    int m = 0;
    for (int k = 0; k < n; ++k)
        if (gachaList[toString(k)]["gacha_type"].string_value() == gachaType) ++m;
    if (m == 0 || m > 3) return;

    auto* choice = dynamic_cast<ChoiceGachaLayer*>(getParent());
    const int balance = choice ? fromString<int>(choice->getCoin()) : 0;
    static const float kX[3][3] = {{360.f}, {240.f, 480.f}, {126.f, 360.f, 594.f}};

    int made = 0;
    for (int k = 0; k < n && made < 3; ++k) {
        const std::string key = toString(k);
        const json11::Json& entry = gachaList[key];
        if (entry["gacha_type"].string_value() != gachaType) continue;
        const int id = fromString<int>(entry["gacha_id"].string_value());
        bool affordable;
        // Both limits are inclusive: a balance of 300 pays for a "coin" of 300. Any pull type
        // other than "coin" is checked against tickets.
        if (entry["pull_type"].string_value() == "coin") {
            affordable = balance >= fromString<int>(entry["coin"].string_value());
        } else {
            affordable = fromString<int>(entry["ticket_count"].string_value()) >=
                         fromString<int>(entry["count"].string_value());
        }
        const std::string image =
            allowedPicture(entry[affordable ? "button_image_path" : "button_image_path_gray"].string_value());
        vantor::Button* button = vantor::Button::create(image, "", "");
        button->setPosition(kX[m - 1][made], 227.f);
        // The closure keeps the id, key and affordable flag of this build, so a new balance takes
        // effect only after the buttons are rebuilt. The weak reference turns a touch into nothing
        // once the page is gone.
        vantor::WeakRef<GachaTabBase> self(this);
        button->addTouchEventListener([self, id, key, affordable](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type == vantor::Widget::TouchEventType::BEGAN && self) self->onTouchDrawButton(id, key, affordable);
        });
        addChild(button, kButtonZ, kButtonTag + made);
        ++made;
    }
}

void GachaTabBase::onTouchDrawButton(int gachaId, const std::string& key, bool affordable) {
    playButtonSound();
    if (!affordable) return;
    vantor::Node* choice = getParent();
    if (choice == nullptr) return;
    PopupNoYes* popup = PopupNoYes::create();
    // The popup becomes a child of the parent, not of this page, so its Yes closure holds copies
    // of the callback and the id and never touches this page.
    DrawCallback draw = onGachaDraw;
    popup->setPopup(gachaList[key]["confirm_gacha_message"].string_value(), [] {}, [draw, gachaId] {
        if (draw) draw(gachaId);
    });
    choice->addChild(popup, kConfirmZ);
}

void GachaTabBase::setupPickupClothes() {
    if (!gachaOpenFlg) return;
    const int n = countJsonData(pickupClothesList);
    for (int i = 0; i < n; ++i) {
        GachaPickupClothesLayer* card = GachaPickupClothesLayer::create(pickupClothesList[toString(i)], sex);
        // A card that cannot be created is left out, so an index into pickupClothes can differ
        // from the key in the JSON list. All cards start on the same spot until open moves the
        // hidden ones aside.
        if (card == nullptr) continue;
        card->setPosition(0.f, 0.f);
        addChild(card, kCardZ);
        pickupClothes.insert(card);
    }
    if (pickupClothes.size() <= 1) return;

    struct Arrow {
        const char* image;
        vantor::Vec2 position;
        float bob;
        const char* turn;
    };
    // The turn names the way the cards travel, not the side of the arrow: the right arrow moves
    // them left and so brings in the next one. The bob points outward on both sides.
    const Arrow arrows[] = {{"init/Gacha/other/arrow_left.png", vantor::Vec2(35.f, 600.f), -15.f, "right"},
                            {"init/Gacha/other/arrow_right.png", vantor::Vec2(685.f, 600.f), 15.f, "left"}};
    for (const Arrow& a : arrows) {
        vantor::Button* arrow = vantor::Button::create(a.image, "", "");
        arrow->setScale(0.8f);
        arrow->setPosition(a.position);
        arrow->setSwallowTouches(true);
        arrow->setPropagateTouchEvents(true);
        const std::string direction = a.turn;
        arrow->addTouchEventListener([this, direction](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::BEGAN) return;
            playButtonSound();
            pickupClothesMove(direction);
        });
        // The arrow eases out by bob and back again. The short MoveTo then sets the exact
        // position, so rounding in the relative moves cannot add up over endless repeats.
        auto* eased = vantor::EaseExponentialIn::create(vantor::MoveBy::create(1.0f, vantor::Vec2(a.bob, 0.f)));
        arrow->runAction(vantor::RepeatForever::create(vantor::Sequence::create(
            eased, eased->reverse(), vantor::MoveTo::create(0.01f, a.position), nullptr)));
        addChild(arrow, kArrowZ);
        (a.bob < 0 ? leftArrow : rightArrow) = arrow;
    }
}

void GachaTabBase::setClothesName() {
    if (!gachaOpenFlg) return;
    const std::string path = namePicture(sexFolder, getMultipleNo());
    if (path.empty()) return;
    if (vantor::Sprite* name = vantor::Sprite::create(path)) {
        name->setPosition(360.f, 760.f);
        addChild(name, kNameZ, kNameTag);
    }
}

// Only swaps the texture of the sprite made by setClothesName; without that sprite nothing
// happens. A refused number leaves the previous picture in place.
void GachaTabBase::changeClothesName(const std::string& multipleNo) {
    auto* name = dynamic_cast<vantor::Sprite*>(getChildByTag(kNameTag));
    if (name == nullptr) return;
    const std::string path = namePicture(sexFolder, multipleNo);
    if (!path.empty()) name->setTexture(path);
}

// --- Opening, closing and the carousel ---

void GachaTabBase::open() {
    setScale(1.f);
    for (int i = 0; i < pickupClothes.size(); ++i)
        pickupClothes[i]->setPosition(i == pickupIndex ? vantor::Vec2(0.f, 0.f) : vantor::Vec2(720.f, 0.f));
    if (pickupClothes.size() >= 2) {
        schedule(VANTOR_SCHEDULE_SELECTOR(GachaTabBase::pickupClothesMoveAuto), kAutoSeconds);
        skipAutoMove = false;
        isMoving = false;
    }
}

// Scale 0 hides the page but leaves it in the tree, so card actions and the timer are stopped
// explicitly. Stopping a turn halfway also drops its final callback: pickupIndex still names the
// old card, which open shows again.
void GachaTabBase::close() {
    setScale(0.f);
    for (int i = 0; i < pickupClothes.size(); ++i) pickupClothes[i]->stopAllActions();
    unschedule(VANTOR_SCHEDULE_SELECTOR(GachaTabBase::pickupClothesMoveAuto));
}

std::string GachaTabBase::getMultipleNo() {
    if (!gachaOpenFlg || pickupClothes.size() == 0) return "0";
    return pickupClothes[pickupIndex]->getMultipleNo();
}

// "left" goes to the next card and any other string to the previous one, wrapping at the ends:
// with 3 cards, "left" from 2 gives 0 and "right" from 0 gives 2. The incoming card is placed on
// its entry side every time, since with two cards the same one serves both directions. pickupIndex
// stays on the old card until the slide ends.
void GachaTabBase::pickupClothesMove(const std::string& direction) {
    if (isMoving) return;
    const int n = pickupClothes.size();
    if (n < 2) return;
    int next;
    vantor::Vec2 start;
    vantor::Vec2 leave;
    if (direction == "left") {
        next = pickupIndex + 1 == n ? 0 : pickupIndex + 1;
        start = vantor::Vec2(720.f, 0.f);
        leave = vantor::Vec2(-720.f, 0.f);
    } else {
        next = pickupIndex - 1 < 0 ? n - 1 : pickupIndex - 1;
        start = vantor::Vec2(-720.f, 0.f);
        leave = vantor::Vec2(720.f, 0.f);
    }
    GachaPickupClothesLayer* shown = pickupClothes[pickupIndex];
    GachaPickupClothesLayer* coming = pickupClothes[next];
    shown->setPosition(0.f, 0.f);
    coming->setPosition(start);
    shown->runAction(vantor::Sequence::create(vantor::MoveTo::create(kTurnSeconds, leave),
                                              vantor::CallFunc::create([this, next] { changeAvatarClothes(next); }),
                                              nullptr));
    coming->runAction(vantor::MoveTo::create(kTurnSeconds, vantor::Vec2(0.f, 0.f)));
    isMoving = true;
    skipAutoMove = true;
}

// pickupClothesMove sets skipAutoMove for every turn, so it is cleared again after an automatic
// one; only an arrow turn leaves it set. After an arrow tap at 5 s, the tick at 8 s just clears
// the flag and the one at 16 s turns.
void GachaTabBase::pickupClothesMoveAuto(float) {
    if (skipAutoMove) {
        skipAutoMove = false;
        return;
    }
    pickupClothesMove("left");
    skipAutoMove = false;
}

void GachaTabBase::changeAvatarClothes(int index) {
    // The index must change first, because getMultipleNo reads the card at pickupIndex.
    pickupIndex = index;
    isMoving = false;
    const std::string no = getMultipleNo();
    if (onPickupChanged) onPickupChanged(no);
    changeClothesName(no);
}
