/*
 * Runs the town screen: when the entering transition ends it builds the map and the layers above
 * it, and from then on turns touches into pans, taps and zooms. Each touch feeds the gesture
 * recognizer first, then pans the map or, on release, is tested against boards, avatars and points
 * in that order. _zooming and _zoomed_in shut out pans, taps and pinches during a stepped zoom and
 * while it holds. zoomInStep records its factors and positions, and zoomOut works back through
 * them. Other screens are made by small factory methods, and many are found again by tag.
 */
#include "Scene/Home/TownScene.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/Transition.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Common/PopupParts.h"
#include "Common/TapEffectLayer.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"
#include "Scene/Common/Layer/PresentList/PresentListLayer.h"
#include "Scene/Common/Layer/Review/ReviewLayer.h"
#include "Scene/Common/Layer/Shop/CoinLayer.h"
#include "Scene/Common/Layer/Shop/PurchaseLayer.h"
#include "Scene/Home/Layer/Motion/MotionLayer.h"
#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"
#include "Scene/Home/Layer/ThreadReply/ThreadReplyLayer.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Scene/Title/TitleScene.h"
#include "Scene/Talk/Layer/AreaUserList/AreaUserListLayer.h"
#include "Scene/Talk/Layer/ChannelList/ChannelListLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/TSimpleGestureRecognizer.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocketArea.h"
#include "ss/SS5Player.h"
#include "ui/Button.h"

vantor::Scene* TownScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = TownScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    // Centres the 720 x 1280 layout in the visible area: a visible size of 960 x 1280 moves the
    // layer by (120, 0), and 720 x 1280 leaves it at (0, 0).
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

TownScene::~TownScene() {
    // Pairs with the new in setup(). The pointer is still null when the scene goes away before its
    // transition has finished.
    if (_gesture_recognizer != nullptr) _gesture_recognizer->release();
}

bool TownScene::init() {
    if (!Layer::init()) return false;
    SankeyDiagramDataPoster::getInstance()->postData(14);
    // The same path that setupBGM plays later, built from the stored town_id. Change both
    // together, or the preload is of no use.
    vantor::AudioEngine::instance().preloadBackgroundMusic("init/BGM/town" + toString(SaveData::loadInt("town_id")) +
                                                           ".mp3");
    setName("TownScene");
    // While this is false, onTouchMapButton plays its sound and goes no further.
    _is_create_finish = false;
    return true;
}

void TownScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (_map_layer != nullptr) return;  // built once
    // Must run before the menu is added, because TownMenuLayer reads the town layer while it
    // builds its capture button.
    setup();

    _touch_listener = popup_parts::routeTouchesToLayer(this);

    // Holds the coin display and the map button together, so that the event banner can push both
    // down with one move.
    _top_layer = vantor::Layer::create();
    addChild(_top_layer);
    if (CoinLayer* coin = createCoinLayer()) _top_layer->addChild(coin, 1, kTopCoinTag);

    if (FooterLayer* footer = createFooterLayer()) addChild(footer, kFooterZ, kFooterTag);
    if (ReviewLayer* review = ReviewLayer::create()) addChild(review, kReviewZ, kReviewTag);
    if (TownMenuLayer* menu = TownMenuLayer::create(this)) addChild(menu, kMenuZ, kMenuTag);
    if (TapEffectLayer* effect = TapEffectLayer::create()) addChild(effect, kTapEffectZ, kTapEffectTag);

    vantor::Button* mapButton = vantor::Button::create("init/Main/bt_map.png");
    mapButton->setName("MapButton");
    mapButton->setPosition(kMapButtonPosition);
    mapButton->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::ENDED) onTouchMapButton();
    });
    _top_layer->addChild(mapButton, 1);
}

