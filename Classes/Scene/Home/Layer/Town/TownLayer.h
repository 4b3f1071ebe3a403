// The map layer of one town. For now the services its avatars use: the point graph
// (points and their undirected connections), the route search over it, the depth of a
// map row, the map-to-screen and screen-to-Mesh2D conversions, and the walking notices
// of the avatars standing on it (Mesh2DAppModel.h). The town data, the players' models
// with their name plates and balloons, the commands and the events come with the town.
//
// Coordinates: map points are in the layer's own space; getImagePosition gives their
// place on the screen, convertFromLayerToMesh2D turns a screen point into the Mesh2D view
// units the avatars stand in (y up), with the models scaled by the layer's scale times
// the model scale factor 0.35.
//
// Main thread only.
#pragma once

#include <utility>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "math/Math.h"

class TownLayer : public vantor::Layer {
public:
    /// Mesh2D models on the map are scaled with the layer's scale times this.
    static constexpr float kModelScaleFactor = 0.35f;

    VANTOR_CREATE_FUNC(TownLayer)

    bool init() override;
    void onEnter() override;

    /// The town points from `from` to `to`, both included, with the fewest hops; [from]
    /// when they are equal, empty when there is no path.
    QelVector<int> calculateRoute(int from, int to);
    /// A copy of the connections: undirected pairs of point indexes.
    QelVector<std::pair<int, int>> getConnectionIndexList() const { return connections; }
    /// The map point of a town point index.
    vantor::Vec2 getIndexPoint(int index) const { return points.at(index); }
    /// The screen place of a map point: p x scale + position + the side margins.
    vantor::Vec2 getImagePosition(const vantor::Vec2& mapPoint) const;
    /// 10000 - y: a figure lower on the map draws in front.
    int getZorder(int y) const { return 10000 - y; }
    /// A screen point in Mesh2D view units, and back.
    vantor::Vec2 convertFromLayerToMesh2D(const vantor::Vec2& point) const;
    vantor::Vec2 convertFromMesh2DToLayer(const vantor::Vec2& point) const;

    // Walking notices of the avatars on the map (virtual so that the avatars' tests can
    // listen to them).
    /// An avatar passed a route point: the town reacts 0.01 s later (non-player
    /// characters pass user id 0).
    virtual void noticeMoveModel(int userMasterId, int pointIndex);
    /// An avatar arrived at the last point of its route: the town reacts 0.01 s later.
    virtual void noticeGoalModel(int userMasterId, int pointIndex);
    /// Where an avatar stands now (Mesh2D view units) and its z order, every drawn frame:
    /// its name plate and balloon follow it; nothing for an id without them.
    virtual void updateAccessoriesPoint(int userMasterId, const vantor::Vec2& mesh2dPoint, int zOrder);

protected:
    TownLayer() = default;

    /// The town's reactions to the notices.
    void didNoticeMoveModel(int userMasterId, int pointIndex);
    void didNoticeGoalModel(int userMasterId, int pointIndex);

    float visibleSpaceWidth = 0.f;
    float visibleSpaceHeight = 0.f;
    /// Map position of each town point, index = point number.
    QelVector<vantor::Vec2> points;
    /// Undirected connections between two point numbers.
    QelVector<std::pair<int, int>> connections;
};
