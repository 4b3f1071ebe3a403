// Plays motions on a model. Starting a motion fades out everything already playing; each
// update applies every entry with its current weight and removes the entries that ended.
// Entries live in the queue's own holder, so their memory comes back with the queue; the
// room of an entry that ended takes the next one started, so that a queue starting motions
// all day (a walk, a stop, the next walk) keeps the room of the most it ever held at once.
#pragma once

#include "memory/LDObject.h"
#include "type/LDVector.h"

namespace mesh2d {

class AMesh2DModel;
class AMotion;
class MemoryHolderFixed;
class MemoryParam;
class MotionQueueEnt;

class MotionQueueManager : public LDObject {
public:
    MotionQueueManager();
    // Deletes every entry (with its motion when auto-delete), last first.
    ~MotionQueueManager() override;

    MotionQueueManager(const MotionQueueManager&) = delete;
    MotionQueueManager& operator=(const MotionQueueManager&) = delete;

    // Starts fading out every entry over its motion's fade-out time, then appends an entry
    // for the motion and returns its number; a null motion adds nothing and gives -1.
    // With autoDelete the queue deletes the motion when the entry goes.
    int startMotion(AMotion* motion, bool autoDelete);
    // Applies every entry; finished entries are deleted and removed. True when at least one
    // entry with a motion was applied.
    bool updateParam(AMesh2DModel* model);
    // True when no entry is still running.
    bool isFinished();
    // False only while an entry with that number is in the queue and not finished.
    bool isFinished(int motionQueueEntNo);
    // The entry with that number, or null.
    MotionQueueEnt* getMotionQueueEnt(int motionQueueEntNo);
    // Deletes every entry at once, without fading.
    void stopAllMotions();
    void setMotionDebugMode(bool on) { motionDebugMode = on; }
    bool isMotionDebugMode() const { return motionDebugMode; }
    int getEntryCount() const { return motions->size(); }
    void DUMP();

private:
    void removeEntryAt(int index);
    // A new entry in the room of an ended one when there is such room, else from the holder.
    MotionQueueEnt* newEntry(AMotion* motion, bool autoDelete);
    // Ends an entry (its destructor runs) and keeps its room for the next.
    void deleteEntry(MotionQueueEnt* entry);
    // The rooms of ended entries, each holding the next one's address.
    void* freeEntries = nullptr;

    LDVector<MotionQueueEnt*>* motions;
    bool motionDebugMode = false;
    MemoryParam* memoryParam;
    MemoryHolderFixed* memoryHolder;
};

}  // namespace mesh2d