void TownScene::setup() {
    vantor::Director::getInstance()->purgeCachedData();
    _map_layer = TownLayer::create();
    _map_layer->setPosition(0, kMapLayerY);
    addChild(_map_layer);
    // The map's size at scale 1. The boundary and zoom sums multiply it by the current scale.
    _map_width = 2000;
    _map_height = 2000;
    _map_layer->setScale(_initial_zoom);
    // With the anchor at the lower left corner, that corner stays put when the scale changes.
    // scale() and checkBoundary() count on this when they shift the map by half of its growth.
    _map_layer->setAnchorPoint(vantor::Vec2(0, 0));

    // Owned by this scene and released in the destructor.
    _gesture_recognizer = new TSimpleGestureRecognizer();
    _gesture_recognizer->init();
    _gesture_recognizer->setGestureHandler(this);
    _gesture_recognizer->setPinchEnabled(true);
    _gesture_recognizer->setTapRequiresDoubleTapRecognitionToFail(false);

    TitleScene::cutLeftAndRightVisibleSpace(this);
    setupBGM();
}

void TownScene::onExit() {
    Layer::onExit();
    // Empties a shared resource manager, so player data loaded by others goes as well, not only
    // what this scene used.
    ss::ResourceManager::getInstance()->removeAllData();
}

void TownScene::setupBGM() {
    vantor::AudioEngine& audio = vantor::AudioEngine::instance();
    // The volumes are set before playback begins, so the music starts at the stored level.
    audio.setBackgroundMusicVolume(SaveData::loadFloat("bgm_volume"));
    audio.setEffectsVolume(SaveData::loadFloat("effect_volume"));
    audio.playBackgroundMusic("init/BGM/town" + toString(SaveData::loadInt("town_id")) + ".mp3", true);
}

// --- touches ---

bool TownScene::onTouchBegan(vantor::Touch* touch, vantor::Event* event) {
    if (_gesture_recognizer != nullptr) _gesture_recognizer->onTouchBegan(touch, event);
    // Remembered for two uses: onTouchEnded compares it to tell a pinch from a tap, and zoomIn
    // works out its number of steps from it.
    _scale_at_touch_down = _map_layer != nullptr ? _map_layer->getScale() : 1.0f;
    return true;
}

void TownScene::onTouchMoved(vantor::Touch* touch, vantor::Event* event) {
    if (_gesture_recognizer != nullptr) _gesture_recognizer->onTouchMoved(touch, event);
    // While the stepped zoom runs or holds, the map's position belongs to zoomInStep and
    // zoomOutStep, and a pan would break the path they follow.
    if (_zooming || _zoomed_in || _map_layer == nullptr) return;
    const vantor::Vec2 location = touch->getLocation();
    const vantor::Vec2 previous = touch->getPreviousLocation();
    // A jump this long between two events is dropped whole, not shortened, so the map does not
    // leap.
    if (calculateDistance(previous, location) >= _pan_jump_limit) return;
    // Only whole units are used, cut towards zero: 0.8 becomes 0 and -3.7 becomes -3.
    const float dx = std::trunc(location.x - previous.x);
    const float dy = std::trunc(location.y - previous.y);
    const vantor::Vec2 old = _map_layer->getPosition();
    const vantor::Vec2 moved = getCheckBoundaryPoint(old + vantor::Vec2(dx, dy));
    // Adds up the way the map really went, after the boundary has been applied. Pushing against an
    // edge adds nothing.
    _pan_distance += calculateDistance(old, moved);
    _map_layer->setPosition(moved);
    // Called after each change of the map's position or scale in this class, to bring the models
    // in line with it.
    _map_layer->resetModelPoint();
}

