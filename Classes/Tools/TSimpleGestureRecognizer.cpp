/*
 * Turns the events of up to two touches into gesture objects and hands them to the inherited fire
 * methods. A touch takes the first free slot when it begins; its moves update that slot and report
 * pans, pinches and rotations at once, while taps, double taps and swipes are decided when a lone
 * first touch ends. Two one-shot timers serve the long press and the single tap that must wait for
 * a possible second one. A timer that fires late learns from _long_press_armed or _tap_pending
 * whether its gesture still counts. Touches and gestures kept in members hold a reference count
 * that must be given back.
 */
#include "Tools/TSimpleGestureRecognizer.h"

#include <cfloat>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "input/Touch.h"

using vantor::Touch;
using vantor::Vec2;

namespace {

// Angles are computed in radians but reported in degrees: 1.5708 becomes 90.
constexpr float kRadiansToDegrees = 57.29578f;
// A second tap closer than 20 units (squared) to the first can make a double tap.
constexpr float kDoubleTapDistanceSquared = 400.f;

// Left squared because the double-tap check needs no root; onTouchMoved takes the root of a ratio
// of two such values.
float squaredDistance(const Vec2& a, const Vec2& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// v normalised, or zero when it is too short to have a direction.
Vec2 normalised(const Vec2& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length < FLT_EPSILON) return Vec2(0.f, 0.f);
    return Vec2(v.x / length, v.y / length);
}

// The signed angle (radians) from a to b.
float signedAngle(const Vec2& a, const Vec2& b) {
    const Vec2 na = normalised(a), nb = normalised(b);
    const float cross = na.x * nb.y - na.y * nb.x;
    const float dot = na.x * nb.x + na.y * nb.y;
    // A vector without direction makes both terms zero, and atan2(0, 0) is 0, so a finger standing
    // on the centre counts as not turned.
    return std::atan2(cross, dot);
}

// Null when there is no director, so each caller tests the result before it touches a timer.
vantor::Scheduler* scheduler() {
    return vantor::Director::hasInstance() ? vantor::Director::getInstance()->getScheduler() : nullptr;
}

} // namespace

TSimpleGestureRecognizer::TSimpleGestureRecognizer() = default;

TSimpleGestureRecognizer::~TSimpleGestureRecognizer() {
    // The scheduler holds no count on a plain object: withdraw the timers so that a
    // late one cannot reach this recognizer.
    unscheduleTimers();
    releaseAll();
}

double TSimpleGestureRecognizer::getCurrentTime() { return TGestureClock::now(); }

// Timers already scheduled are left to run out: with both flags cleared they return without
// reporting anything.
bool TSimpleGestureRecognizer::init() {
    TGestureRecognizer::init();
    releaseAll();
    _tap_candidate = false;
    _tap_pending = false;
    _long_press_armed = false;
    return true;
}

void TSimpleGestureRecognizer::releaseAll() {
    releaseAndClear(_first_touch);
    releaseAndClear(_second_touch);
    releaseAndClear(_pending_tap);
    releaseAndClear(_pan);
    releaseAndClear(_pinch);
    releaseAndClear(_rotation);
}

// An entry is identified by selector and target together, so these pairs must match the ones given
// to schedule.
void TSimpleGestureRecognizer::unscheduleTimers() {
    if (auto* s = scheduler()) {
        s->unschedule(VANTOR_SCHEDULE_SELECTOR(TSimpleGestureRecognizer::onLongPressActivate), this);
        s->unschedule(VANTOR_SCHEDULE_SELECTOR(TSimpleGestureRecognizer::onTapActivate), this);
    }
}

