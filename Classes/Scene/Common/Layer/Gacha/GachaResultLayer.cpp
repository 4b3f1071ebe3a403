/*
 * Shows what a draw gave. The background and the capsule animation come from the draw's animation
 * data, while the sex and the list of items are read from the parent GachaBackLayer, so the page
 * works only as its child. On entry it builds the fixed parts and then starts a timed reveal, item
 * by item. The first touch runs the same setupResult again with skip set, which replaces the
 * reveal with the finished grid. The OK button only asks the parent for a new list; the reply to
 * that request is what changes the page.
 */
#include "Scene/Common/Layer/Gacha/GachaResultLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "ss/SS5Player.h"
#include "ui/Button.h"

namespace {

// An empty string stands for a refused path, and the picture code here takes it as "no picture".
std::string allowed(const std::string& path) { return Utility::isServerPicturePathAllowed(path) ? path : ""; }

// Both message labels share this one position, so the red text lies exactly over the black one.
vantor::Label* messageLabel(const char* text, const vantor::Color4B& colour) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", 32);
    label->setTextColor(colour);
    label->enableOutline(vantor::Color4B(255, 255, 255, 255), 6);
    label->setPosition(360.f, 359.f);
    return label;
}

}  // namespace

GachaResultLayer* GachaResultLayer::create(json11::Json data, std::function<void()> hook) {
    auto* layer = new GachaResultLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(data), std::move(hook)));
}

GachaResultLayer::~GachaResultLayer() = default;

bool GachaResultLayer::init(json11::Json data, std::function<void()> hook) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaResultLayer::init()");
    animationData = std::move(data);
    resultHook = std::move(hook);
    return true;
}

void GachaResultLayer::onEnter() {
    Layer::onEnter();
    // Built once: the page is shown for one draw.
    if (getChildByTag(kOkTag) == nullptr) {
        // setup adds the OK button, whose tag marks the page as built. A later entry finds it and
        // only registers the touch listener again, so the reveal does not restart.
        setup();
        initEventListener();
        setupResult(false);
    } else {
        initEventListener();
    }
}

void GachaResultLayer::setup() {
    const std::string back = allowed(animationData["back_image_path"].string_value());
    if (vantor::Sprite* sprite = back.empty() ? nullptr : vantor::Sprite::create(back)) {
        sprite->setPosition(360.f, 640.f);
        addChild(sprite, 0);
    }

    ss::ResourceManager::getInstance()->addData("init/Gacha/animation/common/costume_get.ssbp");
    ss::Player* get = ss::Player::create();
    get->setData("costume_get");
    get->play("costume_get/anime_1", 1, 0);
    get->setPosition(360.f, 1030.f);
    addChild(get, 1);

    vantor::Button* ok = vantor::Button::create("init/Common/bt_ok.png", "", "");
    ok->setPosition(360.f, 269.f);
    ok->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::ENDED) onTouchOk();
    });
    addChild(ok, kOkZ, kOkTag);
    QelConsoleUtil::Log("touch GachaResultLayer!");

    // The two labels read as one line only when they are equally wide; the text layout
    // does not count the red part's trailing spaces, so it gets the black part's width,
    // its letters starting at the same left edge.
    vantor::Label* black = messageLabel(kBlackText, vantor::Color4B(0, 0, 0, 255));
    vantor::Label* red = messageLabel(kRedText, vantor::Color4B(255, 0, 0, 255));
    red->setHorizontalAlignment(vantor::TextHAlignment::Left);
    red->setWidth(black->getContentSize().width);
    addChild(black, 1);
    addChild(red, 1);
}

void GachaResultLayer::onTouchOk() {
    // Once per page: a second OK would queue a second list request.
    if (isLeft) return;
    auto* gacha = dynamic_cast<GachaBackLayer*>(getParent());
    // Leaves before isLeft is set, so a tap that could not reach the gacha does not use up the
    // page's single OK.
    if (gacha == nullptr) return;
    isLeft = true;
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
    // The page stays up until the reply comes. The parent then sees "result_layer" as its current
    // page and switches to the choice page.
    gacha->getGachaListRequest();
}

void GachaResultLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this, false);
}

bool GachaResultLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    auto* gacha = dynamic_cast<GachaBackLayer*>(getParent());
    // The name check matters during a switch: an outgoing page lives 0.15 s longer, but the parent
    // already names the next page, so a touch on it rebuilds nothing. isSkipped limits the skip to
    // one touch.
    if (gacha != nullptr && gacha->getLayerName() == "result_layer" && !isSkipped) {
        isSkipped = true;
        setupResult(true);
    }
    return true;
}
void GachaResultLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void GachaResultLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void GachaResultLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// --- The grid ---

float GachaResultLayer::gridScale(int n) { return n == 1 ? 1.5f : 1.0f; }

// Gives the place of item i out of n, with cells 166 apart. A single item takes cell 4 of a
// three-column grid, the middle one, at x 194 + 166 = 360. Other counts use four columns at x 111,
// 277, 443 and 609. With ten items the table passes over cell 8, so the last two land in cells 9
// and 10, at x 277 and 443, centred under the two full rows.
vantor::Vec2 GachaResultLayer::gridPosition(int i, int n) {
    static const int kTenSlots[10] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    const vantor::Vec2 step(166.f, -166.f);
    if (n == 1) return Utility::calcGridPositionHorizontal(vantor::Vec2(194.f, 837.f), step, 3, 4);
    // The range check keeps i inside the table; every count other than ten uses i itself, so with
    // five items the last one starts the second row.
    const int slot = n == 10 && i >= 0 && i < 10 ? kTenSlots[i] : i;
    return Utility::calcGridPositionHorizontal(vantor::Vec2(111.f, 837.f), step, 4, slot);
}

