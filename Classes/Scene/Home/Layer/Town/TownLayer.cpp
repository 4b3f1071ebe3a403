#include "Scene/Home/Layer/Town/TownLayer.h"

#include <deque>
#include <map>
#include <vector>

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"

bool TownLayer::init() {
    if (!vantor::Layer::init()) return false;
    QelConsoleUtil::Log("TownLayer::init()");
    return true;
}

void TownLayer::onEnter() {
    vantor::Layer::onEnter();
    visibleSpaceWidth = getVisibleSpaceWidth();
    visibleSpaceHeight = getVisibleSpaceHeight();
}

QelVector<int> TownLayer::calculateRoute(int from, int to) {
    QelVector<int> route;
    if (from == to) {
        route.insert(from);
        return route;
    }
    std::map<int, std::vector<int>> next;
    for (const auto& c : connections) {
        next[c.first].push_back(c.second);
        next[c.second].push_back(c.first);
    }
    // Breadth first: every connection counts one hop.
    std::map<int, int> cameFrom{{from, from}};
    std::deque<int> open{from};
    while (!open.empty() && !cameFrom.count(to)) {
        const int p = open.front();
        open.pop_front();
        for (int q : next[p]) {
            if (cameFrom.emplace(q, p).second) open.push_back(q);
        }
    }
    if (!cameFrom.count(to)) return route;
    std::vector<int> reversed;
    for (int p = to; p != from; p = cameFrom[p]) reversed.push_back(p);
    reversed.push_back(from);
    for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) route.insert(*it);
    return route;
}

vantor::Vec2 TownLayer::getImagePosition(const vantor::Vec2& p) const {
    const vantor::Vec2 at = getPosition();
    return vantor::Vec2(p.x * getScale() + at.x + visibleSpaceWidth, p.y * getScale() + at.y + visibleSpaceHeight);
}

vantor::Vec2 TownLayer::convertFromLayerToMesh2D(const vantor::Vec2& q) const {
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();
    const float c = 1.f / (kModelScaleFactor * getScale());
    return vantor::Vec2((2.f * q.x / win.width - 1.f) * c - 1.f, (2.f * q.y / win.height - 1.f) * c + 1.f);
}

vantor::Vec2 TownLayer::convertFromMesh2DToLayer(const vantor::Vec2& m) const {
    const vantor::Size win = vantor::Director::getInstance()->getWinSize();
    const float c = 1.f / (kModelScaleFactor * getScale());
    return vantor::Vec2(((m.x + 1.f) / c + 1.f) * win.width / 2.f, ((m.y - 1.f) / c + 1.f) * win.height / 2.f);
}

void TownLayer::noticeMoveModel(int userMasterId, int pointIndex) {
    // The avatar is being drawn: the town reacts outside its draw.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.01f), vantor::CallFunc::create([this, userMasterId, pointIndex] {
        didNoticeMoveModel(userMasterId, pointIndex);
    }), nullptr));
}

void TownLayer::noticeGoalModel(int userMasterId, int pointIndex) {
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.01f), vantor::CallFunc::create([this, userMasterId, pointIndex] {
        didNoticeGoalModel(userMasterId, pointIndex);
    }), nullptr));
}

void TownLayer::updateAccessoriesPoint(int, const vantor::Vec2&, int) {}

void TownLayer::didNoticeMoveModel(int, int) {}

void TownLayer::didNoticeGoalModel(int, int) {}
