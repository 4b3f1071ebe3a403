// Reference counting, the autorelease pool and the handles built on them.
//
// A new Ref has a count of 1. autorelease() defers one release to the end of the
// current frame, when the director drains the pool. The two-phase create idiom
// (allocate, init(), autorelease) is the usual way to make one.
//
// WeakRef<T> tells whether an object is still alive without touching it: it goes
// empty when the object is destroyed. RefPtr<T> is a retaining handle usable in
// closures: copying retains, destruction releases.
//
// All of this is main-thread only, like the rest of the node tree.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace vantor {

class Ref;

namespace detail {
// Shared between a Ref and its weak handles; the Ref clears it when it dies.
struct WeakAnchor {
    Ref* object = nullptr;
};
} // namespace detail

class Ref {
public:
    virtual ~Ref();

    void retain();
    /// Drops one count; deletes the object at zero.
    void release();
    /// Defers one release to the end of the frame. Returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

    /// Live Ref objects in the process (leak checks: "the count returns to baseline").
    static size_t liveCount();

protected:
    Ref();

private:
    template <class T> friend class WeakRef;
    std::shared_ptr<detail::WeakAnchor> weakAnchor();

    unsigned int referenceCount_ = 1;
    std::shared_ptr<detail::WeakAnchor> anchor_;
};

/// The pool of deferred releases. The director drains it last in every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    /// Releases every object added before this call (objects autoreleased while
    /// draining are released in the same drain).
    void drain();
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

/// The end of the two-phase create idiom: the object autoreleased when its init
/// succeeded, else deleted and null. Call as autoreleaseIfInit(o, o->init(...)); the
/// destructor must be public (a kind with a protected one deletes in its own create).
template <class T>
T* autoreleaseIfInit(T* object, bool ok) {
    if (ok) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

/// A handle that does not keep its object alive and goes empty when it dies.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) { reset(object); }
    void reset(T* object = nullptr) {
        anchor_ = object ? static_cast<Ref*>(object)->weakAnchor() : nullptr;
        ptr_ = object;
    }
    /// The object, or null once it has been destroyed.
    T* get() const { return (anchor_ && anchor_->object) ? ptr_ : nullptr; }
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }
    T* operator->() const { return get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator!=(const T* other) const { return get() != other; }

private:
    std::shared_ptr<detail::WeakAnchor> anchor_;
    T* ptr_ = nullptr;
};

/// A retaining handle: holds one count for as long as it lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : ptr_(object) { if (ptr_) ptr_->retain(); }
    RefPtr(const RefPtr& other) : RefPtr(other.ptr_) {}
    RefPtr(RefPtr&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
    ~RefPtr() { if (ptr_) ptr_->release(); }
    RefPtr& operator=(RefPtr other) { std::swap(ptr_, other.ptr_); return *this; }
    void reset(T* object = nullptr) { RefPtr(object).swap(*this); }
    void swap(RefPtr& other) { std::swap(ptr_, other.ptr_); }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
};

} // namespace vantor
