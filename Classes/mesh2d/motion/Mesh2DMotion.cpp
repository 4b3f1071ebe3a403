/*
 * Reads .mtn text into keyframe tracks and writes their values into a model's parameters at each
 * update. Parsing makes a Motion for each track line, holds the per-track fades back until the
 * whole text is read, then derives the duration from the longest track. An update turns the time
 * since the entry's start into a frame and a fraction, blends the two values around it and mixes
 * the result into the current parameter by the fade weights. The playback position lives in the
 * queue entry, not in the motion.
 */
#include "motion/Mesh2DMotion.h"

#include <cmath>

#include "AMesh2DModel.h"
#include "Mesh2D.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "motion/Motion.h"
#include "motion/MotionQueueEnt.h"
#include "type/LDMap.h"
#include "util/UtDebug.h"
#include "util/UtFile.h"
#include "util/UtMath.h"
#include "util/UtString.h"

namespace mesh2d {

namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// True when the len bytes at s are exactly the NUL-terminated word.
bool equalsWord(const char* s, int len, const char* word) {
    // The end of word is tested first, so "fadeins" fails against "fadein" at i = 6. A shorter
    // text such as "fade" leaves the loop and fails on the 'i' that word still has.
    int i = 0;
    for (; i < len; ++i) {
        if (word[i] == '\0' || word[i] != s[i]) return false;
    }
    return word[i] == '\0';
}

bool startsWithWord(const char* s, int len, const char* word) {
    int i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= len || word[i] != s[i]) return false;
    }
    return true;
}

// Calls f(value) for every number in text[pos, end): numbers separated by blanks, tabs or
// commas; a character that does not start a number is passed over.
template <class F>
void forEachNumber(const char* text, int pos, int end, F f) {
    while (pos < end) {
        if (isSeparator(text[pos])) {
            ++pos;
            continue;
        }
        // next starts at -1 and must end beyond pos to count; without that test, a character that
        // begins no number would hold the loop at the same pos for good.
        int next = -1;
        const float v = UtString::strToFloat(text, end, pos, &next);
        if (next < 0 || next <= pos) {
            ++pos;
            continue;
        }
        f(v);
        pos = next;
    }
}

// Whether a value truncates to an int: casting anything else (or NaN) is undefined, and in
// practice gives a large negative number.
bool fitsInt(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

int layoutKind(const char* key, int len) {
    struct Kind {
        const char* key;
        int kind;
    };
    // In this order: "X" would also match the start of nothing else, but "ANCHOR_X" and
    // "SCALE_X" must be tried before the single letters.
    static const Kind kinds[] = {{"ANCHOR_X", Motion::MOTION_TYPE_LAYOUT_ANCHOR_X},
                                 {"ANCHOR_Y", Motion::MOTION_TYPE_LAYOUT_ANCHOR_Y},
                                 {"SCALE_X", Motion::MOTION_TYPE_LAYOUT_SCALE_X},
                                 {"SCALE_Y", Motion::MOTION_TYPE_LAYOUT_SCALE_Y},
                                 {"X", Motion::MOTION_TYPE_LAYOUT_X},
                                 {"Y", Motion::MOTION_TYPE_LAYOUT_Y}};
    for (const Kind& k : kinds) {
        if (startsWithWord(key, len, k.key)) return k.kind;
    }
    return Motion::MOTION_TYPE_LAYOUT_OTHER;
}

}  // namespace

int Mesh2DMotion::static_motionNo = 0;

Mesh2DMotion::Mesh2DMotion() : motionNo(static_motionNo++) {
    // The list and the tracks get their room through memoryParam, which draws on memoryHolder, so
    // the three are built in this order and the destructor takes them down in reverse.
    memoryHolder = new (UtMemory::tmpMemoryParam)
        MemoryHolderFixed(LDAllocator::MAIN, "Mesh2DMotion", MemoryHolderFixed::defaultPageSize);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolder, nullptr);
    motions = new (memoryParam) LDVector<Motion*>(memoryParam);
}

