// The towns of the art set (towns.json): the map picture with its roads drawn along the
// point connections, the building sprites, the board pictures of the thread points, the
// looping animations, and the event art variant of a town.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artset {

struct TownBuilding {
    std::string filename, kind, label;
    float x = 0, y = 0;
    uint32_t colour = 0xe0c070;
};

struct TownThread {
    int id = 0;
    float x = 0, y = 0;
    std::string name;
};

struct TownAnimation {
    std::string name;
    float x = 0, y = 0;
    int frames = 30;
};

// A non-player character's look: sex (2 a woman) and the six part numbers, hair first.
struct TownNpc {
    int id = 0;
    int sex = 1;
    int parts[6] = {1, 1, 1, 36, 36, 36};
};

struct Town {
    int id = 0;
    std::string name, theme, event;
    int width = 2000, height = 2000;
    std::vector<std::pair<float, float>> points;  // map coordinates, y up
    std::vector<std::pair<int, int>> connections;
    std::vector<TownBuilding> buildings;
    std::vector<TownThread> threads;
    std::vector<TownAnimation> animations;
    std::vector<TownNpc> npcs;
};

bool readTowns(const std::string& json, std::vector<Town>& out, std::string& error);

// The map picture ("festival" or another event name adds that event's decorations).
Canvas drawTownMap(const Town& t, const std::string& event);
Canvas drawBuilding(const TownBuilding& b, const std::string& event);
// A notice board standing at a thread point, with its board's name.
Canvas drawBoard(const TownThread& t);
// The animation player's stand-in data of a looping map animation.
std::string animationData(const std::string& name, int frames);

}  // namespace artset
