/*
 * Builds hair simulations from a physics file and steps them with the time since the object was
 * made. Loading creates one PhysicsHair per entry, gives it its setup, then adds its sources and
 * targets. The parameter names passed to a simulation are C strings inside LDString objects that
 * M2DPhysics owns, so names and simulations share one lifetime.
 */
#include "framework/M2DPhysics.h"

#include "json/Json.h"
#include "json/Value.h"
#include "physics/PhysicsHair.h"
#include "util/UtDebug.h"
#include "util/UtFile.h"
#include "util/UtSystem.h"

namespace mesh2d {
namespace framework {

namespace {
// A number that is absent reads as 0, which for a scale or weight means the file has to state it
// to have an effect.
float floatOf(Value& v) { return static_cast<float>(v.toDouble(0)); }
}  // namespace

// The start time is the zero point for all simulations of this object.
M2DPhysics::M2DPhysics() : startTimeMSec(UtSystem::getUserTimeMSec()) {}

M2DPhysics::~M2DPhysics() {
    // Simulations are deleted before the names they were given, so no simulation outlives a string
    // it may point at.
    for (auto it = physicsList.rbegin(); it != physicsList.rend(); ++it) delete *it;
    for (auto it = paramIDList.rbegin(); it != paramIDList.rend(); ++it) delete *it;
}

M2DPhysics* M2DPhysics::load(const void* bytes, int length) {
    M2DPhysics* physics = new M2DPhysics();
    Json* json = Json::parseFromBytes(static_cast<const char*>(bytes), bytes ? length : 0, nullptr);
    // A document without an object at its root is dropped and the empty physics object returned,
    // so updateParam then has nothing to step.
    if (!json || !json->getRoot() || !json->getRoot()->isMap()) {
        delete json;
        return physics;
    }
    Value& hairs = (*json->getRoot())[LDString("physics_hair")];
    for (int i = 0; i < hairs.size(); ++i) {
        Value& entry = hairs[i];
        PhysicsHair* hair = new PhysicsHair();
        if (!hair) continue;
        Value& setup = entry[LDString("setup")];
        hair->setup(floatOf(setup[LDString("length")]), floatOf(setup[LDString("regist")]),
                    floatOf(setup[LDString("mass")]));

        Value& srcs = entry[LDString("src")];
        for (int k = 0; k < srcs.size(); ++k) {
            Value& s = srcs[k];
            // The kind is preset, so an unknown ptype is reported and the source is still added,
            // as an x source.
            PhysicsHair::Src kind = PhysicsHair::SRC_TO_X;
            Value& ptype = s[LDString("ptype")];
            if (ptype.equals("x")) {
                kind = PhysicsHair::SRC_TO_X;
            } else if (ptype.equals("y")) {
                kind = PhysicsHair::SRC_TO_Y;
            } else if (ptype.equals("angle")) {
                kind = PhysicsHair::SRC_TO_G_ANGLE;
            } else {
                UtDebug::error("Invalid parameter:PhysicsHair.Src");
            }
            // Each name is allocated on its own and the list holds only pointers, so the
            // characters stay where they are when the list grows. Storing the strings by value
            // could move them and leave the simulation with a stale pointer.
            LDString* id = new LDString(s[LDString("id")].toString(LDString(""), LDString("")));
            if (!id) continue;
            physics->paramIDList.push_back(id);
            hair->addSrcParam(kind, id->c_str(), floatOf(s[LDString("scale")]), floatOf(s[LDString("weight")]));
        }

        Value& targets = entry[LDString("targets")];
        for (int k = 0; k < targets.size(); ++k) {
            Value& t = targets[k];
            // As with the sources, an unknown ptype is reported and the preset kind, here the
            // angle, stays.
            PhysicsHair::Target kind = PhysicsHair::TARGET_FROM_ANGLE;
            Value& ptype = t[LDString("ptype")];
            if (ptype.equals("angle")) {
                kind = PhysicsHair::TARGET_FROM_ANGLE;
            } else if (ptype.equals("angle_v")) {
                kind = PhysicsHair::TARGET_FROM_ANGLE_V;
            } else {
                UtDebug::error("Invalid parameter:PhysicsHair.Target");
            }
            LDString* id = new LDString(t[LDString("id")].toString(LDString(""), LDString("")));
            if (!id) continue;
            physics->paramIDList.push_back(id);
            hair->addTargetParam(kind, id->c_str(), floatOf(t[LDString("scale")]), floatOf(t[LDString("weight")]));
        }
        // The simulation joins the list fully set up; the list then owns it, and its order is the
        // order of the file.
        physics->physicsList.push_back(hair);
    }
    delete json;
    return physics;
}

M2DPhysics* M2DPhysics::load(const LDString& path) {
    int size = 0;
    char* buffer = UtFile::loadFile(path, &size);
    if (!buffer) {
        UtDebug::error("load file failed : file : %s @M2DPhysics#load()", path.c_str());
        return nullptr;
    }
    M2DPhysics* physics = load(buffer, size);
    // The buffer is needed only during the parse and goes back through UtFile, which supplied it.
    UtFile::releaseLoadBuffer(buffer);
    return physics;
}

void M2DPhysics::updateParam(AMesh2DModel* model) {
    // Simulations get the total elapsed time, not the step since the last frame: started at 3000
    // and called at 3016, they receive 16.
    const int64_t t = UtSystem::getUserTimeMSec() - startTimeMSec;
    for (PhysicsHair* hair : physicsList) hair->update(model, t);
}

}  // namespace framework
}  // namespace mesh2d
