/*
 * Builds the point graph and runs a single search on it, turning the visitor's throw into a route
 * by following the predecessors back from the goal.
 */
#include "Scene/Home/Layer/Town/TownRoute.h"

#include <exception>

#include <boost/graph/astar_search.hpp>

namespace townroute {

Graph buildGraph(const std::vector<Edge>& edges, const std::vector<int>& weights, int vertexCount) {
    return Graph(edges.begin(), edges.end(), weights.begin(), static_cast<Graph::vertices_size_type>(vertexCount));
}

Outcome search(const Graph& graph, int start, int goal, QelVector<int>& route) {
    const size_t n = boost::num_vertices(graph);
    std::vector<Vertex> predecessors(n);
    std::vector<int> distances(n);
    const Vertex s = static_cast<Vertex>(start);
    const Vertex g = static_cast<Vertex>(goal);
    try {
        boost::astar_search_tree(graph, s, distance_heuristic(g, graph),
                                 boost::predecessor_map(&predecessors[0])
                                     .distance_map(&distances[0])
                                     .visitor(astar_goal_visitor(g)));
    } catch (const found_goal&) {
        std::vector<int> reversed;
        // The predecessors lead backwards, so the chain is collected first and then turned round:
        // 7, 5 with start 2 becomes 2, 5, 7. When start equals goal the loop does not run and the
        // route is that one point.
        for (Vertex v = g; v != s; v = predecessors[v]) reversed.push_back(static_cast<int>(v));
        route.push_back(start);
        for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) route.push_back(*it);
        return Outcome::Found;
    } catch (const std::exception&) {
        return Outcome::Failed;
    }
    // Reached when the search has run out of vertices without examining the goal.
    return Outcome::Unreachable;
}

} // namespace townroute
