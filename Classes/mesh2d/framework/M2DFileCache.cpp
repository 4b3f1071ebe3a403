/*
 * Keeps parsed motions and poses in two process-wide lists and finds them again by comparing the
 * file's bytes. Motions are counted by hand: acquireMotion adds a user, releaseMotion takes one
 * away, and the last release drops the entry. Poses need no release call, because each copy handed
 * out holds a shared pointer to its parse and the list holds only a weak one.
 */
#include "framework/M2DFileCache.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/M2DPose.h"
#include "id/ID.h"
#include "motion/Mesh2DMotion.h"

namespace mesh2d {
namespace framework {

namespace {

// One motion per combination of bytes, fades and identifier generation; users counts the
// acquisitions not yet given back and is at least 1 while the entry exists.
struct MotionEntry {
    std::string bytes;
    int fadeIn;
    int fadeOut;
    int generation;
    Mesh2DMotion* motion;
    int users;
};

struct PoseEntry {
    std::string bytes;
    std::weak_ptr<const M2DPose> pose;
};

std::vector<MotionEntry>& motionEntries() {
    static std::vector<MotionEntry> entries;
    return entries;
}

std::vector<PoseEntry>& poseEntries() {
    static std::vector<PoseEntry> entries;
    return entries;
}

// Sizes are compared first, so memcmp stays within both buffers. Callers must rule out a negative
// length beforehand, as the cast would turn it into a huge size.
bool sameBytes(const std::string& held, const void* bytes, int length) {
    return held.size() == static_cast<size_t>(length) && (length == 0 || std::memcmp(held.data(), bytes, held.size()) == 0);
}

}  // namespace

Mesh2DMotion* M2DFileCache::acquireMotion(const void* bytes, int length, int fadeInMSec, int fadeOutMSec) {
    if (!bytes || length < 0) return nullptr;
    const int generation = ID::getGeneration();
    for (MotionEntry& e : motionEntries()) {
        if (e.generation == generation && e.fadeIn == fadeInMSec && e.fadeOut == fadeOutMSec &&
            sameBytes(e.bytes, bytes, length)) {
            ++e.users;
            return e.motion;
        }
    }
    // A failed parse leaves no entry, so the next call with the same bytes tries again.
    Mesh2DMotion* motion = Mesh2DMotion::loadMotion(bytes, length);
    if (!motion) return nullptr;
    motion->setLoop(true);
    motion->setFadeIn(fadeInMSec);
    motion->setFadeOut(fadeOutMSec);
    motion->setShared(true);
    motionEntries().push_back(
        {std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)), fadeInMSec, fadeOutMSec, generation,
         motion, 1});
    return motion;
}

void M2DFileCache::releaseMotion(AMotion* motion) {
    if (!motion) return;
    std::vector<MotionEntry>& entries = motionEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Matching by pointer alone also finds entries of an earlier generation, which can
        // therefore still be released.
        if (entries[i].motion != motion) continue;
        if (--entries[i].users > 0) return;
        // The entry goes before the motion is let go, so a later acquireMotion parses anew instead
        // of handing out a motion on its way out.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        AMotion::releaseWhenUnplayed(motion);
        return;
    }
}

M2DPose* M2DFileCache::newPose(const void* bytes, int length) {
    std::vector<PoseEntry>& entries = poseEntries();
    std::shared_ptr<const M2DPose> parsed;
    for (size_t i = 0; i < entries.size();) {
        // Dead entries are removed on the way; i stays put after an erase because the next entry
        // has moved into its place.
        if (entries[i].pose.expired()) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!parsed && bytes && length >= 0 && sameBytes(entries[i].bytes, bytes, length)) parsed = entries[i].pose.lock();
        ++i;
    }
    if (!parsed) {
        std::shared_ptr<M2DPose> fresh(M2DPose::load(bytes, length));
        // Null bytes still yield a pose, but there is no content to remember it by.
        if (bytes && length >= 0) {
            entries.push_back({std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)), fresh});
        }
        parsed = fresh;
    }
    auto* pose = new M2DPose(*parsed);
    // Keeps the parse alive as long as this copy, which lets later calls find it.
    pose->source = parsed;
    return pose;
}

int M2DFileCache::motionCount() { return static_cast<int>(motionEntries().size()); }

}  // namespace framework
}  // namespace mesh2d
