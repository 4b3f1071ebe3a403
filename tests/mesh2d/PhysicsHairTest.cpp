// The hair pendulum: its first step, rest, swinging from a moved anchor, settling under
// gravity, its bindings to model parameters and a rod of length 0.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/PhysicsHair.h"
#include "support/Runtime.h"
#include "support/TestModel.h"

using namespace mesh2d;
using testsupport::TestModel;

namespace {
constexpr int64_t kStart = 10000;
// One step of 33 ms is about a frame at 30 fps; the loops below multiply it, so 900 steps come to
// 29.7 s.
constexpr int64_t kFrame = 33;
}  // namespace

TEST(PhysicsHair, SetupAndAngle) {
    PhysicsHair hair;
    EXPECT_FLOAT_EQ(hair.getBaseLengthM(), 0.3f);
    EXPECT_FLOAT_EQ(hair.getAirResistance(), 0.5f);
    EXPECT_FLOAT_EQ(hair.getPhysicsPoint1().mass, 0.1f);
    EXPECT_FLOAT_EQ(hair.getPhysicsPoint2().mass, 0.1f);
    // The end point starts at a positive y, so y grows downward and a rod hanging straight reads
    // angle 0.
    EXPECT_FLOAT_EQ(hair.getPhysicsPoint2().y, 0.3f);
    EXPECT_EQ(hair.calc_angleP1toP2(), 0);

    // P1 stays at the origin, so the position of P2 alone decides the angle: to the right is
    // positive, to the left negative, and straight up reads as the negative half turn. The quarter
    // turn comes out as about 90.0027.
    struct Case {
        float x2, y2;
        float angle;
    };
    // The divisor of the conversion is 3.1415, so a quarter turn reads a little over 90.
    const Case cases[] = {{0.3f, 0, static_cast<float>(M_PI / 2 * 180 / 3.1415f)},
                          {-0.3f, 0, static_cast<float>(-M_PI / 2 * 180 / 3.1415f)},
                          {0, -0.3f, static_cast<float>(-M_PI * 180 / 3.1415f)}};
    for (const Case& c : cases) {
        // The points are changed in place through their references, and the angle is worked out
        // from the present positions without a step in between.
        hair.getPhysicsPoint2().x = c.x2;
        hair.getPhysicsPoint2().y = c.y2;
        EXPECT_NEAR(hair.calc_angleP1toP2(), c.angle, 1e-3) << c.x2 << "," << c.y2;
    }
    PhysicsHair other(0.5f, 0.2f, 2);
    EXPECT_FLOAT_EQ(other.getPhysicsPoint2().y, 0.5f);
    EXPECT_FLOAT_EQ(other.getPhysicsPoint1().mass, 2);
}

TEST(PhysicsHair, FirstStepOnlyStartsAndEqualTimesMoveNothing) {
    TestModel model;
    model.addParam("PARAM_IN", -10, 10, 1);
    model.addParam("PARAM_OUT", -1000, 1000, 5);
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SRC_TO_X, "PARAM_IN", 0.1f, 1);
    hair.addTargetParam(PhysicsHair::TARGET_FROM_ANGLE, "PARAM_OUT", 1, 1);
    // The first update only takes the time as a starting point. Neither the sources nor the
    // targets run, so the output keeps its 5 and P1 stays at 0 although the input is 1.
    hair.update(model.model(), kStart);
    EXPECT_EQ(model.param("PARAM_OUT"), 5);
    EXPECT_EQ(hair.getPhysicsPoint1().x, 0);

    // This is the first real step: the source moves P1 to 1 * 0.1, the end lags behind and the rod
    // tilts. With scale and weight 1 the target receives that angle unchanged.
    hair.update(model.model(), kStart + kFrame);
    const float angle = hair.getAngleP1toP2();
    EXPECT_NE(angle, 0);
    EXPECT_FLOAT_EQ(model.param("PARAM_OUT"), angle);
    const float x2 = hair.getPhysicsPoint2().x;

    // Same time again: no step, but the targets still run with the last angle.
    model.setParam("PARAM_OUT", 0);
    hair.update(model.model(), kStart + kFrame);
    EXPECT_EQ(hair.getPhysicsPoint2().x, x2);
    EXPECT_FLOAT_EQ(model.param("PARAM_OUT"), angle);
}

TEST(PhysicsHair, HangingStraightStaysAtRest) {
    PhysicsHair hair;
    // No parameters are bound, so the model is not needed and may be null.
    hair.update(nullptr, kStart);
    // Hanging straight down is the balance point. A hundred steps give a small error in the forces
    // time to build up into a visible drift.
    for (int i = 1; i <= 100; ++i) hair.update(nullptr, kStart + i * kFrame);
    EXPECT_NEAR(hair.getPhysicsPoint2().x, 0, 1e-6);
    EXPECT_NEAR(hair.getPhysicsPoint2().y, 0.3f, 1e-6);
    EXPECT_NEAR(hair.getAngleP1toP2(), 0, 1e-4);
}

