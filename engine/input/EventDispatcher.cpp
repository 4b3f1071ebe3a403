/*
 * Keeps the registered listeners and the fingers that are down, and turns batches of touch points
 * into listener callbacks. A began batch is tracked first, then offered to one-by-one listeners in
 * sorted order; those that claim a touch are stored with it and receive its later calls directly,
 * without a new sort. Touches not swallowed go on to the all-at-once listeners as one list.
 * Callbacks may change the registrations, so the loops run over counted copies and test each
 * listener again just before calling it.
 */
#include "input/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <unordered_map>

#include "2d/Camera.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ThreadCheck.h"
#include "input/EventListener.h"
#include "input/Touch.h"

namespace vantor {
namespace {

// Visit order of the running scene's whole tree (invisible nodes included): children
// with z < 0, the node, children with z >= 0.
void numberTree(Node* node, std::unordered_map<const Node*, size_t>& index, size_t& next) {
    // Relies on the children being sorted by local z, since the first loop stops at the first
    // child that is not negative. For a parent P with children A (z -1), B (0) and C (0), the
    // numbers are A 0, P 1, B 2, C 3; touch order reads them downwards: C, B, P, A.
    NodeList children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberTree(children[i], index, next);
    index[node] = next++;
    for (; i < children.size(); ++i) numberTree(children[i], index, next);
}

// NaN compares unequal to everything yet neither greater nor less, which would break the strict
// ordering std::sort requires, so it counts as 0.
float sortableZ(float z) { return std::isnan(z) ? 0.f : z; }

// Sets the running scene's camera as the visiting one for the dispatch, and puts the
// previous one back afterwards.
class VisitingCameraScope {
public:
    VisitingCameraScope() : previous_(Camera::getVisitingCamera()) {
        Scene* scene = Director::getInstance()->getRunningScene();
        Camera::setVisitingCamera(scene ? scene->getDefaultCamera() : nullptr);
    }
    ~VisitingCameraScope() { Camera::setVisitingCamera(previous_.get()); }

private:
    // Held weakly, because a handler may destroy the previous camera while the scope is open.
    WeakRef<Camera> previous_;
};

const char* kindName(const EventListener* l) {
    return l->getKind() == EventListener::Kind::TouchOneByOne ? "OneByOne" : "AllAtOnce";
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// --- Registration ---

void EventDispatcher::addListener(EventListener* listener) {
    // The flag mirrors membership in listeners_ and is what running dispatches test. The order
    // number grows with each registration, so a listener removed and added again goes behind its
    // equals.
    listener->registered_ = true;
    listener->order_ = nextOrder_++;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    checkMainThread("EventDispatcher::addEventListenerWithSceneGraphPriority");
    if (!assertLog(listener != nullptr && node != nullptr,
                   "EventDispatcher: listener and node must not be null"))
        return;
    if (!assertLog(!listener->registered_, "EventDispatcher: the listener is already registered")) return;
    listener->hasNode_ = true;
    listener->node_.reset(node);
    listener->fixedPriority_ = 0;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    checkMainThread("EventDispatcher::addEventListenerWithFixedPriority");
    if (!assertLog(listener != nullptr, "EventDispatcher: listener must not be null")) return;
    if (!assertLog(fixedPriority != 0, "EventDispatcher: fixed priority 0 is the scene graph's")) return;
    if (!assertLog(!listener->registered_, "EventDispatcher: the listener is already registered")) return;
    listener->hasNode_ = false;
    listener->node_.reset();
    listener->fixedPriority_ = fixedPriority;
    addListener(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // The flag alone does not prove that the listener is in this list, so the search may still
    // find nothing.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (it == listeners_.end()) return;
    // Cleared before the erase so that a dispatch still holding this listener in its copied order
    // skips it.
    listener->registered_ = false;
    RefPtr<EventListener> hold(listener);  // the erase may drop the last count
    listeners_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Keeps the removed listeners alive until the function returns. Otherwise their destructors,
    // and those of whatever their callbacks captured, could run while remove_if is still shifting
    // the vector.
    std::vector<RefPtr<EventListener>> removed;
    auto it = std::remove_if(listeners_.begin(), listeners_.end(), [&](const RefPtr<EventListener>& l) {
        if (l->hasNode_ && l->node_.get() == node) {
            l->registered_ = false;
            removed.push_back(l);
            return true;
        }
        return false;
    });
    listeners_.erase(it, listeners_.end());
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> removed;
    // The swap leaves listeners_ empty before the first listener can be destroyed, so code run by
    // a destructor sees a consistent list.
    removed.swap(listeners_);
    for (auto& l : removed) l->registered_ = false;
}

// --- Order ---

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners() const {
    std::unordered_map<const Node*, size_t> visitIndex;
    // hasInstance() is asked first so that listing the listeners does not create a director.
    // Without a running scene the index stays empty, which drops the scene-graph listeners and
    // keeps the fixed ones.
    Scene* scene = Director::hasInstance() ? Director::getInstance()->getRunningScene() : nullptr;
    if (scene) {
        size_t next = 0;
        numberTree(scene, visitIndex, next);
    }
    struct Entry {
        EventListener* listener;
        int group;  // 0: fixed < 0, 1: scene graph, 2: fixed > 0
        float globalZ;
        size_t visit;
    };
    std::vector<Entry> entries;
    for (const auto& l : listeners_) {
        if (!l->registered_) continue;
        if (!l->hasNode_) {
            entries.push_back({l.get(), l->fixedPriority_ < 0 ? 0 : 2, 0.f, 0});
            continue;
        }
        Node* node = l->node_.get();
        if (!node || !node->isRunning()) continue;
        auto found = visitIndex.find(node);
        if (found == visitIndex.end()) continue;
        entries.push_back({l.get(), 1, sortableZ(node->getGlobalZOrder()), found->second});
    }
    // Fixed priorities -5, -1 and 3 with two nodes of global z 0 and 2 sort as -5, -1, z 2, z 0,
    // 3. The registration number is unique, so ties are always settled and the unstable std::sort
    // still gives a repeatable result.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.group == 1) {
            if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
            if (a.visit != b.visit) return a.visit > b.visit;
        } else if (a.listener->fixedPriority_ != b.listener->fixedPriority_) {
            return a.listener->fixedPriority_ < b.listener->fixedPriority_;
        }
        return a.listener->order_ < b.listener->order_;
    });
    std::vector<RefPtr<EventListener>> out;
    out.reserve(entries.size());
    for (const Entry& e : entries) out.emplace_back(e.listener);
    return out;
}

// Asked right before each callback, since an earlier callback in the same dispatch may have
// disabled or removed the listener, or taken its node off the stage.
bool EventDispatcher::isCallable(const EventListener* listener) const {
    if (!listener->registered_ || !listener->enabled_) return false;
    if (!listener->hasNode_) return true;
    Node* node = listener->node_.get();
    return node && node->isRunning();
}

// --- Touch input ---

void EventDispatcher::dispatchTouchesBegan(const std::vector<TouchPoint>& points) {
    checkMainThread("EventDispatcher::dispatchTouchesBegan");
    if (Director::getInstance()->isInTransition()) return;

    std::vector<std::shared_ptr<ActiveTouch>> fresh;
    for (const TouchPoint& p : points) {
        // Earlier points of this batch are already in active_, so an id given twice in one call is
        // refused the second time as well.
        if (!assertLog(active_.find(p.id) == active_.end(),
                       formatString("EventDispatcher: touch %d began while it is down", p.id)))
            continue;
        // Shared between active_ and the local list: a handler that ends or cancels this touch
        // erases it from active_, and the loop below still needs the record.
        auto at = std::make_shared<ActiveTouch>();
        at->touch = RefPtr<Touch>(new Touch(p.id, p.location));
        at->touch->release();  // the RefPtr keeps the only count
        active_[p.id] = at;
        fresh.push_back(at);
    }
    if (fresh.empty()) return;

    VisitingCameraScope cameraScope;
    // One order serves the whole batch, so the tree is walked once however many fingers came down.
    const auto order = orderedListeners();
    std::vector<Touch*> unswallowed;
    for (auto& at : fresh) {
        Touch* touch = at->touch.get();
        EventTouch event(EventTouch::EventCode::Began, {touch});
        for (const auto& l : order) {
            if (l->kind_ != EventListener::Kind::TouchOneByOne || !isCallable(l.get())) continue;
            auto* one = static_cast<EventListenerTouchOneByOne*>(l.get());
            if (!one->onTouchBegan) continue;
            RefPtr<Node> nodeHold(l->node_.get());
            event.setCurrentTarget(nodeHold.get());
            bool claimed = one->onTouchBegan(touch, &event);
            if (!claimed) continue;
            // A listener that unregistered itself in its callback gets no further calls, so it is
            // not stored as a claimer. Its true result still counts for swallowing below.
            if (l->registered_) at->claimers.push_back(l);
            if (one->isSwallowTouches()) {
                at->swallowed = true;
                break;
            }
        }
        // A claim without swallowing leaves the touch in this list. With two fingers down and the
        // first swallowed, the all-at-once listeners get one call with the second alone.
        if (!at->swallowed) unswallowed.push_back(touch);
    }
    callAllAtOnce(EventTouch::EventCode::Began, order, unswallowed);
}

void EventDispatcher::dispatchTouchesMoved(const std::vector<TouchPoint>& points) {
    dispatchFollowUp(EventTouch::EventCode::Moved, points);
}

void EventDispatcher::dispatchTouchesEnded(const std::vector<TouchPoint>& points) {
    dispatchFollowUp(EventTouch::EventCode::Ended, points);
}

void EventDispatcher::dispatchTouchesCancelled(const std::vector<TouchPoint>& points) {
    dispatchFollowUp(EventTouch::EventCode::Cancelled, points);
}

void EventDispatcher::dispatchFollowUp(EventTouch::EventCode code, const std::vector<TouchPoint>& points) {
    checkMainThread("EventDispatcher::dispatchTouches");
    const bool finishes = code != EventTouch::EventCode::Moved;
    std::vector<std::shared_ptr<ActiveTouch>> touches;
    for (const TouchPoint& p : points) {
        auto it = active_.find(p.id);
        if (it == active_.end()) continue;
        auto at = it->second;
        // All touches of the batch are moved before the first callback, so a handler that looks at
        // another finger sees its new position.
        at->touch->moveTo(p.location);
        // A finished touch is forgotten before its calls, so that a handler may start
        // a new touch of the same finger.
        if (finishes) active_.erase(it);
        touches.push_back(at);
    }
    if (touches.empty()) return;

    VisitingCameraScope cameraScope;
    std::vector<Touch*> unswallowed;
    for (auto& at : touches) {
        Touch* touch = at->touch.get();
        EventTouch event(code, {touch});
        // The copy holds a count on each claimer, so one that is unregistered by a callback stays
        // alive until the loop has passed it.
        const auto claimers = at->claimers;
        for (const auto& l : claimers) {
            if (!isCallable(l.get())) continue;
            auto* one = static_cast<EventListenerTouchOneByOne*>(l.get());
            const auto& callback = code == EventTouch::EventCode::Moved   ? one->onTouchMoved
                                   : code == EventTouch::EventCode::Ended ? one->onTouchEnded
                                                                          : one->onTouchCancelled;
            if (!callback) continue;
            RefPtr<Node> nodeHold(l->node_.get());
            event.setCurrentTarget(nodeHold.get());
            callback(touch, &event);
        }
        // The flag was set during began, so a swallowed touch stays hidden from the all-at-once
        // listeners for its whole life.
        if (!at->swallowed) unswallowed.push_back(touch);
    }
    // Building the order numbers the whole scene tree, a cost worth skipping on every move when no
    // listener of this kind is registered.
    bool anyAllAtOnce = std::any_of(listeners_.begin(), listeners_.end(), [](const RefPtr<EventListener>& l) {
        return l->kind_ == EventListener::Kind::TouchAllAtOnce;
    });
    if (anyAllAtOnce) callAllAtOnce(code, orderedListeners(), unswallowed);
}

void EventDispatcher::callAllAtOnce(EventTouch::EventCode code, const std::vector<RefPtr<EventListener>>& order,
                                    const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    // The event and the callbacks use raw pointers, so these counts keep the touches alive until
    // the last listener has returned.
    std::vector<RefPtr<Touch>> hold(touches.begin(), touches.end());
    // One event object serves all the listeners; its current target is replaced before each call,
    // so a handler should not read it later.
    EventTouch event(code, touches);
    for (const auto& l : order) {
        if (l->kind_ != EventListener::Kind::TouchAllAtOnce || !isCallable(l.get())) continue;
        auto* all = static_cast<EventListenerTouchAllAtOnce*>(l.get());
        const auto& callback = code == EventTouch::EventCode::Began   ? all->onTouchesBegan
                               : code == EventTouch::EventCode::Moved ? all->onTouchesMoved
                               : code == EventTouch::EventCode::Ended ? all->onTouchesEnded
                                                                      : all->onTouchesCancelled;
        if (!callback) continue;
        RefPtr<Node> nodeHold(l->node_.get());
        event.setCurrentTarget(nodeHold.get());
        callback(touches, &event);
    }
}

// The pointer is borrowed: once the touch ends or is cancelled, the dispatcher drops its count.
Touch* EventDispatcher::getActiveTouch(int id) const {
    auto it = active_.find(id);
    return it == active_.end() ? nullptr : it->second->touch.get();
}

void EventDispatcher::cancelAllTouches() {
    // The points are collected first because the cancelled dispatch erases from active_, which
    // would invalidate an iterator over it. Each touch is given its present location, so
    // cancelling does not shift it.
    std::vector<TouchPoint> points;
    for (const auto& [id, at] : active_) points.push_back({id, at->touch->getLocation()});
    dispatchTouchesCancelled(points);
}

// --- Inspection ---

std::vector<EventListener*> EventDispatcher::getListenersInDispatchOrder() const {
    std::vector<EventListener*> out;
    // The raw pointers stay valid after the temporary list is gone because listeners_ holds its
    // own counts, so they last only while the listeners are registered.
    for (const auto& l : orderedListeners()) out.push_back(l.get());
    return out;
}

std::string EventDispatcher::dumpListeners() const {
    std::ostringstream out;
    for (const auto& l : orderedListeners()) {
        out << kindName(l.get());
        if (l->hasNode_) {
            // Needs no null test, since orderedListeners() leaves out listeners whose node is gone
            // or not running.
            Node* node = l->node_.get();
            out << " node=" << node->getKindName() << " name=\"" << node->getName() << "\" tag=" << node->getTag();
        } else {
            out << " fixed=" << l->fixedPriority_;
        }
        if (l->kind_ == EventListener::Kind::TouchOneByOne)
            out << " swallow=" << static_cast<EventListenerTouchOneByOne*>(l.get())->isSwallowTouches();
        out << " enabled=" << l->enabled_ << "\n";
    }
    return out.str();
}

} // namespace vantor
