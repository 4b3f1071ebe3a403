// Events handed to listeners. Touch dispatch hands an EventTouch to every listener it
// calls; getCurrentTarget() names the node of the listener being called (null for a
// fixed-priority listener).
#pragma once

#include <vector>

namespace vantor {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Type getType() const { return type_; }
    /// The node whose listener is being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::Touch), code_(code), touches_(std::move(touches)) {}

    EventCode getEventCode() const { return code_; }
    /// Every touch of this event (one-by-one listeners get called once per touch).
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    EventCode code_;
    std::vector<Touch*> touches_;
};

} // namespace vantor