TEST(PhysicsHair, SettlesToRestUnderGravity) {
    struct Case {
        float gravityDeg;
        float startX;
    };
    const Case cases[] = {{0, 0.2f}, {0, -0.25f}, {30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gravityDeg);
        PhysicsHair hair(0.3f, 0.5f, 0.1f);
        PhysicsPoint& p2 = hair.getPhysicsPoint2();
        // The start must lie on the circle of the rod's length, 0.3 squared being 0.09: x = 0.2
        // puts y at about 0.224. Both points have to be in place before setup and the first
        // update.
        p2.x = c.startX;
        p2.y = std::sqrt(0.09f - c.startX * c.startX);
        hair.setup();
        hair.setGravityAngleDeg(c.gravityDeg);
        hair.update(nullptr, kStart);
        float maxSwing = 0;
        for (int i = 1; i <= 900; ++i) {  // 30 s
            hair.update(nullptr, kStart + i * kFrame);
            // The rod is rigid, so its length must hold after every step and not just at the end.
            // The reference p2 follows the live point throughout.
            EXPECT_NEAR(hair.getPhysicsPoint1().getDistance(p2), 0.3f, 1e-5);
            maxSwing = std::fmax(maxSwing, std::fabs(hair.getAngleP1toP2()));
        }
        // Guards against a pendulum that passes the rest checks simply by not moving. In the third
        // case it starts straight and the tilted gravity has to set it swinging.
        EXPECT_GT(maxSwing, 5.f);
        // Hanging along the gravity direction, still: the rod points at the tilt.
        EXPECT_NEAR(hair.getAngleP1toP2(), c.gravityDeg * 3.14159265f / 3.1415f, 0.5f);
        EXPECT_NEAR(hair.getAngleVelocity(), 0, 0.5f);
    }
}

TEST(PhysicsHair, AnchorMovedSidewaysSwingsTheEndTheOtherWayFirst) {
    TestModel model;
    model.addParam("PARAM_ANGLE_X", -30, 30, 0);
    model.addParam("PARAM_HAIR", -1000, 1000, 0);
    model.addParam("PARAM_HAIR_V", -100000, 100000, 0);
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SRC_TO_X, "PARAM_ANGLE_X", 0.005f, 1);
    hair.addTargetParam(PhysicsHair::TARGET_FROM_ANGLE, "PARAM_HAIR", 0.5f, 1);
    hair.addTargetParam(PhysicsHair::TARGET_FROM_ANGLE_V, "PARAM_HAIR_V", 1, 1);
    hair.update(model.model(), kStart);
    model.setParam("PARAM_ANGLE_X", 20);  // P1 to x = 0.1 at the next step
    // The angle after the first moving step is kept apart from the extremes, because it alone
    // tells which way the end went first.
    float first = 0;
    float lowest = 0, highest = 0;
    for (int i = 1; i <= 120; ++i) {
        hair.update(model.model(), kStart + i * kFrame);
        EXPECT_NEAR(hair.getPhysicsPoint1().getDistance(hair.getPhysicsPoint2()), 0.3f, 1e-5);
        // The targets run after the step within the same update, so the parameters match the
        // present angle and angular velocity, not those of the frame before.
        EXPECT_FLOAT_EQ(model.param("PARAM_HAIR"), 0.5f * hair.getAngleP1toP2());
        EXPECT_FLOAT_EQ(model.param("PARAM_HAIR_V"), hair.getAngleVelocity());
        if (i == 1) first = hair.getAngleP1toP2();
        lowest = std::fmin(lowest, hair.getAngleP1toP2());
        highest = std::fmax(highest, hair.getAngleP1toP2());
    }
    EXPECT_FLOAT_EQ(hair.getPhysicsPoint1().x, 0.1f);
    // P2 is left behind (to the left of P1: a negative angle), then swings past.
    EXPECT_LT(first, 0);
    // More than one degree on each side shows a real swing through the middle, beyond what
    // rounding could cause.
    EXPECT_LT(lowest, -1.f);
    EXPECT_GT(highest, 1.f);
}

TEST(PhysicsHair, SourcesBlendByWeight) {
    TestModel model;
    model.addParam("PARAM_Y", -10, 10, 4);
    model.addParam("PARAM_G", -90, 90, 40);
    PhysicsHair hair;
    hair.addSrcParam(PhysicsHair::SRC_TO_Y, "PARAM_Y", 0.5f, 0.25f);
    hair.addSrcParam(PhysicsHair::SRC_TO_G_ANGLE, "PARAM_G", 1, 0.5f);
    ASSERT_EQ(hair.getSrcCount(), 2);
    hair.update(model.model(), kStart);
    // The first update only starts the clock, so exactly one blend towards the sources has
    // happened when the values are checked.
    hair.update(model.model(), kStart + kFrame);
    EXPECT_FLOAT_EQ(hair.getPhysicsPoint1().y, 0.5f);  // 0 + (2 - 0) * 0.25
    EXPECT_FLOAT_EQ(hair.getGravityAngleDeg(), 20);     // 0 + (40 - 0) * 0.5
}

TEST(PhysicsHair, RodOfLengthZeroStaysFinite) {
    // Both points coincide, so the rod has no direction, and dividing by its length would give
    // NaN.
    PhysicsHair hair(0, 0.5f, 0.1f);
    hair.update(nullptr, kStart);
    // Once a NaN entered a position it would stay there, so checking after the last step covers
    // all ten.
    for (int i = 1; i <= 10; ++i) hair.update(nullptr, kStart + i * kFrame);
    EXPECT_TRUE(std::isfinite(hair.getPhysicsPoint2().x));
    EXPECT_TRUE(std::isfinite(hair.getPhysicsPoint2().y));
    EXPECT_TRUE(std::isfinite(hair.getAngleP1toP2()));
}