// Fills the first slot before the second. If the first finger lifts while the second stays down,
// the second keeps its slot and the next new finger becomes the first touch. The result is false
// for every touch, followed or not.
bool TSimpleGestureRecognizer::onTouchBegan(Touch* touch, vantor::Event*) {
    if (!touch) return false;
    if (!_first_touch) {
        touch->retain();
        _first_touch = touch;
        // The start position stays fixed for the whole touch: taps, long presses and swipes are
        // located by it, and pinch and rotation measure against it.
        _first_start = _first_previous = _first_current = touch->getLocation();
        _first_moved = false;
        _first_begin_time = _first_end_time = getCurrentTime();
        _tap_candidate = true;
        _long_press_armed = false;
        if (getLongPressEnabled() && !_second_touch) {
            if (auto* s = scheduler()) {
                const auto selector = VANTOR_SCHEDULE_SELECTOR(TSimpleGestureRecognizer::onLongPressActivate);
                // A timer left from an earlier short touch would fire too early for this one, so
                // it is withdrawn and the full threshold starts again.
                s->unschedule(selector, this);
                s->schedule(selector, this, 0.f, 0, getLongPressThreshold(), false);
            }
            // Set even without a scheduler, so that the handler still reports when it is called
            // directly.
            _long_press_armed = true;
        }
    } else if (!_second_touch) {
        touch->retain();
        _second_touch = touch;
        _second_start = _second_previous = _second_current = touch->getLocation();
        _second_moved = false;
    } else {
        vantor::log("TouchBegan: More than 2 fingers are used - Ignored");
    }
    return false;
}

// Touches are matched by id, not by pointer. The slot is updated first, because the two-finger
// part below works on the stored positions of both fingers.
void TSimpleGestureRecognizer::onTouchMoved(Touch* touch, vantor::Event*) {
    if (!touch) return;
    if (_first_touch && touch->getId() == _first_touch->getId()) {
        // Any move event, however small, rules out the long press, while a tap survives moves
        // within the tolerance.
        _first_moved = true;
        _first_previous = _first_current;
        _first_current = touch->getLocation();
        if ((getTapEnabled() || getDoubleTapEnabled()) && _tap_candidate) {
            // The tolerance applies to each move event on its own.
            const Vec2 delta = touch->getDelta();
            const Vec2 tolerance = getTapFingerMoveTolerance();
            // One move beyond the tolerance on either axis settles it: the flag is not raised
            // again until a new first touch begins.
            if (std::fabs(delta.x) > tolerance.x || std::fabs(delta.y) > tolerance.y) _tap_candidate = false;
        }
        // No pan is reported while a second finger is down, yet _first_previous keeps following.
        // The first pan after that finger lifts therefore carries one step, not the whole distance
        // covered meanwhile.
        if (getPanEnabled() && !_second_touch) {
            if (!_pan) {
                _pan = new TGesturePan();
                _pan->setID(getNextPanID());
            }
            _pan->setLocation(_first_current);
            _pan->setTranslation(_first_current - _first_previous);
            firePanEvent(_pan);
        }
    } else if (_second_touch && touch->getId() == _second_touch->getId()) {
        _second_moved = true;
        _second_previous = _second_current;
        _second_current = touch->getLocation();
    } else {
        vantor::log("TouchMoved: More than 2 fingers are used - Ignored");
    }

    // Until both fingers have moved, one of them still stands at its start and no pinch or
    // rotation is judged.
    if (!(_first_touch && _second_touch && _first_moved && _second_moved)) return;
    const float d1 = squaredDistance(_first_start, _second_start);
    const float d2 = squaredDistance(_first_current, _second_current);
    // Fingers that start or stand on one point have no distance to compare.
    if (!(d1 > 0.f) || !(d2 > 0.f)) return;
    // The relative change is start distance over current distance. From 100 to 200 units it is
    // |0.5 - 1| = 0.5; from 100 to 50 it is |2 - 1| = 1, so closing the fingers passes a tolerance
    // sooner than spreading them.
    const float change = std::fabs(std::sqrt(d1 / d2) - 1.f);
    const Vec2 startCentre = (_first_start + _second_start) * 0.5f;

    if (getPinchEnabled() && change > getPinchFingersDistanceChangeTolerance()) {
        // The scale is the inverse ratio, current over start: 100 to 200 units gives 2. It is
        // measured from the start of the touches, not from the last event.
        const float scale = std::sqrt(d2 / d1);
        // The centre is fixed when the gesture object is made and reused until it is released, so
        // the reported location does not drift with the fingers.
        const Vec2 centre = _pinch ? _pinch->getLocation() : startCentre;
        if (!_pinch) {
            _pinch = new TGesturePinch();
            _pinch->setID(getNextPinchID());
        }
        _pinch->setLocation(centre);
        _pinch->setScale(scale);
        firePinchEvent(_pinch);
    }
    // Tested independently of the pinch: depending on the two tolerances, one move can report
    // both, either or neither.
    if (getRotationEnabled() && change < getRotationFingersDistanceChangeTolerance()) {
        const Vec2 centre = _rotation ? _rotation->getLocation() : startCentre;
        // Measured from the current direction back to the start, so a finger going from (1, 0) to
        // (0, 1) about the centre gives -90 degrees.
        const float a1 = signedAngle(_first_current - centre, _first_start - centre);
        const float a2 = signedAngle(_second_current - centre, _second_start - centre);
        // The finger that turned further decides, sign included: -10 and -30 degrees report -30.
        // This lets one finger act as a near pivot.
        const float value = (std::fabs(a1) > std::fabs(a2) ? a1 : a2) * kRadiansToDegrees;
        if (!_rotation) {
            _rotation = new TGestureRotation();
            _rotation->setID(getNextRotationID());
        }
        _rotation->setLocation(centre);
        _rotation->setRotation(value);
        fireRotationEvent(_rotation);
    }
}

