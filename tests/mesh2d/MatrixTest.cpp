// The framework's matrices (products, the model matrix and its layout keys, the view
// matrix's limits) and the target point that follows a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "framework/M2DMatrix44.h"
#include "framework/M2DModelMatrix.h"
#include "framework/M2DTargetPoint.h"
#include "framework/M2DViewMatrix.h"
#include "support/Runtime.h"
#include "support/TestClock.h"

using namespace mesh2d::framework;
using mesh2d::testsupport::ManualClock;

TEST(M2DMatrix44, ProductsAndTransforms) {
    M2DMatrix44 m;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.getArray()[i], i % 5 == 0 ? 1.f : 0.f) << i;

    float a[16], b[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i);
    }
    float dst[16];
    M2DMatrix44::mul(a, b, dst);
    // Row 1, column 2 of a * b: sum over k of a[1 + 4k] * b[k + 8].
    EXPECT_EQ(dst[1 + 4 * 2], 2 * 8 + 6 * 7 + 10 * 6 + 14 * 5);
    EXPECT_EQ(dst[0], 1 * 16 + 5 * 15 + 9 * 14 + 13 * 13);
    float same[16];
    std::copy(a, a + 16, same);
    M2DMatrix44::mul(same, b, same);  // into one of its inputs
    for (int i = 0; i < 16; ++i) EXPECT_EQ(same[i], dst[i]) << i;

    m.translate(1, 2);
    m.multScale(2, 3);  // S * T scales the translation too
    EXPECT_EQ(m.getArray()[12], 2);
    EXPECT_EQ(m.getArray()[13], 6);
    EXPECT_EQ(m.getScaleX(), 2);
    m.multTranslate(-1, 1);
    EXPECT_EQ(m.transformX(1), 3);   // 2 * 1 + 1
    EXPECT_EQ(m.transformY(1), 10);  // 3 * 1 + 7
    EXPECT_EQ(m.invertTransformX(3), 1);
    EXPECT_EQ(m.invertTransformY(10), 1);

    M2DMatrix44 scaleOnly;
    scaleOnly.scale(0.5f, 4);
    m.append(scaleOnly);  // this = scaleOnly * this
    EXPECT_EQ(m.getArray()[12], 0.5f);
    EXPECT_EQ(m.getArray()[13], 28);
    M2DMatrix44 copy;
    copy.setMatrix(m.getArray());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy.getArray()[i], m.getArray()[i]);
    copy.identity();
    EXPECT_EQ(copy.getArray()[12], 0);
}

