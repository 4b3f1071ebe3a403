// One strand of hair as a pendulum: P1 is moved by the model, P2 hangs from it on a rod
// of fixed length and is pulled by gravity, by the inertia of P1's movement and by air
// resistance. Source bindings feed model parameters into P1 or the direction of gravity;
// target bindings write the rod's angle or its rate of change back into parameters.
#pragma once

#include <cstdint>

#include "id/ParamRef.h"
#include "memory/LDObject.h"
#include "physics/PhysicsPoint.h"
#include "type/LDVector.h"

namespace mesh2d {

class AMesh2DModel;
class MemoryHolderFixed;
class MemoryParam;
class PhysicsHair;

// What an input and an output binding share: the model parameter they name, its scale
// and its weight.
class PhysicsBinding : public LDObject {
public:
    // paramName is not copied: the caller keeps it alive as long as the binding.
    PhysicsBinding(const char* paramName, float scale, float weight)
        : paramName(paramName), scale(scale), weight(weight), param(paramName) {}

    const char* getParamName() const { return paramName; }
    float getScale() const { return scale; }
    float getWeight() const { return weight; }

protected:
    const char* paramName;
    float scale;
    float weight;
    ParamRef param;  // the parameter of paramName, resolved once
};

// An input binding: a model parameter read into the simulation, scaled and smoothed.
class IPhysicsSrc : public PhysicsBinding {
public:
    using PhysicsBinding::PhysicsBinding;
    ~IPhysicsSrc() override {}
    virtual void updateSrc(AMesh2DModel* model, PhysicsHair& hair) { (void)model; (void)hair; }
};

// An output binding: a value of the simulation written into a model parameter.
class IPhysicsTarget : public PhysicsBinding {
public:
    using PhysicsBinding::PhysicsBinding;
    ~IPhysicsTarget() override {}
    virtual void updateTarget(AMesh2DModel* model, PhysicsHair& hair) { (void)model; (void)hair; }
};

class PhysicsHair : public LDObject {
public:
    // What a source binding feeds.
    enum Src { SRC_TO_X = 0, SRC_TO_Y = 1, SRC_TO_G_ANGLE = 2 };
    // What a target binding writes.
    enum Target { TARGET_FROM_ANGLE = 0, TARGET_FROM_ANGLE_V = 1 };

    // setup(0.3, 0.5, 0.1).
    PhysicsHair();
    PhysicsHair(float baseLengthM, float airResistance, float mass);
    ~PhysicsHair() override;

    PhysicsHair(const PhysicsHair&) = delete;
    PhysicsHair& operator=(const PhysicsHair&) = delete;

    // Stores the rod length and the air resistance, gives both points the mass, puts P2 at
    // (0, baseLengthM) below P1 and takes the state over as the last one.
    void setup(float baseLengthM, float airResistance, float mass);
    void setup();

    // name is kept, not copied.
    void addSrcParam(Src kind, const char* name, float scale, float weight);
    void addTargetParam(Target kind, const char* name, float scale, float weight);

    // One step at timeMSec. The first call only records the time and the rod length.
    void update(AMesh2DModel* model, int64_t timeMSec);

    // The angle of the rod from P1 to P2 in degrees (0 when P2 hangs straight below P1).
    float calc_angleP1toP2() const;

    PhysicsPoint& getPhysicsPoint1() { return p1; }
    PhysicsPoint& getPhysicsPoint2() { return p2; }
    float getBaseLengthM() const { return baseLengthM; }
    float getGravityAngleDeg() const { return gravityAngleDeg; }
    void setGravityAngleDeg(float deg) { gravityAngleDeg = deg; }
    float getAirResistance() const { return airResistance; }
    float getAngleP1toP2() const { return angleP1toP2; }
    float getAngleVelocity() const { return angleVelocity; }
    int getSrcCount() const { return srcList->size(); }
    int getTargetCount() const { return targetList->size(); }
    IPhysicsSrc* getSrc(int i) const { return (*srcList)[i]; }
    IPhysicsTarget* getTarget(int i) const { return (*targetList)[i]; }

private:
    void init(const char* holderName);
    void update_exe(float dt);

    PhysicsPoint p1;
    PhysicsPoint p2;
    float baseLengthM = 0;
    float gravityAngleDeg = 0;
    float airResistance = 0;
    float angleP1toP2 = 0;
    float lastAngle = 0;
    float angleVelocity = 0;
    int64_t startTimeMSec = 0;
    int64_t lastTimeMSec = 0;
    LDVector<IPhysicsSrc*>* srcList;
    LDVector<IPhysicsTarget*>* targetList;
    MemoryParam* memoryParam;
    MemoryHolderFixed* memoryHolder;
};

// Feeds one of P1.x, P1.y or the gravity angle from a model parameter.
class PhysicsSrc : public IPhysicsSrc {
public:
    PhysicsSrc(PhysicsHair::Src kind, const char* paramName, float scale, float weight)
        : IPhysicsSrc(paramName, scale, weight), kind(kind) {}
    // field += (scale * parameter - field) * weight.
    void updateSrc(AMesh2DModel* model, PhysicsHair& hair) override;
    PhysicsHair::Src getKind() const { return kind; }

private:
    PhysicsHair::Src kind;
};

// Writes scale times the rod angle or its rate of change into a model parameter.
class PhysicsTarget : public IPhysicsTarget {
public:
    PhysicsTarget(PhysicsHair::Target kind, const char* paramName, float scale, float weight)
        : IPhysicsTarget(paramName, scale, weight), kind(kind) {}
    void updateTarget(AMesh2DModel* model, PhysicsHair& hair) override;
    PhysicsHair::Target getKind() const { return kind; }

private:
    PhysicsHair::Target kind;
};

}  // namespace mesh2d
