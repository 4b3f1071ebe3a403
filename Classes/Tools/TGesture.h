// Gesture objects and the handler interface of the gesture toolkit (see
// TGestureRecognizer.h).
//
// A recognizer makes each gesture with a count of one and releases it when it is done
// with it; a handler that keeps a gesture beyond the call retains it.
#pragma once

#include "base/Ref.h"
#include "math/Math.h"

/// A recognised gesture: its id (per kind; 0 until set) and where it happened (world).
class TGesture : public vantor::Ref {
public:
    TGesture() = default;
    ~TGesture() override = default;

    virtual int getID() { return _id; }
    virtual void setID(int id) { _id = id; }
    virtual vantor::Vec2& getLocation() { return _location; }
    virtual void setLocation(const vantor::Vec2& location) { _location = location; }

private:
    int _id = 0;
    vantor::Vec2 _location;
};

/// A tap: 1 click for a single tap, 2 for a double tap.
class TGestureTap : public TGesture {
public:
    virtual int getNumClicks() { return _num_clicks; }
    virtual void setNumClicks(int clicks) { _num_clicks = clicks; }

private:
    int _num_clicks = 0;
};

/// A long press; the threshold is the time that was waited, in seconds.
class TGestureLongPress : public TGesture {
public:
    virtual float getThreshold() { return _threshold; }
    virtual void setThreshold(float threshold) { _threshold = threshold; }

private:
    float _threshold = 0.f;
};

/// A pan step; the translation is the movement since the previous move event.
class TGesturePan : public TGesture {
public:
    virtual vantor::Vec2 getTranslation() { return _translation; }
    virtual void setTranslation(const vantor::Vec2& translation) { _translation = translation; }

private:
    vantor::Vec2 _translation;
};

/// A pinch; the scale is the fingers' distance now over their starting distance.
class TGesturePinch : public TGesture {
public:
    virtual float getScale() { return _scale; }
    virtual void setScale(float scale) { _scale = scale; }

private:
    float _scale = 0.f;
};

/// A rotation; the signed angle from the start in degrees, positive clockwise.
class TGestureRotation : public TGesture {
public:
    virtual float getRotation() { return _rotation; }
    virtual void setRotation(float rotation) { _rotation = rotation; }

private:
    float _rotation = 0.f;
};

/// A swipe: where the finger left the screen and the seconds from touch down to up.
class TGestureSwipe : public TGesture {
public:
    virtual vantor::Vec2 getEndLocation() { return _end_location; }
    virtual void setEndLocation(const vantor::Vec2& location) { _end_location = location; }
    virtual float getDuration() { return _duration; }
    virtual void setDuration(float duration) { _duration = duration; }

private:
    vantor::Vec2 _end_location;
    float _duration = 0.f;
};

/// What a recognizer reports to. Every operation does nothing and returns false by
/// default; the recognizer ignores the result.
class TGestureHandler {
public:
    virtual ~TGestureHandler() = default;
    virtual bool onGestureTap(TGestureTap* gesture) {
        (void)gesture;
        return false;
    }
    virtual bool onGestureLongPress(TGestureLongPress* gesture) {
        (void)gesture;
        return false;
    }
    virtual bool onGesturePan(TGesturePan* gesture) {
        (void)gesture;
        return false;
    }
    virtual bool onGesturePinch(TGesturePinch* gesture) {
        (void)gesture;
        return false;
    }
    virtual bool onGestureRotation(TGestureRotation* gesture) {
        (void)gesture;
        return false;
    }
    virtual bool onGestureSwipe(TGestureSwipe* gesture) {
        (void)gesture;
        return false;
    }
};