void TownScene::onTouchEnded(vantor::Touch* touch, vantor::Event* event) {
    if (_gesture_recognizer != nullptr) _gesture_recognizer->onTouchEnded(touch, event);
    if (_zooming || _zoomed_in || _map_layer == nullptr) return;
    // Judged by the total path since the last reset and not by the distance between start and end,
    // so a drag that returns to where it began still counts as a drag.
    const bool drag = _pan_distance > kDragDistance;
    _pan_distance = 0.f;
    if (drag) return;
    // An exact comparison is enough here: a scale nobody touched is the same float, and a
    // different one means a pinch took place during this touch.
    if (_map_layer->getScale() != _scale_at_touch_down) return;
    const vantor::Vec2 location = touch->getLocation();
    if (_map_layer->checkThreadPoint(location)) return;
    const int user = _map_layer->checkAvatarSelect(location);
    // 0 stands for no avatar under the tap. A hit reports the user to the talk scene, if one is
    // found, and the tap still goes on to the point test below.
    if (user != 0) {
        if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"))) {
            if (talk->userTapCallback) talk->userTapCallback(user);
        }
    }
    const double now = getNowTimeInMilli();
    // The interval is tested first, so checkPoint, which may queue a move, does not run too soon
    // after the last one. The time is stored only when checkPoint accepts the tap, so a tap on
    // empty ground does not delay the next.
    if (now - _last_move_tap > kMoveTapInterval && _map_layer->checkPoint(location)) _last_move_tap = now;
}

void TownScene::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// Keeps the map covering a 720 x 1280 view. At scale 1 the lower limits are -(2000 - 720) = -1280
// for x and -(2000 - 1280) = -720 for y; at scale 1.5 the x limit is -2280. The upper limits are 0
// for x and kMapLayerY for y.
vantor::Vec2 TownScene::getCheckBoundaryPoint(vantor::Vec2 p) const {
    const float s = _map_layer != nullptr ? _map_layer->getScale() : 1.0f;
    const float minX = -std::trunc(_map_width * s - 720.f);
    const float minY = -std::trunc(_map_height * s - 1280.f);
    if (p.x > 0) p.x = 0;
    if (p.x < minX) p.x = minX;
    if (p.y > kMapLayerY) p.y = kMapLayerY;
    if (p.y < minY) p.y = minY;
    return p;
}

// --- zoom ---

bool TownScene::onGesturePinch(TGesturePinch* gesture) {
    if (_zooming || _zoomed_in) return true;
    // The pinch is damped to a thirtieth, because each event multiplies the scale already reached:
    // a gesture scale of 1.3 gives a factor of 1.01.
    scale((gesture->getScale() - 1.f) / 30.f + 1.f);
    return true;
}

bool TownScene::onGestureSwipe(TGestureSwipe*) { return true; }

// Changes the scale relative to the current one, holds it between the zoom limits and keeps the
// middle of the map in place. It does not apply the pan boundary, so callers that need a certain
// position set it afterwards.
void TownScene::scale(float factor) {
    if (_map_layer == nullptr) return;
    const float old = _map_layer->getScale();
    float next = old * factor;
    if (next < _min_zoom) next = _min_zoom;
    if (next > _max_zoom) next = _max_zoom;
    _map_layer->setScale(next);
    // Half of the growth is taken back on each axis. Going from 1.0 to 1.5 makes the map 1000
    // units wider, so it moves by -500. The clamped scale is used, so at a limit the shift is 0.
    const float dx = std::trunc((old - next) * _map_width / 2.f);
    const float dy = std::trunc((old - next) * _map_height / 2.f);
    _map_layer->setPosition(_map_layer->getPosition() + vantor::Vec2(dx, dy));
    _map_layer->resetModelPoint();
}

