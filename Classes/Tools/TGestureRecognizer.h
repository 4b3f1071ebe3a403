// The gesture toolkit's recognizer base: the settings, the last id of each gesture
// kind and the handler the gestures are reported to.
//
// A recognizer is not a node and listens to no touch itself: its owner keeps a touch
// listener and forwards each touch event to it. Calling order: construct, init(),
// setGestureHandler(owner), optional setters, then forward began / moved / ended /
// cancelled. The handler is not owned.
//
// Ids: each fire*Event stores the gesture's id as its kind's last id (a double tap
// counts as a tap) before it calls the handler; getNext*ID gives the last id plus one
// (0 when that is negative, also when it would overflow), so the first gesture of each
// kind gets id 0.
#pragma once

#include <functional>

#include "Tools/TGesture.h"
#include "base/Ref.h"

namespace vantor {
class Event;
class Touch;
}

/// The clock the gesture tools time touches with: the wall clock in seconds (with
/// microseconds), or a source set by tests.
class TGestureClock {
public:
    /// Seconds; the wall clock unless a source is set.
    static double now();
    /// Replaces the wall clock (tests); an empty function restores it.
    static void setSource(const std::function<double()>& source);

private:
    TGestureClock() = delete;
};

class TGestureRecognizer : public vantor::Ref {
public:
    TGestureRecognizer();
    ~TGestureRecognizer() override;

    virtual bool getTapEnabled() { return _tap_enabled; }
    virtual void setTapEnabled(bool enabled) { _tap_enabled = enabled; }
    virtual bool getDoubleTapEnabled() { return _double_tap_enabled; }
    virtual void setDoubleTapEnabled(bool enabled) { _double_tap_enabled = enabled; }
    virtual bool getLongPressEnabled() { return _long_press_enabled; }
    virtual void setLongPressEnabled(bool enabled) { _long_press_enabled = enabled; }
    virtual bool getPanEnabled() { return _pan_enabled; }
    virtual void setPanEnabled(bool enabled) { _pan_enabled = enabled; }
    virtual bool getPinchEnabled() { return _pinch_enabled; }
    virtual void setPinchEnabled(bool enabled) { _pinch_enabled = enabled; }
    virtual bool getRotationEnabled() { return _rotation_enabled; }
    virtual void setRotationEnabled(bool enabled) { _rotation_enabled = enabled; }
    virtual bool getSwipeEnabled() { return _swipe_enabled; }
    virtual void setSwipeEnabled(bool enabled) { _swipe_enabled = enabled; }
    /// Largest x and y movement of one move event that still counts as a tap.
    virtual vantor::Vec2 getTapFingerMoveTolerance() { return _tap_finger_move_tolerance; }
    virtual void setTapFingerMoveTolerance(const vantor::Vec2& tolerance) { _tap_finger_move_tolerance = tolerance; }
    /// A touch shorter than this (seconds) can be a tap.
    virtual float getTapThreshold() { return _tap_threshold; }
    virtual void setTapThreshold(float seconds) { _tap_threshold = seconds; }
    /// Seconds from the end of a tap within which the next one begins a double tap.
    virtual float getDoubleTapInterval() { return _double_tap_interval; }
    virtual void setDoubleTapInterval(float seconds) { _double_tap_interval = seconds; }
    /// Seconds a still touch is held before a long press.
    virtual float getLongPressThreshold() { return _long_press_threshold; }
    virtual void setLongPressThreshold(float seconds) { _long_press_threshold = seconds; }
    /// When true, a single tap waits the double-tap interval before it is reported.
    virtual bool getTapRequiresDoubleTapRecognitionToFail() { return _tap_requires_double_tap_recognition_to_fail; }
    virtual void setTapRequiresDoubleTapRecognitionToFail(bool requires) {
        _tap_requires_double_tap_recognition_to_fail = requires;
    }
    /// A rotation is reported while the fingers' distance changed by less than this ratio.
    virtual float getRotationFingersDistanceChangeTolerance() { return _rotation_fingers_distance_change_tolerance; }
    virtual void setRotationFingersDistanceChangeTolerance(float ratio) {
        _rotation_fingers_distance_change_tolerance = ratio;
    }
    /// A pinch is reported once the fingers' distance changed by more than this ratio.
    virtual float getPinchFingersDistanceChangeTolerance() { return _pinch_fingers_distance_change_tolerance; }
    virtual void setPinchFingersDistanceChangeTolerance(float ratio) {
        _pinch_fingers_distance_change_tolerance = ratio;
    }
    /// A moved touch shorter than this (seconds) is a swipe.
    virtual float getSwipeThreshold() { return _swipe_threshold; }
    virtual void setSwipeThreshold(float seconds) { _swipe_threshold = seconds; }

    virtual int getLastTapID() { return _last_tap_id; }
    virtual int getLastLongPressID() { return _last_long_press_id; }
    virtual int getLastPanID() { return _last_pan_id; }
    virtual int getLastPinchID() { return _last_pinch_id; }
    virtual int getLastRotationID() { return _last_rotation_id; }
    virtual int getLastSwipeID() { return _last_swipe_id; }
    virtual TGestureHandler* getGestureHandler() { return _gesture_handler; }
    virtual void setGestureHandler(TGestureHandler* handler) { _gesture_handler = handler; }

    /// Every setting to its default, every last id to -1, no handler. True.
    virtual bool init();

    /// Always false: the owner decides whether its listener claims the touch.
    virtual bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) = 0;
    virtual void onTouchMoved(vantor::Touch* touch, vantor::Event* event) = 0;
    virtual void onTouchEnded(vantor::Touch* touch, vantor::Event* event) = 0;
    virtual void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) = 0;

    virtual void fireTapEvent(TGestureTap* gesture);
    virtual void fireLongPressEvent(TGestureLongPress* gesture);
    virtual void firePanEvent(TGesturePan* gesture);
    virtual void firePinchEvent(TGesturePinch* gesture);
    virtual void fireRotationEvent(TGestureRotation* gesture);
    virtual void fireSwipeEvent(TGestureSwipe* gesture);

    int getNextTapID() const { return nextId(_last_tap_id); }
    int getNextLongPressID() const { return nextId(_last_long_press_id); }
    int getNextPanID() const { return nextId(_last_pan_id); }
    int getNextPinchID() const { return nextId(_last_pinch_id); }
    int getNextRotationID() const { return nextId(_last_rotation_id); }
    int getNextSwipeID() const { return nextId(_last_swipe_id); }

private:
    static int nextId(int last);

    bool _tap_enabled = true;
    bool _double_tap_enabled = true;
    bool _long_press_enabled = true;
    bool _pan_enabled = true;
    bool _pinch_enabled = true;
    bool _rotation_enabled = true;
    bool _swipe_enabled = true;
    vantor::Vec2 _tap_finger_move_tolerance;
    float _tap_threshold = 0.f;
    float _double_tap_interval = 0.f;
    float _long_press_threshold = 0.f;
    bool _tap_requires_double_tap_recognition_to_fail = true;
    float _rotation_fingers_distance_change_tolerance = 0.f;
    float _pinch_fingers_distance_change_tolerance = 0.f;
    float _swipe_threshold = 0.f;

    int _last_tap_id = -1;
    int _last_long_press_id = -1;
    int _last_pan_id = -1;
    int _last_pinch_id = -1;
    int _last_rotation_id = -1;
    int _last_swipe_id = -1;
    TGestureHandler* _gesture_handler = nullptr;
};
