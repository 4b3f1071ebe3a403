/*
 * Turns single events and whole gestures into synchronous calls on the event dispatcher. The
 * dispatcher is looked up through the director for each event, so an injector keeps no pointer to
 * it. Gestures call afterEvent() after each event, the last one included, while single events run
 * no frame of their own.
 */
#include "input/TouchInjector.h"

#include <algorithm>

#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"

namespace vantor {

TouchInjector::TouchInjector() = default;

EventDispatcher* TouchInjector::dispatcher() const { return Director::getInstance()->getEventDispatcher(); }

void TouchInjector::began(const Vec2& location, int id) { dispatcher()->dispatchTouchesBegan({{id, location}}); }

void TouchInjector::moved(const Vec2& location, int id) { dispatcher()->dispatchTouchesMoved({{id, location}}); }

void TouchInjector::ended(const Vec2& location, int id) { dispatcher()->dispatchTouchesEnded({{id, location}}); }

void TouchInjector::cancelled(const Vec2& location, int id) {
    dispatcher()->dispatchTouchesCancelled({{id, location}});
}

void TouchInjector::beganInView(const Vec2& viewLocation, int id) { began(convertViewToWorld(viewLocation), id); }

void TouchInjector::afterEvent() {
    // At 0 or below, a whole gesture is dispatched without a frame between its events.
    if (frameTime_ > 0.f) Director::getInstance()->mainLoop(frameTime_);
}

void TouchInjector::tap(const Vec2& location, int id) {
    began(location, id);
    afterEvent();
    ended(location, id);
    afterEvent();
}

void TouchInjector::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    // A count of 0 or less becomes one move, which also keeps the division below from dividing by
    // zero.
    steps = std::max(steps, 1);
    began(from, id);
    afterEvent();
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        // The last move uses the end point itself, since from + (to - from) can miss it by a float
        // rounding error.
        moved(i == steps ? to : from + (to - from) * t, id);
        afterEvent();
    }
    ended(to, id);
    afterEvent();
}

void TouchInjector::pinch(const Vec2& centre, float startDistance, float endDistance, int steps) {
    steps = std::max(steps, 1);
    auto fingers = [&](float distance) {
        // A distance of 100 around x 200 puts finger 0 at 150 and finger 1 at 250, both on the
        // centre's y.
        return std::vector<TouchPoint>{{0, centre - Vec2(distance / 2.f, 0.f)},
                                       {1, centre + Vec2(distance / 2.f, 0.f)}};
    };
    dispatcher()->dispatchTouchesBegan(fingers(startDistance));
    afterEvent();
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        // Both fingers travel in one call, so a listener can get them as one event. From 100 to
        // 200 in two steps, the distances are 150 and 200.
        dispatcher()->dispatchTouchesMoved(fingers(startDistance + (endDistance - startDistance) * t));
        afterEvent();
    }
    dispatcher()->dispatchTouchesEnded(fingers(endDistance));
    afterEvent();
}

} // namespace vantor