// Animates the map back when it lies too far outside its limits, and answers true only when an
// animation was started. An offset of up to 3 units is left alone: with minX at -1280, -1282 stays
// and -1290 returns to -1280.
bool TownScene::checkBoundary(float duration) {
    if (_map_layer == nullptr) return false;
    const float s = _map_layer->getScale();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    vantor::Vec2 p = _map_layer->getPosition();
    const float minX = -std::trunc(_map_width * s - visible.width);
    const float minY = -std::trunc(_map_height * s - visible.height);
    if (p.x > 3) {
        p.x = 0;
    } else if (p.x < minX - 3) {
        p.x = minX;
    }
    if (p.y > 3) {
        p.y = 0;
    } else if (p.y < minY - 3) {
        p.y = minY;
    }
    float target = s;
    // The zoom has slack too, a factor of 1.2 either way. With a _min_zoom of 0.6, for example, a
    // scale must fall below 0.5 before it is brought back to 0.6.
    if (_min_zoom / 1.2f > target) target = _min_zoom;
    if (_max_zoom * 1.2f < target) target = _max_zoom;
    const bool moved = p != _map_layer->getPosition();
    const bool rescaled = target != s;
    if ((!moved && !rescaled) || _boundary_animating) return false;
    if (rescaled) {
        // ScaleTo grows the map from its lower left corner, so the move carries the same
        // half-growth shift as scale() to keep the middle in place.
        p += vantor::Vec2(std::trunc((s - target) * _map_width / 2.f), std::trunc((s - target) * _map_height / 2.f));
    }
    // Set until the sequence ends, so repeated calls do not stack a second move on the first.
    _boundary_animating = true;
    vantor::FiniteTimeAction* move = vantor::MoveTo::create(duration, p);
    if (rescaled) move = vantor::Spawn::create(move, vantor::ScaleTo::create(duration, target));
    _map_layer->runAction(vantor::Sequence::create(move, vantor::CallFunc::create([this] { _boundary_animating = false; })));
    return true;
}

// Zooms in steps until mapPoint, given in the map's own unscaled coordinates, stands at the goal
// set in zoomInStep. The step count follows from how many times the step factor fits between the
// touch-down scale and the maximum: with a maximum of 2, a start of 1 and a factor of 1.1, log 2 /
// log 1.1 is 7.27, which gives 8 steps.
void TownScene::zoomIn(vantor::Vec2 mapPoint) {
    if (_map_layer == nullptr) return;
    _zooming = true;
    const float s = _map_layer->getScale();
    int steps = static_cast<int>(std::log(_max_zoom / _scale_at_touch_down) / std::log(kZoomStepFactor)) + 1;
    // Already at or above the maximum the formula can give 0 or less, while zoomInStep divides by
    // steps and Repeat needs a count.
    if (steps < 1) steps = 1;
    // Where mapPoint stands before the first step. It is captured once, so each step measures
    // along the same straight line.
    const vantor::Vec2 start(mapPoint.x * s + _map_layer->getPositionX(), mapPoint.y * s + _map_layer->getPositionY());
    _zoom_step_count = 1;
    // The records of an earlier zoom are dropped, so zoomOut goes back over this one only.
    _zoom_factors.clear();
    _zoom_positions.clear();
    runAction(vantor::Repeat::create(
        vantor::Sequence::create(vantor::DelayTime::create(kZoomStepDelay),
                                 vantor::CallFunc::create([this, mapPoint, start, steps] { zoomInStep(mapPoint, start, steps); })),
        static_cast<unsigned>(steps)));
}

void TownScene::zoomInStep(vantor::Vec2 mapPoint, vantor::Vec2 start, int steps) {
    // Must come before the position is worked out: the new scale is needed for it, and the shift
    // made by scale() is then overwritten.
    scale(kZoomStepFactor);
    const float s = _map_layer->getScale();
    const vantor::Vec2 goal(360.f, 200.f);
    // The count starts at 1, so with 4 steps the point goes 1/4, 2/4, 3/4 and the whole of the
    // way.
    const vantor::Vec2 q = start + (goal - start) * (static_cast<float>(_zoom_step_count) / steps);
    // Solves q = mapPoint * s + position for the position, so that the chosen map point falls
    // exactly on q.
    _map_layer->setPosition(q.x - mapPoint.x * s, q.y - mapPoint.y * s);
    _map_layer->resetModelPoint();
    ++_zoom_step_count;
    _zoom_factors.insert(kZoomStepFactor);
    _zoom_positions.insert(_map_layer->getPosition());
    if (_zoom_step_count >= steps) {
        _zooming = false;
        // _zoomed_in takes over from _zooming here, which keeps pans, taps and pinches shut out
        // until a zoom-out ends.
        _zoomed_in = true;
    }
}

