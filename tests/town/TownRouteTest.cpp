// Route search over the town's point graph, through the town layer built from a town
// reply: the fewest connections, ties as the graph search breaks them, and the ends
// that are not points of the town.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene/Home/Layer/Town/TownRoute.h"
#include "TownTestSupport.h"

using towntest::TownTest;

namespace {

std::vector<int> toVector(const QelVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

class TownRouteTest : public TownTest {};

TEST_F(TownRouteTest, FewestConnectionsBetweenTwoPoints) {
    struct Case {
        const char* name;
        const char* points;       // "town_point_list"
        const char* connections;  // "town_connection_index_list"
        int start, goal;
        std::vector<int> route;
    };
    const Case cases[] = {
        {"a shortcut beats the detour", "0,0,10,0,20,0", "0,1,1,2,0,2", 0, 2, {0, 2}},
        {"a chain walked backwards", "0,0,1,0,2,0,3,0", "0,1,1,2,2,3", 3, 0, {3, 2, 1, 0}},
        {"start equals goal", "0,0,1,0,2,0", "0,1,1,2", 1, 1, {1}},
        {"a goal in another part of the map", "0,0,1,0,2,0,3,0", "0,1,2,3", 0, 3, {}},
        {"a connection listed twice", "0,0,1,0,2,0,3,0", "0,1,1,2,0,1,2,3,1,2", 0, 3, {0, 1, 2, 3}},
        {"no connections at all", "0,0,1,0", "", 0, 1, {}},
        {"two equal routes: the one the search reaches first", "0,0,1,0,1,1,2,0", "0,1,0,2,1,3,2,3", 0, 3, {0, 1, 3}},
        {"start outside the points", "0,0,1,0", "0,1", -1, 1, {}},
        {"goal at the point count", "0,0,1,0", "0,1", 0, 2, {}},
        {"a connection to a point the town lacks is no way", "0,0,1,0,2,0", "0,5,5,2,0,1", 0, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TownLayer* layer = makeLayer(towntest::townWith(
            {{"town_point_list", c.points}, {"town_connection_index_list", c.connections}, {"town_npc_data", nullptr}}));
        towntest::Logged log;
        EXPECT_EQ(toVector(layer->calculateRoute(c.start, c.goal)), c.route);
        EXPECT_EQ(log.count("route not found"), c.start == c.goal ? 1 : 0);
        layer->removeFromParent();
    }
}

TEST_F(TownRouteTest, TheEdgeListIsTakenOnceAndReusedByEverySearch) {
    TownLayer* layer = makeLayer(towntest::townWith({{"town_npc_data", nullptr}}));
    EXPECT_EQ(toVector(layer->calculateRoute(0, 3)), (std::vector<int>{0, 1, 2, 3}));
    // The layer never changes its connections; searches keep agreeing with the first.
    EXPECT_EQ(toVector(layer->calculateRoute(3, 1)), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(toVector(layer->calculateRoute(0, 4)), std::vector<int>{});
}

TEST_F(TownRouteTest, ATownDataReplyThatComesAgainBuildsTheGraphAnew) {
    TownLayer* layer = makeLayer(towntest::townWith({{"town_npc_data", nullptr}}));
    EXPECT_EQ(toVector(layer->calculateRoute(0, 4)), std::vector<int>{});
    // The same request answered again (a resend), now with point 4 joined to 0.
    layer->getTownDataRequest();
    answerTown(towntest::townWith({{"town_npc_data", nullptr}, {"town_connection_index_list", "0,1,1,2,2,3,0,4"}}));
    EXPECT_EQ(toVector(layer->calculateRoute(3, 4)), (std::vector<int>{3, 2, 1, 0, 4}));
}

// The search itself, on a graph built by hand: ties fall the way Boost's queue orders
// them, the same on every client.
TEST(TownRouteSearchTest, TiesFallTheSameWayForTheSameEdgeOrder) {
    const std::vector<townroute::Edge> square = {{0, 1}, {0, 2}, {1, 3}, {2, 3}};
    const std::vector<townroute::Edge> swapped = {{0, 2}, {0, 1}, {2, 3}, {1, 3}};
    const std::vector<int> weights(4, 1);
    QelVector<int> a, b, again;
    ASSERT_EQ(townroute::search(townroute::buildGraph(square, weights, 4), 0, 3, a), townroute::Outcome::Found);
    ASSERT_EQ(townroute::search(townroute::buildGraph(square, weights, 4), 0, 3, again), townroute::Outcome::Found);
    ASSERT_EQ(townroute::search(townroute::buildGraph(swapped, weights, 4), 0, 3, b), townroute::Outcome::Found);
    EXPECT_EQ(toVector(a), toVector(again));
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(b.size(), 3);
    QelVector<int> none;
    EXPECT_EQ(townroute::search(townroute::buildGraph({{0, 1}}, {1}, 3), 0, 2, none), townroute::Outcome::Unreachable);
    EXPECT_EQ(none.size(), 0);
}

} // namespace
