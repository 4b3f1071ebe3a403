// Touch listeners: what a node (or a fixed priority) registers with the event
// dispatcher to receive touches. See EventDispatcher.h for the order and the rules.
//
// A listener is ref-counted; the dispatcher holds one count on it while it is
// registered. A listener is registered at most once; register a clone() elsewhere.
#pragma once

#include <functional>
#include <vector>

#include "base/Ref.h"

namespace vantor {

class Event;
class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, TouchAllAtOnce };

    Kind getKind() const { return kind_; }

    /// A disabled listener is skipped by every dispatch (also the moved / ended /
    /// cancelled of a touch it claimed while enabled). On by default.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    /// True while registered with the dispatcher.
    bool isRegistered() const { return registered_; }
    /// The node of a scene-graph-priority listener (null once it died or for fixed priority).
    Node* getSceneGraphNode() const { return node_.get(); }
    /// 0 for scene-graph priority; the fixed priority otherwise.
    int getFixedPriority() const { return fixedPriority_; }

    /// A new listener with the same callbacks and switches, not registered. Autoreleased.
    virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Kind kind) : kind_(kind) {}

private:
    friend class EventDispatcher;
    Kind kind_;
    bool enabled_ = true;
    bool registered_ = false;
    bool hasNode_ = false;
    WeakRef<Node> node_;
    int fixedPriority_ = 0;
    unsigned long order_ = 0;  // registration stamp
};

/// Receives each touch on its own. Began returns true to claim the touch: only the
/// claimers of a touch get its moved, ended and cancelled calls.
class EventListenerTouchOneByOne : public EventListener {
public:
    using BeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    /// Autoreleased, not swallowing, enabled.
    static EventListenerTouchOneByOne* create();

    /// A claiming swallowing listener ends the began dispatch of that touch, and all-
    /// at-once listeners never see the touch. Off by default.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    /// Without a began callback the listener claims nothing.
    BeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

    EventListenerTouchOneByOne* clone() const override;

    /// The touch hooks of a handler class, as forwardingTo() takes them.
    template <class T>
    struct Hooks {
        using Began = bool (T::*)(Touch*, Event*);
        using Other = void (T::*)(Touch*, Event*);
    };

    /// A listener (autoreleased, not swallowing) whose callbacks call handler's own hooks:
    /// member functions of its class or a base, virtual ones dispatching as usual. A null
    /// hook leaves that callback empty. The handler must outlive the callbacks: its
    /// destructor calls clearCallbacks().
    template <class T>
    static EventListenerTouchOneByOne* forwardingTo(T* handler, typename Hooks<T>::Began began,
                                                    typename Hooks<T>::Other moved,
                                                    typename Hooks<T>::Other ended,
                                                    typename Hooks<T>::Other cancelled) {
        EventListenerTouchOneByOne* listener = create();
        if (began) listener->onTouchBegan = [handler, began](Touch* t, Event* e) { return (handler->*began)(t, e); };
        listener->onTouchMoved = forward(handler, moved);
        listener->onTouchEnded = forward(handler, ended);
        listener->onTouchCancelled = forward(handler, cancelled);
        return listener;
    }

    /// Empties the four callbacks: their owner is going away while a dispatch in progress
    /// may still hold the listener, which must not call back into it.
    void clearCallbacks();

private:
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    template <class T>
    static TouchCallback forward(T* handler, typename Hooks<T>::Other hook) {
        if (!hook) return nullptr;
        return [handler, hook](Touch* t, Event* e) { (handler->*hook)(t, e); };
    }
    bool swallow_ = false;
};

/// Receives every touch of an event at once (two fingers of a pinch in one call). Gets
/// the touches that no swallowing one-by-one listener claimed; claims nothing itself.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

    EventListenerTouchAllAtOnce* clone() const override;

private:
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

} // namespace vantor
