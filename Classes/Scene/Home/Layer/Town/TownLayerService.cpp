// The town layer's services: route search, coordinates, the blocked-user list and the
// tap tests.
#include "2d/Sprite.h"
#include "Scene/Home/Layer/Town/TownCommand.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "Scene/Home/Layer/Town/TownRoute.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "ss/SS5Player.h"

// Answers with the points from start to goal, both included. The list is empty when an index is
// not a point, when no path exists or when the search fails, and it holds a single point when
// start equals goal. Callers therefore test for a size above 1 to learn whether there is anything
// to walk.
QelVector<int> TownLayer::calculateRoute(int start, int goal) {
    QelConsoleUtil::Log("calculateRoute() start. %d->%d", start, goal);
    QelVector<int> route;
    if (!isPointIndex(start) || !isPointIndex(goal)) {
        QelConsoleUtil::Log("calculateRoute() %d->%d: not points of the town", start, goal);
        return route;
    }
    if (_search_count > 0) QelConsoleUtil::Log("astart search_count=%d", _search_count);
    // Raised only after the index check has passed and lowered before the final return, so the
    // early return above leaves the count balanced.
    ++_search_count;

    // The edge and weight vectors are filled together, one weight per kept edge, because the graph
    // constructor reads them in parallel. They are filled only while empty, so later searches
    // reuse them.
    if (_route_edges.empty()) {
        for (const std::pair<int, int>& c : connections) {
            // A connection to a point the town does not have would add vertices that no
            // point stands for.
            if (!isPointIndex(c.first) || !isPointIndex(c.second)) {
                QelConsoleUtil::Log("calculateRoute() connection %d-%d left out: not points of the town", c.first,
                                    c.second);
                continue;
            }
            _route_edges.push_back(c);
            _route_weights.push_back(1);
        }
    }
    // The vertex count is compared with points as well, so a graph built for another number of
    // points is replaced before start and goal are used as its vertices.
    if (!_route_graph || static_cast<int>(boost::num_vertices(_route_graph->graph)) != points.size()) {
        _route_graph.reset(new townroute::CachedGraph{townroute::buildGraph(_route_edges, _route_weights, points.size())});
    }
    switch (townroute::search(_route_graph->graph, start, goal, route)) {
        case townroute::Outcome::Found:
            if (start == goal) QelConsoleUtil::Log("route not found");
            break;
        case townroute::Outcome::Failed:
            QelConsoleUtil::Log("astar search rror");
            break;
        case townroute::Outcome::Unreachable:
            break;
    }
    QelConsoleUtil::Log("calculateRoute() finish");
    --_search_count;
    return route;
}

// Gives a town position in the space the taps are tested in. With scale 1.5, layer position (-50,
// -30) and no side margins, the point (100, 200) lands at (100, 270).
vantor::Vec2 TownLayer::getImagePosition(const vantor::Vec2& p) const {
    return p * getScale() + getPosition() + vantor::Vec2(_visible_space_width, _visible_space_height);
}

// A bad index gives (0, 0), which a caller cannot tell from a real point at the origin, so check
// the index first where that matters.
vantor::Vec2 TownLayer::getIndexPoint(int i) const {
    if (!isPointIndex(i)) {
        QelConsoleUtil::Log("TownLayer::getIndexPoint() %d is not a point of the town", i);
        return vantor::Vec2(0, 0);
    }
    return points.at(i);
}

// Maps the window to -1..1, shrinks that by the model scale and shifts it by (-1, +1). With a 720
// wide window and kModelScaleFactor * getScale() equal to 2, c is 0.5 and x = 720 gives 1 * 0.5 -
// 1 = -0.5. The scale must not be zero.
vantor::Vec2 TownLayer::convertFromLayerToMesh2D(const vantor::Vec2& q) const {
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();
    const float c = 1.f / (kModelScaleFactor * getScale());
    return vantor::Vec2((2.f * q.x / win.width - 1.f) * c - 1.f, (2.f * q.y / win.height - 1.f) * c + 1.f);
}

// The exact inverse of convertFromLayerToMesh2D, so a change to one needs the same change in the
// other. With the numbers used there, -0.5 gives (0.5 / 0.5 + 1) * 360 = 720.
vantor::Vec2 TownLayer::convertFromMesh2DToLayer(const vantor::Vec2& m) const {
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();
    const float c = 1.f / (kModelScaleFactor * getScale());
    return vantor::Vec2(((m.x + 1.f) / c + 1.f) * win.width / 2.f, ((m.y - 1.f) / c + 1.f) * win.height / 2.f);
}

QelVector<int> TownLayer::getNgUserList() const { return _ng_user_list; }

void TownLayer::setNgUserList(QelVector<int> list) { _ng_user_list = list; }

