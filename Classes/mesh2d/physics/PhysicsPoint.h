// A point mass of the hair pendulum with its position, velocity, acceleration and force,
// and the position and velocity of the previous step.
#pragma once

#include "memory/LDObject.h"

namespace mesh2d {

class PhysicsPoint : public LDObject {
public:
    PhysicsPoint() {}
    ~PhysicsPoint() override {}

    // The distance to another point.
    float getDistance(const PhysicsPoint& p) const;
    // Takes the current position and velocity over as the last ones.
    void setupLast();

    float mass = 1.0f;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float ax = 0, ay = 0;
    float fx = 0, fy = 0;
    float lastX = 0, lastY = 0;
    float lastVX = 0, lastVY = 0;
};

}  // namespace mesh2d