// Runs once for the timed reveal and once more for a skip. Both runs use the same tags,
// kCapsuleTag + i and kThumbTag + i, which is how the second run finds and replaces what the first
// one made.
void GachaResultLayer::setupResult(bool skip) {
    auto* gacha = dynamic_cast<GachaBackLayer*>(getParent());
    if (gacha == nullptr || gacha->getLayerName() != "result_layer") return;
    const std::string sex = gacha->getSex() == 2 ? "woman" : "man";
    const json11::Json results = gacha->getResultList();
    const int n = countJsonData(results);
    const float scale = gridScale(n);
    for (int i = 0; i < n; ++i) {
        // The list is an object keyed by the item's number as text, "0", "1" and so on. A missing
        // key reads as null, which leaves the number and the part name empty.
        const json11::Json& entry = results[toString(i)];
        const vantor::Vec2 position = gridPosition(i, n);
        const std::string no = entry["no"].string_value();
        const std::string parts = entry["parts"].string_value();
        // A number or part name that leads out of the thumbnail folder shows no thumbnail.
        const bool plain = no.find('/') == std::string::npos && parts.find('/') == std::string::npos;
        const std::string path = "download/Avatar/thumbnail/clothes/" + sex + "/" + no + "/" + parts + ".png";
        // Item i opens at 1.0 + 0.5 * i seconds and its thumbnail follows 0.2 s later. The tenth
        // item (i = 9) opens at 5.5 s, begins to appear at 5.7 s and is complete at 5.9 s.
        capsuleOpenAnimation(kCapsuleTag + i, position, 1.0f + 0.5f * static_cast<float>(i), scale, skip);
        createThumbAndFadeInAnimation(kThumbTag + i, plain ? allowed(path) : std::string(), position,
                                      1.2f + 0.5f * static_cast<float>(i), scale, skip);
    }
}

void GachaResultLayer::capsuleOpenAnimation(int tag, const vantor::Vec2& position, float delay, float scale,
                                            bool skip) {
    // Removing the old capsule also ends the delayed action running on it, so after a skip no
    // capsule still waiting opens or plays its sound.
    if (getChildByTag(tag) != nullptr) removeChildByTag(tag, true);
    if (skip) return;
    ss::ResourceManager::getInstance()->addData(allowed(animationData["capsule_open_animation_path"].string_value()));
    const std::string key = animationData["capsule_open_animation_data_key"].string_value();
    ss::Player* capsule = ss::Player::create();
    capsule->setData(key);
    capsule->play(key + "/anime_1", 1, 0);
    // Held still from the start, so the closed capsule is visible until the delay is over and the
    // action below resumes it.
    capsule->pause();
    capsule->setPosition(position);
    capsule->setScale(scale);
    capsule->setPlayEndCallback([](ss::Player* player) {
        QelConsoleUtil::Log("player->getFrameNode(): %d", player->getFrameNo());
        player->removeFromParentAndCleanup(true);
    });
    addChild(capsule, kCapsuleZ, tag);
    capsule->runAction(vantor::Sequence::create(vantor::DelayTime::create(delay), vantor::CallFunc::create([this, tag] {
                                                    // The capsule is looked up by tag when the delay
                                                    // ends instead of being captured, and nothing
                                                    // happens if the tag no longer holds a player.
                                                    auto* player = dynamic_cast<ss::Player*>(getChildByTag(tag));
                                                    if (player == nullptr) return;
                                                    player->resume();
                                                    vantor::AudioEngine::instance().playEffect(
                                                        "init/SE/break_capsule.mp3", false, 1.0f, 0.0f, 1.0f);
                                                }),
                                                nullptr));
}

void GachaResultLayer::createThumbAndFadeInAnimation(int tag, const std::string& path, const vantor::Vec2& position,
                                                     float delay, float scale, bool skip) {
    // The old thumbnail goes before the path is looked at, so an item without a usable picture
    // leaves its cell empty instead of keeping a stale one.
    if (getChildByTag(tag) != nullptr) removeChildByTag(tag, true);
    vantor::Sprite* thumb = path.empty() ? nullptr : vantor::Sprite::create(path);
    if (thumb == nullptr) return;
    thumb->setPosition(position);
    // A lone item ends at 1.5 * 0.8 = 1.2 and one of several at 0.8. The reveal starts from a
    // quarter of that, 0.3 or 0.2.
    const float finalScale = scale * 0.8f;
    if (skip) {
        thumb->setScale(finalScale);
        addChild(thumb, kThumbZ, tag);
        return;
    }
    // Fully transparent during the delay, so the item is not given away before its capsule opens;
    // the growth and the fade then run together for 0.2 s.
    thumb->setOpacity(0);
    thumb->setScale(scale * 0.2f);
    addChild(thumb, kThumbZ, tag);
    thumb->runAction(vantor::Sequence::create(
        vantor::DelayTime::create(delay),
        vantor::Spawn::create(vantor::ScaleTo::create(0.2f, finalScale), vantor::FadeTo::create(0.2f, 255), nullptr),
        nullptr));
}