TEST(M2DModelMatrix, CanvasShapesAndEdges) {
    M2DModelMatrix tall(1200, 1600);
    EXPECT_FLOAT_EQ(tall.getScaleX(), 2.f / 1200);
    EXPECT_FLOAT_EQ(tall.getScaleY(), -2.f / 1200);
    EXPECT_NEAR(tall.transformX(600), 0, 1e-6);
    EXPECT_NEAR(tall.transformY(800), 0, 1e-6);

    M2DModelMatrix wide(1600, 1200);
    EXPECT_FLOAT_EQ(wide.getScaleX(), 0.75f / 1200);
    EXPECT_FLOAT_EQ(wide.getScaleY(), -0.75f / 1200);
    EXPECT_NEAR(wide.transformX(800), 0, 1e-6);
    EXPECT_NEAR(wide.transformY(600), 0, 1e-6);

    M2DModelMatrix m(400, 400);
    m.setWidth(1);
    struct Case {
        const char* name;
        void (M2DModelMatrix::*place)(float);
        float at;
        float canvas;  // the canvas coordinate that lands there
        bool x;
    };
    const Case cases[] = {
        {"left", &M2DModelMatrix::left, -0.5f, 0, true},     {"right", &M2DModelMatrix::right, 0.9f, 400, true},
        {"centerX", &M2DModelMatrix::centerX, 0.2f, 200, true}, {"setX", &M2DModelMatrix::setX, 0.3f, 0, true},
        {"top", &M2DModelMatrix::top, 0.8f, 0, false},        {"bottom", &M2DModelMatrix::bottom, -0.7f, 400, false},
        {"centerY", &M2DModelMatrix::centerY, 0.1f, 200, false}, {"setY", &M2DModelMatrix::setY, 0.4f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (m.*c.place)(c.at);
        EXPECT_NEAR(c.x ? m.transformX(c.canvas) : m.transformY(c.canvas), c.at, 1e-6);
    }
    m.setCenterPosition(0, 0.8f);
    EXPECT_NEAR(m.transformX(200), 0, 1e-6);
    EXPECT_NEAR(m.transformY(200), 0.8f, 1e-6);
    m.setHeight(4);
    EXPECT_FLOAT_EQ(m.getScaleX(), 0.01f);
    EXPECT_FLOAT_EQ(m.getScaleY(), -0.01f);
}

TEST(M2DModelMatrix, LayoutKeys) {
    struct Case {
        const char* name;
        std::map<std::string, float> layout;
        float scaleX;
        float leftEdge, topEdge;  // where canvas (0, 0) lands
    };
    const float W = 800, H = 1000;
    const Case cases[] = {
        // "center_x" sorts before "x": the left edge ends at 0.5.
        {"width, x and center_x", {{"width", 2}, {"x", 0.5f}, {"center_x", 0}}, 2 / W, 0.5f, 2 / W * H / 2},
        // "height" sorts before "width", so the width wins; the place stays where the
        // constructor put it.
        {"height and width", {{"height", 1}, {"width", 4}}, 4 / W, -1, 2 / W * H / 2},
        {"right and bottom", {{"width", 1}, {"right", 1}, {"bottom", -1}}, 1 / W, 0, -1 + 1 / W * H},
        {"top and left", {{"left", -0.25f}, {"top", 0.75f}, {"other", 9}}, 2 / W, -0.25f, 0.75f},
        {"center_y and y", {{"center_y", 5}, {"y", 0.1f}}, 2 / W, -1, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M2DModelMatrix m(W, H);
        m.setupLayout(c.layout);
        EXPECT_FLOAT_EQ(m.getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(m.getScaleY(), -c.scaleX);
        EXPECT_NEAR(m.transformX(0), c.leftEdge, 1e-5);
        EXPECT_NEAR(m.transformY(0), c.topEdge, 1e-5);
    }
}

TEST(M2DViewMatrix, ScaleLimitsAndPanning) {
    M2DViewMatrix v;
    EXPECT_EQ(v.getScaleX(), 1);
    v.setMaxScale(2);
    v.setMinScale(0.8f);
    EXPECT_EQ(v.getMaxScale(), 2);
    EXPECT_EQ(v.getMinScale(), 0.8f);
    v.setScreenRect(-1, 1, -1.5f, 1.5f);
    v.setMaxScreenRect(-2, 2, -2, 2);
    EXPECT_EQ(v.getScreenBottom(), -1.5f);
    EXPECT_EQ(v.getScreenTop(), 1.5f);

    v.adjustScale(0.5f, 0.25f, 1.5f);
    EXPECT_FLOAT_EQ(v.getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(v.transformX(0.5f), 0.5f);  // the zoom centre stays where it is
    EXPECT_FLOAT_EQ(v.transformY(0.25f), 0.25f);
    v.adjustScale(0, 0, 10);  // beyond the maximum: exactly the maximum
    EXPECT_FLOAT_EQ(v.getScaleX(), 2);
    EXPECT_FLOAT_EQ(v.getScaleY(), 2);
    v.adjustScale(0, 0, 0.01f);
    EXPECT_FLOAT_EQ(v.getScaleX(), 0.8f);

    M2DViewMatrix p;
    p.setScreenRect(-1, 1, -1.5f, 1.5f);
    p.setMaxScreenRect(-2, 2, -2, 2);
    struct Shift {
        float x, y;
        float tx, ty;  // the translation afterwards
    };
    const Shift shifts[] = {
        {0.25f, -0.25f, 0.25f, -0.25f},  // inside the room: taken whole
        {100, 100, 1, 0.5f},             // cut where the maximum rectangle's edges meet the screen's
        {-100, -100, -1, -0.5f},
    };
    for (const Shift& s : shifts) {
        SCOPED_TRACE(s.x);
        M2DViewMatrix q = p;
        q.adjustTranslate(s.x, s.y);
        EXPECT_FLOAT_EQ(q.getArray()[12], s.tx);
        EXPECT_FLOAT_EQ(q.getArray()[13], s.ty);
    }
}

TEST(M2DTargetPoint, FollowsWithLimitedSpeed) {
    ManualClock clock(20000);
    M2DTargetPoint::resetLastTime();
    M2DTargetPoint point;
    point.set(1, 0);
    point.update();  // the first step of all only takes the time
    EXPECT_EQ(point.getX(), 0);

    float lastX = 0;
    float fastest = 0;
    int steps = 0;
    for (; steps < 200 && std::fabs(point.getX() - 1) > 1e-3f; ++steps) {
        clock.advance(33);
        point.update();
        const float v = point.getX() - lastX;
        fastest = std::fmax(fastest, v);
        EXPECT_LE(point.getX(), 1.01f);  // it brakes before the target
        lastX = point.getX();
    }
    EXPECT_LT(steps, 200);
    EXPECT_EQ(point.getY(), 0);
    // Frames of 33 ms are 0.99 of the 1/30 s the speeds are given in.
    EXPECT_LE(fastest, M2DTargetPoint::MAX_V + 1e-6f);
    EXPECT_GT(fastest, M2DTargetPoint::MAX_V * 0.9f);
    // About 1 / (4 per second) plus the run-up and the braking.
    EXPECT_GT(steps, 7);
    EXPECT_LT(steps, 20);

    // At the target nothing moves.
    point.set(point.getX(), point.getY());
    const float x = point.getX();
    clock.advance(33);
    point.update();
    EXPECT_EQ(point.getX(), x);

    // The first step after a reset of the shared time changes nothing either.
    M2DTargetPoint::resetLastTime();
    M2DTargetPoint other;
    other.set(-1, -1);
    other.update();
    EXPECT_EQ(other.getX(), 0);
    EXPECT_EQ(other.getY(), 0);
    clock.advance(33);
    other.update();
    EXPECT_LT(other.getX(), 0);
    EXPECT_FLOAT_EQ(other.getX(), other.getY());  // along the diagonal
}
