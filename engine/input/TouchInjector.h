// Test hook: feeds touches through the director's real event dispatcher, at design
// coordinates (world, y up), as the host feeds the mouse and the phone its fingers.
//
// Single events (began / moved / ended / cancelled with a finger id) and gestures:
//   tap(p)              began and ended at p;
//   drag(a, b, steps)   began at a, `steps` moves in equal parts to b, ended at b;
//   pinch(...)          two fingers (ids 0 and 1) on a horizontal line through a
//                       centre, from one distance to another, moving together.
// With a frame time set (setFrameTime), one director frame of that dt runs after every
// event of a gesture, so held-time and per-frame logic sees time pass between them.
// View coordinates (origin top-left) are accepted by the *InView forms.
#pragma once

#include "math/Math.h"

namespace vantor {

class EventDispatcher;

class TouchInjector {
public:
    /// Feeds the dispatcher of the current director.
    TouchInjector();

    void began(const Vec2& location, int id = 0);
    void moved(const Vec2& location, int id = 0);
    void ended(const Vec2& location, int id = 0);
    void cancelled(const Vec2& location, int id = 0);
    void beganInView(const Vec2& viewLocation, int id = 0);

    void tap(const Vec2& location, int id = 0);
    void drag(const Vec2& from, const Vec2& to, int steps, int id = 0);
    /// Two fingers at centre ± distance/2 on x: from startDistance to endDistance in
    /// `steps` moves of both fingers at once.
    void pinch(const Vec2& centre, float startDistance, float endDistance, int steps);

    /// dt of the frame run after each gesture event; 0 (the default) runs none.
    void setFrameTime(float dt) { frameTime_ = dt; }

private:
    void afterEvent();
    EventDispatcher* dispatcher() const;
    float frameTime_ = 0.f;
};

} // namespace vantor
