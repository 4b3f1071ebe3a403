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

// The search itself, on graphs built by hand. Between equally short routes the uniform-cost
// search takes the one its queue reaches first, and that queue is no first-in-first-out
// one: in each of these towns a breadth-first search over the same edges in the same
// order takes the other route. The expected routes are what every client of the town
// computes for the same connection list.
TEST(TownRouteSearchTest, TiesFallTheSameWayForTheSameEdgeOrder) {
    struct Case {
        const char* name;
        int points;
        std::vector<townroute::Edge> edges;  // in the connection list's order
        int start, goal;
        std::vector<int> route;
    };
    const Case cases[] = {
        {"a ring of five, both ways round two connections", 5, {{0, 1}, {0, 3}, {3, 4}, {4, 2}, {2, 0}}, 0, 4, {0, 2, 4}},
        {"the same ring from the other end", 5, {{0, 1}, {0, 3}, {3, 4}, {4, 2}, {2, 0}}, 4, 0, {4, 3, 0}},
        {"three ways of two connections", 6, {{0, 2}, {1, 0}, {1, 5}, {4, 2}, {0, 3}, {3, 5}}, 0, 5, {0, 3, 5}},
        {"two ways of three connections", 6, {{2, 5}, {4, 2}, {4, 3}, {3, 0}, {0, 4}, {0, 1}, {1, 2}}, 0, 5, {0, 1, 2, 5}},
        {"a tie deep in a route of four", 7, {{4, 5}, {3, 6}, {0, 2}, {1, 4}, {3, 4}, {4, 2}, {1, 3}, {6, 1}}, 0, 6, {0, 2, 4, 3, 6}},
        {"a square", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0, 3, {0, 1, 3}},
        {"the square's edges the other way round", 4, {{0, 2}, {0, 1}, {2, 3}, {1, 3}}, 0, 3, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> weights(c.edges.size(), 1);
        QelVector<int> route;
        ASSERT_EQ(townroute::search(townroute::buildGraph(c.edges, weights, c.points), c.start, c.goal, route),
                  townroute::Outcome::Found);
        EXPECT_EQ(toVector(route), c.route);
    }
    QelVector<int> none;
    EXPECT_EQ(townroute::search(townroute::buildGraph({{0, 1}}, {1}, 3), 0, 2, none), townroute::Outcome::Unreachable);
    EXPECT_EQ(none.size(), 0);
}

} // namespace