// Tap, double tap and swipe are judged here, and just when the first touch ends with no second one
// down. Afterwards the slot and the gestures that depended on it are released.
void TSimpleGestureRecognizer::onTouchEnded(Touch* touch, vantor::Event*) {
    if (!touch) return;
    // The handler may release its owner's last count on us while we report.
    vantor::RefPtr<TSimpleGestureRecognizer> hold(this);
    if (_first_touch && touch->getId() == _first_touch->getId()) {
        if (!_second_touch) {
            _long_press_armed = false;
            _first_current = touch->getLocation();
            _first_end_time = getCurrentTime();
            if ((getTapEnabled() || getDoubleTapEnabled()) && _tap_candidate) {
                // The count of the earlier tap moves to this local and the member is emptied, so a
                // handler that runs during the reports cannot release it a second time.
                TGestureTap* previous = _pending_tap;
                const double previousTime = _pending_tap_time;
                _pending_tap = nullptr;
                // A candidate held too long is dropped; it does not fall through to the swipe
                // branch.
                if (getTapThreshold() > _first_end_time - _first_begin_time) {
                    auto* tap = new TGestureTap();
                    tap->setID(getNextTapID());
                    tap->setLocation(_first_start);
                    tap->setNumClicks(1);
                    // Both limits are strict. With an interval of 0.3 s, a tap that ended at 10.0
                    // and one begun at 10.2 differ by 0.2 and match in time; an offset of (12, 16)
                    // gives 144 + 256 = 400 and fails on distance.
                    const bool isDouble =
                        getDoubleTapEnabled() && previous &&
                        getDoubleTapInterval() > _first_begin_time - previousTime &&
                        squaredDistance(previous->getLocation(), _first_start) < kDoubleTapDistanceSquared;
                    if (getTapEnabled()) {
                        bool fireNow = false;
                        if (isDouble) {
                            // When single taps wait for the double tap to fail, the second tap is
                            // reported as a double tap alone; otherwise a one-click event goes out
                            // before the two-click one.
                            fireNow = !getTapRequiresDoubleTapRecognitionToFail();
                        } else if (!getDoubleTapEnabled()) {
                            fireNow = true;
                        } else if (getTapRequiresDoubleTapRecognitionToFail()) {
                            if (auto* s = scheduler()) {
                                const auto selector = VANTOR_SCHEDULE_SELECTOR(TSimpleGestureRecognizer::onTapActivate);
                                // Restarted so that the newest tap gets the full interval; an
                                // older timer would report it too early.
                                s->unschedule(selector, this);
                                s->schedule(selector, this, 0.f, 0, getDoubleTapInterval(), false);
                            }
                            _tap_pending = true;
                        } else {
                            fireNow = true;
                        }
                        if (fireNow) {
                            _tap_pending = false;
                            fireTapEvent(tap);
                        }
                    }
                    if (isDouble) {
                        // The waiting single tap has turned into a double tap, so a tap timer
                        // still running must find nothing to report.
                        _tap_pending = false;
                        auto* doubleTap = new TGestureTap();
                        doubleTap->setID(getNextTapID());
                        doubleTap->setLocation(tap->getLocation());
                        doubleTap->setNumClicks(2);
                        fireTapEvent(doubleTap);
                        doubleTap->release();
                    }
                    // An unmatched tap is kept as the possible first half of a double tap, and its
                    // count passes to _pending_tap. A tap that completed a pair is released, so a
                    // third quick tap starts a new pair.
                    if (getDoubleTapEnabled() && !isDouble) {
                        releaseAndClear(_pending_tap);  // a handler may have left one meanwhile
                        _pending_tap = tap;
                        _pending_tap_time = _first_end_time;
                    } else {
                        tap->release();
                    }
                }
                if (previous) previous->release();
            } else if (getSwipeEnabled()) {
                const float duration = static_cast<float>(_first_end_time - _first_begin_time);
                if (getSwipeThreshold() > duration) {
                    auto* swipe = new TGestureSwipe();
                    swipe->setID(getNextSwipeID());
                    swipe->setLocation(_first_start);
                    swipe->setEndLocation(_first_current);
                    swipe->setDuration(duration);
                    fireSwipeEvent(swipe);
                    swipe->release();
                }
            }
        }
        releaseAndClear(_first_touch);
        releaseAndClear(_pan);
        releaseAndClear(_pinch);
        releaseAndClear(_rotation);
    } else if (_second_touch && touch->getId() == _second_touch->getId()) {
        // The first touch goes on alone and keeps its pan object, so later pan events carry the
        // same id.
        releaseAndClear(_second_touch);
        releaseAndClear(_pinch);
        releaseAndClear(_rotation);
    } else {
        vantor::log("TouchEnded: More than 2 fingers are used - Ignored");
    }
}