void TownScene::resetZoom() { zoomOut(); }

void TownScene::zoomOut() {
    _zooming = true;
    _zoom_step_count = 1;
    const int m = _zoom_factors.size();
    // With nothing recorded there is nothing to undo. The flags are cleared at once, as no step
    // would run to clear them and touches would stay blocked.
    if (m == 0) {
        _zooming = false;
        _zoomed_in = false;
        return;
    }
    runAction(vantor::Repeat::create(
        vantor::Sequence::create(vantor::DelayTime::create(kZoomStepDelay), vantor::CallFunc::create([this] { zoomOutStep(); })),
        static_cast<unsigned>(m)));
}

void TownScene::zoomOutStep() {
    const int m = _zoom_factors.size();
    // The Repeat fires m times but the counter reaches m one run earlier, so the last run ends
    // here without touching the map.
    if (_zoom_step_count >= m) {
        _zooming = false;
        _zoomed_in = false;
        return;
    }
    const int i = m - _zoom_step_count;
    // The records are read from the newest to the oldest, and the inverse factor undoes one step.
    // The position is set after the scale because scale() moves the map itself.
    scale(1.f / _zoom_factors.at(i));
    _map_layer->setPosition(_zoom_positions.at(i));
    _map_layer->resetModelPoint();
    ++_zoom_step_count;
    if (_zoom_step_count == m) {
        _zooming = false;
        _zoomed_in = false;
    }
}

// --- the event banner ---

namespace {

// Makes a label without adding it to a parent. The anchor decides which way the text grows: 0
// keeps the left edge at the position and 1 the right edge.
vantor::Label* bannerLabel(const std::string& text, float size, const vantor::Vec2& anchor, const vantor::Vec2& position) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setTextColor(vantor::Color4B::WHITE);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

} // namespace

// The first call builds the banner and slides it in. While a banner exists, a further call swaps
// only the title and leaves the end time and the position as they are.
void TownScene::showEventInfo(const std::string& title, const std::string& endTime) {
    if (_banner != nullptr) {
        // The old title goes before the new one takes tag 1, so the tag stays unique among the
        // banner's children.
        _banner->removeChildByTag(1);
        _banner_title = bannerLabel(title, 27, vantor::Vec2(0, 0.5f), vantor::Vec2(133, 74));
        _banner->addChild(_banner_title, 1, 1);
        return;
    }
    _banner = vantor::Sprite::create("init/Event/title_event.png");
    if (_banner == nullptr) _banner = vantor::Sprite::create();
    _banner->setAnchorPoint(vantor::Vec2(0.5f, 1));
    _banner->setPosition(360, 1350);
    addChild(_banner, 1);
    _banner_title = bannerLabel(title, 27, vantor::Vec2(0, 0.5f), vantor::Vec2(133, 74));
    _banner->addChild(_banner_title, 1, 1);
    // Anchored on its right edge at x = 370, with the next label starting at 380, so an end time
    // of any length grows to the left and the gap of 10 remains.
    _banner_end_time = bannerLabel(endTime, 25, vantor::Vec2(1, 0.5f), vantor::Vec2(370, 25));
    _banner->addChild(_banner_end_time, 1, 2);
    _banner_until = bannerLabel("まで", 24, vantor::Vec2(0, 0.5f), vantor::Vec2(380, 25));
    _banner->addChild(_banner_until, 1, 3);
    _banner->runAction(vantor::Sequence::create(vantor::DelayTime::create(0.6f),
                                                vantor::MoveTo::create(0.5f, vantor::Vec2(360, 1238))));
    if (_top_layer != nullptr) {
        // Uses the same delay and duration as the banner, so the coin display and the map button
        // make room while it comes down.
        _top_layer->runAction(
            vantor::Sequence::create(vantor::DelayTime::create(0.6f), vantor::MoveTo::create(0.5f, vantor::Vec2(0, -80))));
    }
    _banner_shown = true;
}

