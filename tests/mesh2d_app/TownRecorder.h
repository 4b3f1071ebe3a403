// A town layer for the avatar suites: its point graph is given by the test (it asks the
// server for no town data), and the walking notices of the avatars on it are written
// down in order.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Scene/Home/Layer/Town/TownLayer.h"

class TownRecorder : public TownLayer {
public:
    static TownRecorder* create() {
        auto* town = new TownRecorder();
        town->init();
        town->autorelease();
        return town;
    }

    void setGraph(const std::vector<vantor::Vec2>& pointList, const std::vector<std::pair<int, int>>& connectionList) {
        points.clear();
        connections.clear();
        for (const auto& p : pointList) points.insert(p);
        for (const auto& c : connectionList) connections.insert(c);
    }

    void getTownDataRequest() override {}

    void noticeMoveModel(int user, int point) override {
        notices.push_back("move " + std::to_string(user) + " " + std::to_string(point) + probeText());
    }
    void noticeGoalModel(int user, int point) override {
        notices.push_back("goal " + std::to_string(user) + " " + std::to_string(point) + probeText());
    }
    void updateAccessoriesPoint(int user, const vantor::Vec2& point, int z) override {
        ++accessoryUpdates;
        lastAccessoryUser = user;
        lastAccessoryPoint = point;
        lastAccessoryZ = z;
    }

    /// Appended to every notice (for instance the avatar's facing at that moment).
    std::function<std::string()> probe;
    std::vector<std::string> notices;
    int accessoryUpdates = 0;
    int lastAccessoryUser = -1;
    vantor::Vec2 lastAccessoryPoint;
    int lastAccessoryZ = 0;

private:
    std::string probeText() const { return probe ? " " + probe() : std::string(); }
};
