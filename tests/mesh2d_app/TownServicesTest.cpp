// The town layer's services that the avatars walk by: the fewest-hop route, the depth of
// a map row, and the map-to-screen and screen-to-Mesh2D conversions.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Scene.h"
#include "AvatarFixture.h"
#include "TownRecorder.h"
#include "base/Director.h"

using vantor::Vec2;

namespace {

class TownServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::Scene* scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        town = TownRecorder::create();
        scene->addChild(town);
        // 0 - 1 - 2 - 3 and a shortcut 0 - 4 - 3; 5 alone.
        town->setGraph({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {9, 9}}, {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {4, 3}});
    }
    avatar_fixture::AvatarEnvironment env;
    TownRecorder* town = nullptr;
};

TEST_F(TownServicesTest, RouteWithTheFewestHops) {
    struct Case {
        int from, to;
        std::vector<int> route;
    };
    const std::vector<Case> cases = {
        {0, 3, {0, 4, 3}}, {1, 3, {1, 2, 3}}, {2, 4, {2, 3, 4}}, {3, 3, {3}}, {0, 5, {}}, {5, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int p : town->calculateRoute(c.from, c.to)) got.push_back(p);
        EXPECT_EQ(got, c.route) << c.from << " -> " << c.to;
    }
}

TEST_F(TownServicesTest, DepthAndConversions) {
    EXPECT_EQ(town->getZorder(600), 9400);
    EXPECT_EQ(town->getZorder(700), 9300);
    town->setScale(2.f);
    town->setPosition(-100.f, 50.f);
    EXPECT_EQ(town->getImagePosition(Vec2(10, 20)), Vec2(-80, 90));
    // The screen centre of a 720 x 1280 window at scale 2: x' = -1, y' = 1 (c = 1 / 0.7).
    const Vec2 centre = town->convertFromLayerToMesh2D(Vec2(360, 640));
    EXPECT_NEAR(centre.x, -1.f, 1e-6);
    EXPECT_NEAR(centre.y, 1.f, 1e-6);
    const Vec2 corner = town->convertFromLayerToMesh2D(Vec2(720, 1280));
    EXPECT_NEAR(corner.x, 1.f / 0.7f - 1.f, 1e-5);
    EXPECT_NEAR(corner.y, 1.f / 0.7f + 1.f, 1e-5);
    for (const Vec2& q : {Vec2(0, 0), Vec2(123, 456), Vec2(720, 1280)}) {
        const Vec2 back = town->convertFromMesh2DToLayer(town->convertFromLayerToMesh2D(q));
        EXPECT_NEAR(back.x, q.x, 1e-3);
        EXPECT_NEAR(back.y, q.y, 1e-3);
    }
}

}  // namespace
