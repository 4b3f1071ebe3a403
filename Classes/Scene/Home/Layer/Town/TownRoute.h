// Route search over the town's point graph: the fewest connections between two points.
//
// The graph is an undirected Boost adjacency list (listS out-edges, vecS vertices, an
// int edge weight), one vertex per point and one edge of weight 1 per connection, in the
// connection list's order. The search is Boost's A* tree search with a heuristic of 0 (a
// uniform-cost search) whose visitor ends it by throwing found_goal when the goal is
// examined. Keeping the graph type, the edge order and the search the same keeps the
// choice between equally short routes the same as on every other client of the town.
//
// The town layer keeps the edge and weight vectors, and the graph built from them
// (buildGraph) on its first search: the connections never change while the town is
// shown, and a graph built again from the same vectors is the same graph, so every search
// on the kept one falls the same way. Building it costs several times the search on a
// large town (bench/TownBench.cpp times the two apart).
#pragma once

#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "Tools/QelVector.h"

namespace townroute {

using Graph = boost::adjacency_list<boost::listS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using Edge = std::pair<int, int>;

/// Ends the search once the goal is examined.
struct found_goal {};

/// The zero heuristic: every vertex is 0 away from the goal.
class distance_heuristic : public boost::astar_heuristic<Graph, int> {
public:
    distance_heuristic(Vertex goal, const Graph& graph) : _goal(goal), _graph(&graph) {}
    int operator()(Vertex) const { return 0; }

private:
    Vertex _goal;
    const Graph* _graph;
};

/// Throws found_goal when the goal vertex is examined.
class astar_goal_visitor : public boost::default_astar_visitor {
public:
    explicit astar_goal_visitor(Vertex goal) : _goal(goal) {}
    void examine_vertex(Vertex u, const Graph&) {
        if (u == _goal) throw found_goal();
    }

private:
    Vertex _goal;
};

/// The graph of vertexCount points and the given edges with their weights (same length).
/// Every edge end must be below vertexCount.
Graph buildGraph(const std::vector<Edge>& edges, const std::vector<int>& weights, int vertexCount);

/// The graph a town layer keeps between searches.
struct CachedGraph {
    Graph graph;
};

/// What one search gave.
enum class Outcome { Found, Unreachable, Failed };

/// Searches graph from start to goal (both vertices of it) and fills route with the
/// points from start to goal. Found: route holds the points; Unreachable and Failed
/// (a standard exception from the search): route is left empty.
Outcome search(const Graph& graph, int start, int goal, QelVector<int>& route);

} // namespace townroute
