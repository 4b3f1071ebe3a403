/*
 * Counts owners per object and deletes at zero, either at once in release or later, when the pool
 * drains. Weak handles share a small anchor that the dying object clears, so they can check it
 * without reading freed memory.
 */
#include "base/Ref.h"

#include <algorithm>
#include <atomic>

#include "base/Log.h"

namespace vantor {
namespace {
std::atomic<size_t> g_liveRefs{0};
} // namespace

Ref::Ref() { ++g_liveRefs; }

Ref::~Ref() {
    if (anchor_) anchor_->object = nullptr;
    --g_liveRefs;
}

size_t Ref::liveCount() { return g_liveRefs.load(); }

void Ref::retain() {
    assertLog(referenceCount_ > 0, "reference count should be greater than 0");
    ++referenceCount_;
}

void Ref::release() {
    if (!assertLog(referenceCount_ > 0, "reference count should be greater than 0")) return;
    if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

std::shared_ptr<detail::WeakAnchor> Ref::weakAnchor() {
    // Made on first request; all weak handles of this object share it afterwards.
    if (!anchor_) {
        anchor_ = std::make_shared<detail::WeakAnchor>();
        anchor_->object = this;
    }
    return anchor_;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // Releases may autorelease more objects; keep going until the pool is empty.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        // An object added twice is released twice, so each autorelease must match one owned count.
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace vantor