Mesh2DMotion::~Mesh2DMotion() {
    for (int i = motions->size() - 1; i >= 0; --i) delete (*motions)[i];
    delete motions;
    delete memoryParam;
    delete memoryHolder;
}

Mesh2DMotion* Mesh2DMotion::loadMotion(const void* bytes, int length) {
    Mesh2DMotion* motion = new Mesh2DMotion();
    if (!motion) return nullptr;
    // A null pointer is parsed as length 0: the motion has no tracks, keeps its default settings
    // and gets a loop duration of 0 ms.
    motion->parse(static_cast<const char*>(bytes), bytes ? length : 0);
    return motion;
}

Mesh2DMotion* Mesh2DMotion::loadMotion(const LDString& path) {
    int size = 0;
    char* buffer = UtFile::loadFile(path, &size);
    if (!buffer) {
        Mesh2D::setError(Mesh2D::LOAD_ERROR_FILE);
        return nullptr;
    }
    Mesh2DMotion* motion = loadMotion(buffer, size);
    UtFile::releaseLoadBuffer(buffer);
    return motion;
}

void Mesh2DMotion::parse(const char* text, int length) {
    // Per-track fades wait here until the whole text is read, so that a $fadein:NAME line may
    // stand before the line of its track.
    LDMap<LDString, int> fadeIns(nullptr);
    LDMap<LDString, int> fadeOuts(nullptr);

    int pos = 0;
    while (pos < length) {
        const char c = text[pos];
        if (isLineEnd(c)) {
            ++pos;
            continue;
        }
        int lineEnd = pos;
        while (lineEnd < length && !isLineEnd(text[lineEnd])) ++lineEnd;

        if (c == '#') {
            pos = lineEnd;
        } else if (c == '$') {
            int eq = -1;
            int afterColon = -1;
            for (int i = pos + 1; i < lineEnd; ++i) {
                // Only colons ahead of the first '=' are seen, and the last of them wins: in
                // "$fadein:ARM=200" afterColon points at 'A' and the name is the three characters
                // up to '='.
                if (text[i] == ':') afterColon = i + 1;
                if (text[i] == '=') {
                    eq = i;
                    break;
                }
            }
            if (eq >= 0) {
                // With several numbers the last one counts. With none the value stays -1, which
                // the frame rate and the motion's own fades reject and which leaves a track on the
                // motion's fade.
                float value = -1;
                forEachNumber(text, eq + 1, lineEnd, [&](float v) { value = v; });
                const char* key = text + pos + 1;
                // The key runs right up to '=', blanks included, so "fps =30" matches no key and
                // is ignored.
                const int keyLen = eq - (pos + 1);
                if (equalsWord(key, keyLen, "fps")) {
                    // NaN fails the comparison and the limits themselves are excluded, so fps is
                    // never zero when the duration is divided by it.
                    if (5 < value && value < 121) fps = value;
                } else if (!fitsInt(value)) {
                    // A fade time beyond the int range is ignored, as a missing one is.
                } else if (equalsWord(key, keyLen, "fadein")) {
                    if (value >= 0) fadeInMSec = static_cast<int>(value);
                } else if (equalsWord(key, keyLen, "fadeout")) {
                    if (value >= 0) fadeOutMSec = static_cast<int>(value);
                } else if (startsWithWord(key, keyLen, "fadein:") && afterColon >= 0) {
                    fadeIns[LDString(text + afterColon, eq - afterColon)] = static_cast<int>(value);
                } else if (startsWithWord(key, keyLen, "fadeout:") && afterColon >= 0) {
                    fadeOuts[LDString(text + afterColon, eq - afterColon)] = static_cast<int>(value);
                }
            }
            pos = lineEnd;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            int eq = -1;
            for (int i = pos; i < lineEnd; ++i) {
                if (text[i] == '=') {
                    eq = i;
                    break;
                }
            }
            if (eq >= 0) {
                Motion* track = new (memoryParam) Motion(memoryParam);
                if (track) {
                    const char* name = text + pos;
                    const int nameLen = eq - pos;
                    if (startsWithWord(name, nameLen, "VISIBLE:")) {
                        track->setMotionType(Motion::MOTION_TYPE_PARTS_VISIBLE);
                        track->setParamName(name, nameLen);
                    } else if (startsWithWord(name, nameLen, "LAYOUT:")) {
                        const int prefix = 7;
                        track->setMotionType(layoutKind(name + prefix, nameLen - prefix));
                        track->setParamName(name + prefix, nameLen - prefix);
                    } else {
                        track->setMotionType(Motion::MOTION_TYPE_PARAM);
                        track->setParamName(name, nameLen);
                    }
                    LDVector<float>* values = track->getValues();
                    forEachNumber(text, eq + 1, lineEnd, [&](float v) { values->push_back(v); });
                    if (values->empty()) {
                        // Nothing to play: a frame lookup would have no value to read.
                        delete track;
                    } else {
                        motions->push_back(track);
                        // The longest kept track of whatever kind sets the length, so a layout
                        // track counts too although it is never applied.
                        if (values->size() > maxLength) maxLength = values->size();
                    }
                }
            }
            pos = lineEnd;
        } else {
            // Other characters are passed one at a time, so an indented line is still read from
            // its first letter on.
            ++pos;
        }
    }

    // In 64 bits: 2,147,484 frames already overflow an int product. A duration beyond
    // the int range (some 10 million frames at the lowest rate) is held at its largest value.
    const float duration = static_cast<float>(static_cast<int64_t>(maxLength) * 1000) / fps;
    // For example, 90 frames at 30 fps last 90 * 1000 / 30 = 3000 ms.
    loopDurationMSec = duration < 2147483648.0f ? static_cast<int>(duration) : 2147483647;
    for (int i = 0; i < fadeIns.size(); ++i) setParamFadeIn(fadeIns.pairAt(i).first, fadeIns.pairAt(i).second);
    for (int i = 0; i < fadeOuts.size(); ++i) setParamFadeOut(fadeOuts.pairAt(i).first, fadeOuts.pairAt(i).second);
}

