/*
 * Simulates a pendulum strand step by step. Each update lets the source bindings move P1 or turn
 * gravity, integrates P2, pulls it back to rod length, and then hands the resulting angle or its
 * speed to the target bindings. The first update only sets the clock and the rod length, so
 * movement starts with the second. Speeds come from differences to the stored last positions, so
 * those must be taken over at the end of a step.
 */
#include "physics/PhysicsHair.h"

#include <cmath>

#include "AMesh2DModel.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "util/UtMath.h"

namespace mesh2d {

PhysicsHair::PhysicsHair() {
    init("PhysicsHair-A");
    setup(0.3f, 0.5f, 0.1f);
}

PhysicsHair::PhysicsHair(float baseLengthM, float airResistance, float mass) {
    init("PhysicsHair-B");
    setup(baseLengthM, airResistance, mass);
}

void PhysicsHair::init(const char* holderName) {
    memoryHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, holderName, 1024);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolder, nullptr);
    srcList = new (memoryParam) LDVector<IPhysicsSrc*>(memoryParam);
    targetList = new (memoryParam) LDVector<IPhysicsTarget*>(memoryParam);
}

// Frees from the inside out: the bindings and lists come from memoryParam, which draws on
// memoryHolder, so these two go last.
PhysicsHair::~PhysicsHair() {
    for (int i = srcList->size() - 1; i >= 0; --i) delete (*srcList)[i];
    for (int i = targetList->size() - 1; i >= 0; --i) delete (*targetList)[i];
    delete srcList;
    delete targetList;
    delete memoryParam;
    delete memoryHolder;
}

void PhysicsHair::setup(float length, float resistance, float mass) {
    baseLengthM = length;
    airResistance = resistance;
    p1.mass = mass;
    p2.mass = mass;
    p2.x = 0;
    p2.y = length;
    setup();
}

// P2's last position and lastAngle are what the next step measures speed against. Without this
// call, placing P2 by hand would count as movement.
void PhysicsHair::setup() {
    lastAngle = calc_angleP1toP2();
    p2.setupLast();
}

void PhysicsHair::addSrcParam(Src kind, const char* name, float scale, float weight) {
    if (IPhysicsSrc* src = new (memoryParam) PhysicsSrc(kind, name, scale, weight)) srcList->push_back(src);
}

void PhysicsHair::addTargetParam(Target kind, const char* name, float scale, float weight) {
    if (IPhysicsTarget* target = new (memoryParam) PhysicsTarget(kind, name, scale, weight)) targetList->push_back(target);
}

// Positive when P2 swings towards +x: with P1 at (0, 0) and P2 at (1, 0), atan2(-1, 0) is -90
// degrees and the negative factor makes it about 90.
float PhysicsHair::calc_angleP1toP2() const {
    return static_cast<float>(std::atan2(static_cast<double>(p1.x - p2.x), static_cast<double>(-(p1.y - p2.y))) * -180.0 /
                              static_cast<double>(3.1415f));
}

void PhysicsHair::update(AMesh2DModel* model, int64_t timeMSec) {
    if (startTimeMSec == 0) {
        startTimeMSec = timeMSec;
        lastTimeMSec = timeMSec;
        // The rod length is measured again here, so points moved after setup decide the length
        // that later steps keep.
        baseLengthM = p1.getDistance(p2);
        return;
    }
    const float dt = static_cast<float>(timeMSec - lastTimeMSec) / 1000.0f;
    // Two calls with the same time would divide by zero, so the step is skipped and the targets
    // below get the previous angle and speed again.
    if (dt != 0) {
        for (int i = srcList->size() - 1; i >= 0; --i) (*srcList)[i]->updateSrc(model, *this);
        update_exe(dt);
        angleP1toP2 = calc_angleP1toP2();
        angleVelocity = (angleP1toP2 - lastAngle) / dt;
        lastAngle = angleP1toP2;
    }
    for (int i = targetList->size() - 1; i >= 0; --i) (*targetList)[i]->updateTarget(model, *this);
    lastTimeMSec = timeMSec;
}

void PhysicsHair::update_exe(float dt) {
    p1.vx = (p1.x - p1.lastX) / dt;
    p1.vy = (p1.y - p1.lastY) / dt;
    p1.ax = (p1.vx - p1.lastVX) / dt;
    p1.ay = (p1.vy - p1.lastVY) / dt;
    p1.fx = p1.ax * p1.mass;
    p1.fy = p1.ay * p1.mass;
    // Only after the differences above are taken; earlier, P1's velocity and acceleration would
    // come out as 0.
    p1.setupLast();

    const float rad = -std::atan2(p1.y - p2.y, p1.x - p2.x);
    const float c = std::cos(rad);
    const float s = std::sin(rad);
    // The part of gravity across the rod, which acts along (s, c). With P2 straight below P1, rad
    // is 90 degrees, so at gravity angle 0 the pull is about 0 and the strand rests.
    const float g = p2.mass * 9.8f * std::cos(rad - gravityAngleDeg * UtMath::DEG_TO_RAD_F);

    p2.fx = g * s - p1.fx * s * s - p2.vx * airResistance;
    p2.fy = g * c - p1.fy * s * c - p2.vy * airResistance;
    p2.ax = p2.fx / p2.mass;
    p2.ay = p2.fy / p2.mass;

    p2.vx += p2.ax * dt;
    p2.vy += p2.ay * dt;
    p2.x += p2.vx * dt;
    p2.y += p2.vy * dt;

    // Back onto the rod. With P2 exactly on P1 there is no direction to correct along, so
    // the correction waits for a later step.
    const float len = p1.getDistance(p2);
    if (len > 0) {
        p2.x = p1.x + baseLengthM * (p2.x - p1.x) / len;
        p2.y = p1.y + baseLengthM * (p2.y - p1.y) / len;
    }

    // Taken again from the corrected position, so that speed along the rod which the correction
    // removed does not build up over the steps.
    p2.vx = (p2.x - p2.lastX) / dt;
    p2.vy = (p2.y - p2.lastY) / dt;
    p2.setupLast();
}

void PhysicsSrc::updateSrc(AMesh2DModel* model, PhysicsHair& hair) {
    const float v = scale * model->getParamFloat(param.index(model));
    PhysicsPoint& p1 = hair.getPhysicsPoint1();
    switch (kind) {
        case PhysicsHair::SRC_TO_X:
            // Weight 1 jumps to the target and smaller weights approach it: from 10 towards 20
            // with 0.25 gives 12.5. The share is per step, whatever the step's duration.
            p1.x += (v - p1.x) * weight;
            break;
        case PhysicsHair::SRC_TO_Y:
            p1.y += (v - p1.y) * weight;
            break;
        case PhysicsHair::SRC_TO_G_ANGLE: {
            const float g = hair.getGravityAngleDeg();
            hair.setGravityAngleDeg(g + (v - g) * weight);
            break;
        }
    }
}

void PhysicsTarget::updateTarget(AMesh2DModel* model, PhysicsHair& hair) {
    const float v = kind == PhysicsHair::TARGET_FROM_ANGLE ? hair.getAngleP1toP2() : hair.getAngleVelocity();
    model->setParamFloat(param.index(model), scale * v, weight);
}

}  // namespace mesh2d
