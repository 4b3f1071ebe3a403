// The recognizer the screens use: follows at most two touches and turns them into
// taps, double taps, long presses, pans, pinches, rotations and swipes with fixed time
// and distance thresholds (the settings of TGestureRecognizer).
//
//  - A tap is a first touch shorter than the tap threshold whose every move event
//    stayed within the move tolerance; with double taps enabled and "tap requires
//    double tap recognition to fail" set, a single tap is reported only after the
//    double-tap interval, by the tap timer. A double tap is a second tap that begins
//    within the double-tap interval of the first's end and closer than 20 units.
//  - A long press is reported by the long-press timer when the first touch has not
//    moved at all by the long-press threshold.
//  - A pan is reported on every move of a lone first touch.
//  - Pinch and rotation compare the two fingers' current distance with their starting
//    distance, once both have moved.
//  - A swipe is a first touch that is no tap (it moved, or taps are off) and ended
//    within the swipe threshold.
// A third finger is logged and ignored. Touch times come from TGestureClock.
//
// The two timers are one-shot schedules on the director's scheduler with the
// recognizer as target. The recognizer withdraws both when it is destroyed, so a timer
// never reaches a recognizer that is gone.
//
// Main thread only.
#pragma once

#include "Tools/TGestureRecognizer.h"
#include "math/Math.h"

class TSimpleGestureRecognizer : public TGestureRecognizer {
public:
    TSimpleGestureRecognizer();
    ~TSimpleGestureRecognizer() override;

    /// The base settings, then every held touch and gesture released. True.
    bool init() override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// The long-press timer.
    void onLongPressActivate(float dt);
    /// The tap timer: reports the pending single tap.
    void onTapActivate(float dt);

    /// TGestureClock::now().
    static double getCurrentTime();

    // Inspection (tests).
    vantor::Touch* getFirstTouch() const { return _first_touch; }
    vantor::Touch* getSecondTouch() const { return _second_touch; }
    bool isTapPending() const { return _tap_pending; }

private:
    void releaseAll();
    void unscheduleTimers();
    template <class T>
    static void releaseAndClear(T*& ref) {
        if (ref) ref->release();
        ref = nullptr;
    }

    vantor::Touch* _first_touch = nullptr;  // retained
    vantor::Vec2 _first_start, _first_previous, _first_current;
    bool _first_moved = false;
    double _first_begin_time = 0.0;
    double _first_end_time = 0.0;

    vantor::Touch* _second_touch = nullptr;  // retained
    vantor::Vec2 _second_start, _second_previous, _second_current;
    bool _second_moved = false;

    TGestureTap* _pending_tap = nullptr;  // owned
    bool _tap_candidate = false;
    double _pending_tap_time = 0.0;
    bool _tap_pending = false;
    bool _long_press_armed = false;

    TGesturePan* _pan = nullptr;            // owned
    TGesturePinch* _pinch = nullptr;        // owned
    TGestureRotation* _rotation = nullptr;  // owned
};