// Frees the slot without judging a tap or swipe. With the first slot empty, a long-press timer
// that still fires returns at once.
void TSimpleGestureRecognizer::onTouchCancelled(Touch* touch, vantor::Event*) {
    if (!touch) return;
    if (_first_touch && touch->getId() == _first_touch->getId()) {
        releaseAndClear(_first_touch);
    } else if (_second_touch && touch->getId() == _second_touch->getId()) {
        releaseAndClear(_second_touch);
    } else {
        vantor::log("TouchCancelled: More than 2 fingers are used - Ignored");
    }
}

// The timer is not withdrawn when a finger lifts or moves, so these conditions decide whether the
// press still holds.
void TSimpleGestureRecognizer::onLongPressActivate(float) {
    if (!_long_press_armed || !_first_touch || _first_moved) return;
    vantor::RefPtr<TSimpleGestureRecognizer> hold(this);
    auto* press = new TGestureLongPress();
    press->setID(getNextLongPressID());
    press->setLocation(_first_start);
    press->setThreshold(getLongPressThreshold());
    fireLongPressEvent(press);
    press->release();
}

void TSimpleGestureRecognizer::onTapActivate(float) {
    if (!_tap_pending || !_pending_tap) return;
    vantor::RefPtr<TSimpleGestureRecognizer> hold(this);
    // A second count keeps the tap alive through the report, even if the handler causes
    // _pending_tap to be released.
    vantor::RefPtr<TGestureTap> tap(_pending_tap);
    fireTapEvent(tap.get());
}