Motion* Mesh2DMotion::findTrack(const LDString& paramName) const {
    for (int i = 0; i < motions->size(); ++i) {
        if ((*motions)[i]->getParamName() == paramName) return (*motions)[i];
    }
    return nullptr;
}

void Mesh2DMotion::setParamFadeIn(const LDString& paramName, int msec) {
    if (Motion* track = findTrack(paramName)) track->setFadeInMSec(msec);
}

void Mesh2DMotion::setParamFadeOut(const LDString& paramName, int msec) {
    if (Motion* track = findTrack(paramName)) track->setFadeOutMSec(msec);
}

int Mesh2DMotion::getParamFadeIn(const LDString& paramName) const {
    const Motion* track = findTrack(paramName);
    return track ? track->getFadeInMSec() : -1;
}

int Mesh2DMotion::getParamFadeOut(const LDString& paramName) const {
    const Motion* track = findTrack(paramName);
    return track ? track->getFadeOutMSec() : -1;
}

void Mesh2DMotion::updateParamExe(AMesh2DModel* model, int64_t timeMSec, float weight, MotionQueueEnt* entry) {
    ModelContext* context = model->getModelContext();
    int64_t elapsed = timeMSec - entry->getStartTimeMSec();
    if (elapsed < 0) elapsed = 0;
    // At 30 fps, 50 ms gives f = 1.5: frame 1 with frac 0.5, halfway to frame 2.
    const float f = static_cast<float>(elapsed) * fps / 1000.0f;
    const int frame = static_cast<int>(f);
    const float frac = f - static_cast<float>(frame);
    const float fadeIn = fadeInFactor(entry, timeMSec);
    const float fadeOut = fadeOutFactor(entry, timeMSec);

    for (int i = 0; i < motions->size(); ++i) {
        Motion* track = (*motions)[i];
        const LDVector<float>& values = *track->getValues();
        const int last = values.size() - 1;  // every kept track has a value
        // A track shorter than the motion holds its last value: with 3 values, frame 5 gives k =
        // kNext = 2.
        const int k = frame < last ? frame : last;
        const int kNext = frame + 1 < last ? frame + 1 : last;
        const int type = track->getMotionType();
        if (type == Motion::MOTION_TYPE_PARTS_VISIBLE) {
            context->setParamFloat(static_cast<unsigned>(track->getParamIndex(model)), values[k]);
            continue;
        }
        // Layout tracks leave before getParamIndex, which would otherwise add a parameter with
        // their name to the model. For the same reason the index is fetched before the range and
        // the current value are read.
        if (type != Motion::MOTION_TYPE_PARAM) continue;

        const int index = track->getParamIndex(model);
        const float a = values[k];
        const float b = values[kNext];
        // A jump this large between two frames is a cut, not a movement.
        const float range = context->getParamMax(index) - context->getParamMin(index);
        // With a range of -30 to 30 the limit is 24: a step from 0 to 25 holds 0 until the next
        // frame, while one from 0 to 20 at frac 0.5 gives 10.
        const float value = std::fabs(b - a) > 0.4f * range ? a : a + (b - a) * frac;
        const float current = context->getParamFloat(index);

        const int trackFadeIn = track->getFadeInMSec();
        const int trackFadeOut = track->getFadeOutMSec();
        // A track without fades of its own takes the weight passed in. Once either is set, the
        // product is rebuilt below from a fade-in, the motion's own weight and a fade-out, where a
        // side left at -1 keeps the motion's factor.
        if (trackFadeIn < 0 && trackFadeOut < 0) {
            context->setParamFloat(static_cast<unsigned>(index), current + (value - current) * weight);
            continue;
        }
        float fin = fadeIn;
        // The track's fade-in is measured from the entry's fade-in start: 50 ms into 200 passes
        // 0.25 to the easing. A length of 0 skips the division and applies in full.
        if (trackFadeIn == 0) {
            fin = 1;
        } else if (trackFadeIn > 0) {
            fin = UtMotion::getEasingSine(static_cast<float>(timeMSec - entry->getFadeInStartTimeMSec()) /
                                          static_cast<float>(trackFadeIn));
        }
        float fout = fadeOut;
        // An entry without an end time has nothing to fade towards yet, so the factor stays 1.
        // Otherwise the remaining time counts down: 100 ms left of 400 passes 0.25.
        if (trackFadeOut == 0 || (trackFadeOut > 0 && entry->getEndTimeMSec() < 0)) {
            fout = 1;
        } else if (trackFadeOut > 0) {
            fout = UtMotion::getEasingSine(static_cast<float>(entry->getEndTimeMSec() - timeMSec) /
                                           static_cast<float>(trackFadeOut));
        }
        context->setParamFloat(static_cast<unsigned>(index), current + (value - current) * fin * this->weight * fout);
    }

    // Three frames at 30 fps end at 100 ms, when frame reaches 3, so the last value lasts a full
    // frame too. A motion without tracks reaches its end on the first update.
    if (frame >= maxLength) {
        if (loop) {
            // The new round starts at the current time, not at the exact end, so a late update
            // does not skip into it.
            entry->setStartTimeMSec(timeMSec);
            if (loopFadeIn) entry->setFadeInStartTimeMSec(timeMSec);
        } else {
            entry->setFinished(true);
        }
    }
    lastWeight = weight;
}

void Mesh2DMotion::dump() {
    for (int i = 0; i < motions->size(); ++i) {
        const Motion* track = (*motions)[i];
        const LDVector<float>* values = track->getValues();
        UtDebug::print("paramID[%s] [%d]-> ", track->getParamName().c_str(), values->size());
        for (int k = 0; k < values->size() && k < 10; ++k) UtDebug::print("%5.2f ,", static_cast<double>((*values)[k]));
        UtDebug::print("\n");
    }
}

}  // namespace mesh2d
