// Touch dispatch: the one per director object that hands touches to the registered
// listeners, and the entry points through which the host (mouse, platform touches) and
// tests (TouchInjector) feed touches in.
//
// Touches are fed between frames, in world coordinates (design units, y up).
//
// Order of the listeners for each began (front-most first):
//   1. fixed-priority listeners with a negative priority, lowest value first;
//   2. scene-graph-priority listeners in reverse draw order: higher global z first;
//      within one global z, reverse visit order of the running scene (a child with
//      z >= 0 before its parent, a parent before its children with z < 0, later
//      siblings before earlier ones). The visit order here counts invisible nodes and
//      nodes at scale 0 too: touch is not filtered by visibility or scale.
//      Several listeners on one node: in the order they were registered.
//   3. fixed-priority listeners with a positive priority, lowest value first.
//   Equal fixed priorities: in registration order. Priority 0 is the scene graph's.
// One-by-one listeners are called in that order for each touch on its own; then the
// all-at-once listeners, in the same order, with the touches no swallowing listener
// claimed.
//
// Skipped at call time: listeners that are disabled or no longer registered, and
// scene-graph listeners whose node is not running (a node built in init and not yet
// added waits for its entry) or lies outside the running scene's tree.
//
// Claims: a one-by-one listener whose began returns true claims the touch; when it
// swallows, the began dispatch of that touch ends there. The moved, ended and
// cancelled calls of a touch go only to its claimers, in the order they claimed it
// (the skip rules above still apply, so disabling a listener mid-touch stops its
// calls).
//
// Changes during dispatch are safe: the order is fixed when an event starts, so
// listeners registered meanwhile do not get the event in hand; a listener may remove
// itself, its node or any ancestor inside its own callback (the listener and its node
// are held for the call). Removing a node with cleanup removes its listeners; a node's
// destruction does too; removal without cleanup keeps them for the next entry.
//
// While a scene transition runs, a began is ignored (the touch is not tracked); moved,
// ended and cancelled of touches that began before still reach their claimers, so
// that pressed widgets are released.
//
// During dispatch the running scene's default camera is the visiting camera.
//
// Finger ids: a began with the id of a touch still down is refused (engine assertion
// line); moved / ended / cancelled of an unknown id are ignored.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "input/Event.h"
#include "math/Math.h"

namespace vantor {

class EventListener;
class Node;
class Touch;

/// A finger and where it is (world coordinates).
struct TouchPoint {
    int id = 0;
    Vec2 location;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // --- Registration ---
    /// Registers listener in the scene-graph order of node. The dispatcher holds the
    /// listener; the node is not held (its listeners go away with it).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Registers listener at a fixed priority (not 0; see the order above).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Unregisters listener (a listener not registered is ignored).
    void removeEventListener(EventListener* listener);
    /// Unregisters every listener of node (and of its whole subtree when recursive).
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();
    /// Registered listeners (any state).
    size_t getListenerCount() const { return listeners_.size(); }

    // --- Touch input (host and tests) ---
    void dispatchTouchesBegan(const std::vector<TouchPoint>& touches);
    void dispatchTouchesMoved(const std::vector<TouchPoint>& touches);
    void dispatchTouchesEnded(const std::vector<TouchPoint>& touches);
    void dispatchTouchesCancelled(const std::vector<TouchPoint>& touches);
    /// The touch of a finger that is down, or null.
    Touch* getActiveTouch(int id) const;
    size_t getActiveTouchCount() const { return active_.size(); }
    /// Cancels every touch that is down, through the normal cancelled dispatch (focus loss).
    void cancelAllTouches();

    // --- Inspection (tests) ---
    /// The listeners a began would reach now, in dispatch order (skip rules applied,
    /// except that disabled listeners are listed).
    std::vector<EventListener*> getListenersInDispatchOrder() const;
    /// getListenersInDispatchOrder() as text, one line per listener:
    /// `OneByOne node=Layer name="popup" tag=-1 swallow=1 enabled=1` or
    /// `AllAtOnce fixed=100 enabled=1`.
    std::string dumpListeners() const;

private:
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<EventListener>> claimers;
        bool swallowed = false;
    };
    void addListener(EventListener* listener);
    std::vector<RefPtr<EventListener>> orderedListeners() const;
    bool isCallable(const EventListener* listener) const;
    void dispatchFollowUp(EventTouch::EventCode code, const std::vector<TouchPoint>& touches);
    void callAllAtOnce(EventTouch::EventCode code, const std::vector<RefPtr<EventListener>>& order,
                       const std::vector<Touch*>& touches);

    std::vector<RefPtr<EventListener>> listeners_;
    std::map<int, std::shared_ptr<ActiveTouch>> active_;
    unsigned long nextOrder_ = 1;
};

} // namespace vantor
