/*
 * Measures the straight distance between points and stores position and velocity as the base for
 * later differences.
 */
#include "physics/PhysicsPoint.h"

#include <cmath>

namespace mesh2d {

float PhysicsPoint::getDistance(const PhysicsPoint& p) const {
    const float dx = x - p.x;
    const float dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

void PhysicsPoint::setupLast() {
    lastX = x;
    lastY = y;
    lastVX = vx;
    lastVY = vy;
}

}  // namespace mesh2d
