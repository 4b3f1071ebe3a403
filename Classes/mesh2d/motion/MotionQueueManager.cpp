/*
 * Plays motions side by side as a list of entries. Starting a motion gives the entries already
 * there an end time and appends the new one, so old and new overlap while the old fade out.
 * updateParam then applies the entries in the order they were started and removes those that
 * finish. The room of a removed entry goes onto a free list, from which the next start takes it.
 */
#include "motion/MotionQueueManager.h"

#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "motion/AMotion.h"
#include "motion/MotionQueueEnt.h"
#include "util/UtDebug.h"

namespace mesh2d {

MotionQueueManager::MotionQueueManager() {
    memoryHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "MotionQueueManager", 2048);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolder, nullptr);
    motions = new (memoryParam) LDVector<MotionQueueEnt*>(memoryParam);
}

MotionQueueManager::~MotionQueueManager() {
    // Entries go first because their destructors may delete motions. Rooms on the free list need
    // no walk of their own, as they belong to the holder deleted last.
    for (int i = motions->size() - 1; i >= 0; --i) deleteEntry((*motions)[i]);
    delete motions;
    delete memoryParam;
    delete memoryHolder;
}

void MotionQueueManager::removeEntryAt(int index) { motions->erase(motions->begin() + index); }

MotionQueueEnt* MotionQueueManager::newEntry(AMotion* motion, bool autoDelete) {
    if (!freeEntries) return new (memoryParam) MotionQueueEnt(motion, autoDelete);
    // The first bytes of a free room hold the pointer to the next one. Every room was allocated
    // for a MotionQueueEnt, so whichever comes first fits.
    void* room = freeEntries;
    freeEntries = *static_cast<void**>(room);
    return new (room) MotionQueueEnt(motion, autoDelete);
}

void MotionQueueManager::deleteEntry(MotionQueueEnt* entry) {
    if (!entry) return;
    // The holder takes nothing back before the queue goes: the room is kept here instead.
    entry->~MotionQueueEnt();
    // The link overwrites the start of the object, so it may be written only after the destructor
    // has run.
    void* room = entry;
    *static_cast<void**>(room) = freeEntries;
    freeEntries = room;
}

int MotionQueueManager::startMotion(AMotion* motion, bool autoDelete) {
    for (int i = 0; i < motions->size(); ++i) {
        MotionQueueEnt* entry = (*motions)[i];
        if (!entry || !entry->getMotion()) continue;
        // Each outgoing motion fades by its own fade-out time. A null motion still gets this far,
        // so startMotion(nullptr, false) fades out everything and returns -1.
        entry->startFadeout(entry->getMotion()->getFadeOut());
        if (motionDebugMode) {
            UtDebug::print("MotionQueueManager[size:%2d]->startMotion() / start fade out (m%d)\n", motions->size(),
                           entry->getMotionQueueEntNo());
        }
    }
    if (!motion) return -1;
    MotionQueueEnt* entry = newEntry(motion, autoDelete);
    if (!entry) return -1;
    motions->push_back(entry);
    if (motionDebugMode) {
        UtDebug::print("MotionQueueManager[size:%2d]->startMotion() / M2D_NEW_TMP motion (m%d)\n", motions->size(),
                       entry->getMotionQueueEntNo());
    }
    return entry->getMotionQueueEntNo();
}

bool MotionQueueManager::updateParam(AMesh2DModel* model) {
    bool updated = false;
    // The index moves on only past an entry that stays; after a removal the next entry has slid
    // into position i.
    for (int i = 0; i < motions->size();) {
        MotionQueueEnt* entry = (*motions)[i];
        if (!entry) {
            removeEntryAt(i);
            continue;
        }
        AMotion* motion = entry->getMotion();
        if (!motion) {
            deleteEntry(entry);
            removeEntryAt(i);
            continue;
        }
        motion->updateParam(model, entry);
        updated = true;
        if (entry->isFinished()) {
            if (motionDebugMode) {
                UtDebug::print("MotionQueueManager[size:%2d]->updateParam() / finish motion (m%d)\n",
                               motions->size() - 1, entry->getMotionQueueEntNo());
            }
            deleteEntry(entry);
            removeEntryAt(i);
            continue;
        }
        ++i;
    }
    return updated;
}

// True for an empty queue. Finished entries are left in place for updateParam to remove, but
// entries without a motion met before the first unfinished one are dropped here.
bool MotionQueueManager::isFinished() {
    for (int i = 0; i < motions->size();) {
        MotionQueueEnt* entry = (*motions)[i];
        if (!entry) {
            removeEntryAt(i);
            continue;
        }
        if (!entry->getMotion()) {
            deleteEntry(entry);
            removeEntryAt(i);
            continue;
        }
        if (!entry->isFinished()) return false;
        ++i;
    }
    return true;
}

bool MotionQueueManager::isFinished(int motionQueueEntNo) {
    MotionQueueEnt* entry = getMotionQueueEnt(motionQueueEntNo);
    // A number that is no longer in the queue, or the -1 of a failed start, counts as finished.
    return !(entry && !entry->isFinished());
}

MotionQueueEnt* MotionQueueManager::getMotionQueueEnt(int motionQueueEntNo) {
    for (int i = 0; i < motions->size(); ++i) {
        MotionQueueEnt* entry = (*motions)[i];
        if (entry && entry->getMotionQueueEntNo() == motionQueueEntNo) return entry;
    }
    return nullptr;
}

void MotionQueueManager::stopAllMotions() {
    // Ends the motions at once, without a fade-out; their rooms go to the free list for later
    // starts.
    for (int i = motions->size() - 1; i >= 0; --i) deleteEntry((*motions)[i]);
    // Keeps the array: the holder gives nothing back before the queue goes.
    motions->updateSize(0, nullptr);
}

void MotionQueueManager::DUMP() {
    UtDebug::print("-- MotionQueueManager::Dump --\n");
    for (int i = 0; i < motions->size(); ++i) {
        MotionQueueEnt* entry = (*motions)[i];
        UtDebug::print("MotionQueueEnt[%d] :: %d\n", i, entry ? entry->getMotionQueueEntNo() : -1);
    }
}

}  // namespace mesh2d