// The entries are read from an object keyed "0", "1" and so on, not from an array. They are added
// to the present list, unlike the overload above, which replaces it.
void TownLayer::setNgUserList(json11::Json list) {
    for (int i = 0, n = countJsonData(list); i < n; ++i) {
        _ng_user_list.insert(fromString<int>(list[toString(i)]["to_user_master_id"].string_value()));
    }
}

void TownLayer::addNgUser(int user) {
    if (!_ng_user_list.find(user)) _ng_user_list.insert(user);
}

// Stops at the first match, so the index is not used again after the removal has changed the list.
void TownLayer::deleteNgUser(int user) {
    for (int i = 0; i < _ng_user_list.size(); ++i) {
        if (_ng_user_list.at(i) == user) {
            _ng_user_list.remove(i);
            return;
        }
    }
}

// True when p is an end of at least one connection. A point with no connection gives false even
// though it is a valid index.
bool TownLayer::checkPointIsMove(int p) const {
    for (const std::pair<int, int>& c : connections) {
        if (c.first == p || c.second == p) return true;
    }
    return false;
}

namespace {

// The edges count as inside: a width of 100 around x = 200 accepts 150 and 250.
bool rectHolds(const vantor::Vec2& centre, float width, float height, const vantor::Vec2& tap) {
    return tap.x >= centre.x - width / 2 && tap.x <= centre.x + width / 2 && tap.y >= centre.y - height / 2 &&
           tap.y <= centre.y + height / 2;
}

} // namespace

// True means the tap is used up and the scene tests nothing further. That is also the answer while
// the own model is missing, and for a board that has no usable point.
bool TownLayer::checkThreadPoint(vantor::Vec2 tap) {
    if (_own_model == nullptr) return true;
    bool hit = false;
    const float s = getScale();
    for (int i = 0; i < _thread_point_sprites.size(); ++i) {
        vantor::Sprite* sprite = _thread_point_sprites.at(i);
        const vantor::Size size = sprite->getContentSize();
        // The sprite's size is scaled twice, by itself and by the layer: 80 wide at sprite scale
        // 0.5 and layer scale 1.5 is tapped over 60.
        if (!rectHolds(getImagePosition(sprite->getPosition()), size.width * sprite->getScale() * s,
                       size.height * sprite->getScale() * s, tap)) {
            continue;
        }
        QelConsoleUtil::Log("tapped");
        hit = true;
        // Only the board's points that exist are walked to.
        QelVector<int> boardPoints;
        for (const std::string& piece : split(_thread_list[toString(i)]["index_list"].string_value(), ",")) {
            int p = 0;
            if (TownCommand::readInt(piece, p) && isPointIndex(p)) boardPoints.insert(p);
        }
        if (boardPoints.size() == 0) {
            QelConsoleUtil::Log("TownLayer::checkThreadPoint() board %d has no point of the town", i);
            continue;
        }
        // Standing on the board already: a walk there would be a route of one point, which
        // never arrives, so the board opens at once.
        if (!_own_model->isMoving() && boardPoints.find(_own_model->getNowIndex())) {
            removeAllPointImage();
            openThreadList(i, _own_model->getNowIndex());
            return true;
        }
        // The size check above keeps the upper bound from falling below 0. The loop then goes on,
        // so overlapping boards under one tap each queue a move.
        const int point = boardPoints.at(getRandomInt(0, boardPoints.size() - 1));
        queueCommand(TownCommand::format("move", {toString(_own_user_id), toString(_town_id), toString(point), "1"}));
    }
    return hit;
}

// The first point in index order whose box holds the tap wins. Tapping the point the own model is
// at uses up the tap without queueing anything. Otherwise the route is worked out only to set the
// last argument of the command, "1" when there is a path to walk and "0" when not.
bool TownLayer::checkPoint(vantor::Vec2 tap) {
    if (_own_model == nullptr) return true;
    const float s = getScale();
    for (int i = 0; i < points.size(); ++i) {
        if (!rectHolds(getImagePosition(points.at(i)), _point_tap_width * s, _point_tap_height * s, tap)) continue;
        const int place = getOwnPlace();
        if (place == i) return true;
        const QelVector<int> route = calculateRoute(place, i);
        queueCommand(TownCommand::format("move", {toString(_own_user_id), toString(_town_id), toString(i),
                                                  route.size() > 1 ? "1" : "0"}));
        return true;
    }
    return false;
}

// The list and the marker pointer are emptied together with the removal, so a second call finds
// nothing to remove.
void TownLayer::removeAllPointImage() {
    for (vantor::Sprite* image : _point_images) image->removeFromParentAndCleanup(true);
    _point_images.clear();
    if (_destination_marker != nullptr) {
        _destination_marker->removeFromParentAndCleanup(true);
        _destination_marker = nullptr;
    }
}
