/*
 * Holds the parts a concrete recognizer builds on: a replaceable clock, the default settings, and
 * the step that records a gesture's id and passes the gesture to the handler. The next id is
 * worked out from the last one fired, so asking twice without firing gives the same number.
 */
#include "Tools/TGestureRecognizer.h"

#include <sys/time.h>

#include <climits>

namespace {
// A static local is built on first use, so a source can be set even during another file's static
// initialisation.
std::function<double()>& clockSource() {
    static std::function<double()> source;
    return source;
}
} // namespace

double TGestureClock::now() {
    if (clockSource()) return clockSource()();
    struct timeval tv {};
    while (::gettimeofday(&tv, nullptr) != 0) {
    }
    // A double is needed: near 1.7 billion seconds a float moves in steps of 128 seconds.
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

void TGestureClock::setSource(const std::function<double()>& source) { clockSource() = source; }

TGestureRecognizer::TGestureRecognizer() = default;
TGestureRecognizer::~TGestureRecognizer() = default;

// Must run before the handler and any options are set, as it drops the handler and overwrites the
// options.
bool TGestureRecognizer::init() {
    _tap_enabled = true;
    _double_tap_enabled = true;
    _long_press_enabled = true;
    _pan_enabled = true;
    _pinch_enabled = true;
    _rotation_enabled = true;
    _swipe_enabled = true;
    _tap_finger_move_tolerance = vantor::Vec2(10.f, 10.f);
    _tap_threshold = 1.0f;
    _double_tap_interval = 0.3f;
    _long_press_threshold = 1.0f;
    _tap_requires_double_tap_recognition_to_fail = true;
    _rotation_fingers_distance_change_tolerance = 0.5f;
    _pinch_fingers_distance_change_tolerance = 0.1f;
    _swipe_threshold = 0.3f;
    _last_tap_id = -1;
    _last_long_press_id = -1;
    _last_pan_id = -1;
    _last_pinch_id = -1;
    _last_rotation_id = -1;
    _last_swipe_id = -1;
    _gesture_handler = nullptr;
    return true;
}

// INT_MAX is caught before the addition because signed overflow is undefined. So -1 gives 0, 4
// gives 5, and -7 gives -6, which becomes 0.
int TGestureRecognizer::nextId(int last) {
    if (last == INT_MAX) return 0;
    const int next = last + 1;
    return next < 0 ? 0 : next;
}

void TGestureRecognizer::fireTapEvent(TGestureTap* gesture) {
    // Recorded even with no handler. A handler that asks for the next id during the call already
    // gets the following one: 5 after a tap with id 4.
    _last_tap_id = gesture->getID();
    if (_gesture_handler) _gesture_handler->onGestureTap(gesture);
}

void TGestureRecognizer::fireLongPressEvent(TGestureLongPress* gesture) {
    _last_long_press_id = gesture->getID();
    if (_gesture_handler) _gesture_handler->onGestureLongPress(gesture);
}

void TGestureRecognizer::firePanEvent(TGesturePan* gesture) {
    _last_pan_id = gesture->getID();
    if (_gesture_handler) _gesture_handler->onGesturePan(gesture);
}

void TGestureRecognizer::firePinchEvent(TGesturePinch* gesture) {
    _last_pinch_id = gesture->getID();
    if (_gesture_handler) _gesture_handler->onGesturePinch(gesture);
}

void TGestureRecognizer::fireRotationEvent(TGestureRotation* gesture) {
    _last_rotation_id = gesture->getID();
    if (_gesture_handler) _gesture_handler->onGestureRotation(gesture);
}

void TGestureRecognizer::fireSwipeEvent(TGestureSwipe* gesture) {
    _last_swipe_id = gesture->getID();
    if (_gesture_handler) _gesture_handler->onGestureSwipe(gesture);
}