// Slides the banner out after the delay and the top layer back to its place alongside it. The
// banner still counts as present until the slide is over, so a showEventInfo call in that time
// only changes the title.
void TownScene::hideEventInfo(float delay) {
    if (_banner == nullptr) return;
    _banner->runAction(vantor::Sequence::create(vantor::DelayTime::create(delay),
                                                vantor::MoveTo::create(0.5f, vantor::Vec2(360, 1350)),
                                                vantor::CallFunc::create([this] {
                                                    _banner->removeChildByTag(1);
                                                    _banner->removeChildByTag(2);
                                                    _banner->removeChildByTag(3);
                                                    _banner->removeFromParentAndCleanup(true);
                                                    // Cleared last, since the lines above still use it.
                                                    // The null pointer is what lets the next
                                                    // showEventInfo build a new banner.
                                                    _banner = nullptr;
                                                    _banner_title = _banner_end_time = _banner_until = nullptr;
                                                    _banner_shown = false;
                                                })));
    if (_top_layer != nullptr) {
        _top_layer->runAction(
            vantor::Sequence::create(vantor::DelayTime::create(delay), vantor::MoveTo::create(0.5f, vantor::Vec2(0, 0))));
    }
}

// --- child screens ---

void TownScene::setChannelNo() {
    if (auto* menu = dynamic_cast<TownMenuLayer*>(getChildByTag(kMenuTag))) menu->setChannelNo();
}

void TownScene::addChildThreadListLayer(int categorySubId, const std::string& name) {
    // The tag serves as the open mark, so a repeated request leaves the list already shown alone.
    if (getChildByTag(kThreadListTag) != nullptr) return;
    QelConsoleUtil::Log("TownScene::addChildThreadListLayer() category_sub_id=%d", categorySubId);
    if (ThreadListLayer* list = ThreadListLayer::create(categorySubId, name)) addChild(list, kThreadListZ, kThreadListTag);
}

// Opens the reply screen over a backdrop. A ThreadReplyLayer already found by name is finished
// before the new one is created, and the blocked users are handed on, as an empty list when there
// is no map.
void TownScene::addChildThreadReplyLayer(const std::string& threadId) {
    if (getChildByTag(kThreadReplyTag) != nullptr) return;
    vantor::Layer* backdrop = vantor::Layer::create();
    if (vantor::Sprite* back = vantor::Sprite::create("init/Thread/back.png")) {
        back->setAnchorPoint(vantor::Vec2(0, 0));
        back->setPosition(0, 0);
        backdrop->addChild(back);
    }
    addChild(backdrop, kThreadBackZ, kThreadBackTag);
    if (auto* open = dynamic_cast<ThreadReplyLayer*>(Utility::searchNodeByName(this, "ThreadReplyLayer"))) open->Finish();
    QelVector<int> ngUsers;
    if (_map_layer != nullptr) ngUsers = _map_layer->getNgUserList();
    ThreadReplyLayer* reply = ThreadReplyLayer::create(100.0f, threadId, false, ngUsers, [this] {
        // The layer is looked up by tag when the callback runs, so nothing happens if it has gone
        // by then. The backdrop goes at once while the layer slides out to x = 720. The layer
        // keeps its tag for about 0.31 s until RemoveSelf, and a new reply screen is refused for
        // that long.
        if (vantor::Node* detail = getChildByTag(kThreadReplyTag)) {
            detail->runAction(vantor::Sequence::create(
                vantor::DelayTime::create(0.01f), vantor::EaseExponentialOut::create(vantor::MoveTo::create(0.3f, vantor::Vec2(720, 0))),
                vantor::RemoveSelf::create()));
        }
        removeChildByTag(kThreadBackTag, true);
    });
    if (reply != nullptr) addChild(reply, kThreadReplyZ, kThreadReplyTag);
}

void TownScene::createLoginBonus(json11::Json loginBonus) {
    SankeyDiagramDataPoster::getInstance()->postData(15);
    if (LoginBonusLayer* bonus = LoginBonusLayer::create(loginBonus)) addChild(bonus, kLoginBonusZ);
}

// The first callback opens the purchase screen on this scene, and the result comes back through
// onFinishPurchase, which refreshes the coins only after a real purchase.
CoinLayer* TownScene::createCoinLayer() {
    return CoinLayer::create(
        CoinLayer::TYPE_PLUS_BUTTON,
        [this] {
            if (PurchaseLayer* purchase = PurchaseLayer::create([this](bool purchased) { onFinishPurchase(purchased); })) {
                addChild(purchase, kPurchaseZ, kPurchaseTag);
            }
        },
        vantor::Vec2(596, 1210));
}

void TownScene::onFinishPurchase(bool purchased) {
    if (purchased) onChangeCoinCount();
}

void TownScene::onChangeCoinCount() {
    QelConsoleUtil::Log("TownScene::onChangeCoinCount()");
    if (_top_layer == nullptr) return;
    // The coin display is a child of _top_layer, so searching the scene's own children would not
    // find it.
    if (auto* coin = dynamic_cast<CoinLayer*>(_top_layer->getChildByTag(kTopCoinTag))) coin->updateCoinDisplayRequest();
}

// The footer asks canTouchFooter through the first callback. The avatar callback ignores its
// string, since changeAvatar takes no argument.
FooterLayer* TownScene::createFooterLayer() {
    return FooterLayer::create([this] { return canTouchFooter(); }, [this](std::string) { changeAvatar(); },
                               [this] { onChangeCoinCount(); }, this);
}

vantor::Node* TownScene::createMotionLayer() {
    return MotionLayer::create([this] { return canTouchFooter(); },
                               [this](std::string motion) {
                                   if (_map_layer != nullptr) _map_layer->doMotion(motion);
                               });
}

vantor::Node* TownScene::createChannelListLayer() { return ChannelListLayer::create(); }

vantor::Node* TownScene::createAreaUserListLayer() { return AreaUserListLayer::create(); }

vantor::Node* TownScene::createPresentListLayer() { return PresentListLayer::create(); }

// Free when the own avatar has no known motion, an empty one or "pause"; any other motion gives
// false. The footer and the motion picker share this test, so a change here affects both.
bool TownScene::canTouchFooter() const {
    const std::optional<std::string> motion = getOwnAvatarMotion();
    return !motion || motion->empty() || *motion == "pause";
}

// No value means there is no map or no motion was reported, which canTouchFooter treats as free.
// The user id is stored as text and converted for the lookup.
std::optional<std::string> TownScene::getOwnAvatarMotion() const {
    if (_map_layer == nullptr) return std::nullopt;
    return _map_layer->getModelMotion(fromString<int>(SaveData::loadString("user_master_id")));
}

void TownScene::changeAvatar() {
    if (_map_layer != nullptr) _map_layer->changeAvatar();
}

// Leaves for the town overview. The socket is finished first, then the models and the tap effect
// are taken away, all before the one second fade begins, because this scene is still on screen
// during the fade.
void TownScene::onTouchMapButton() {
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
    if (!_is_create_finish) return;
    TalkSocketArea::finishSocket();
    if (_map_layer != nullptr) {
        _map_layer->removeModels();
        _map_layer->removeNpcModels();
    }
    removeChildByTag(kTapEffectTag, true);
    vantor::Director::getInstance()->replaceScene(vantor::TransitionFade::create(1.0f, AllTownScene::createScene()));
}
