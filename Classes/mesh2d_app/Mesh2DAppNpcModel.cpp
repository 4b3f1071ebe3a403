/*
 * Lets a town character wander and fade without a player. setup() loads the figure, copies the
 * town's point connections into a two-way neighbour map and starts the timers. On a timer tick a
 * random number decides whether to act; if so, a random walk over that map picks a target, the
 * town supplies the route, and the base class's route lists and moveStart() do the walking. The
 * node must already be a child of the TownLayer when setup() runs, because the map is filled only
 * there.
 */
#include "mesh2d_app/Mesh2DAppNpcModel.h"

#include <algorithm>

#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "platform/FileUtils.h"
#include "platform/Random.h"

Mesh2DAppNpcModel* Mesh2DAppNpcModel::create() {
    auto* node = new Mesh2DAppNpcModel();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Mesh2DAppNpcModel::~Mesh2DAppNpcModel() { connectionMap.clear(); }

bool Mesh2DAppNpcModel::init() {
    if (!Mesh2DAppModel::init()) return false;
    userMasterId = 0;
    baseColorFlg = true;
    isDead = false;
    isMove = false;
    alpha = 1.f;
    return true;
}

bool Mesh2DAppNpcModel::prepare(int npcId, int sex, AvatarPartList parts, ReadyCallback onReady) {
    QelConsoleUtil::Log("base_dir=%s", (vantor::FileUtils::instance().getWritablePath() +
                                        AvatarComposition::folderPath(AvatarComposition::kNpcBase, npcId))
                                           .c_str());
    return prepareIn(AvatarComposition::kNpcBase, npcId, sex, std::move(parts), std::move(onReady), false);
}

// Set this before setup(), which already draws the timer intervals. An empty function selects the
// engine's generator.
void Mesh2DAppNpcModel::setRandomSource(RandomInt ints, RandomFloat floats) {
    intSource = std::move(ints);
    floatSource = std::move(floats);
}

int Mesh2DAppNpcModel::randomInt(int min, int max) const {
    return intSource ? intSource(min, max) : vantor::randomInt(min, max);
}

float Mesh2DAppNpcModel::randomFloat(float min, float max) const {
    return floatSource ? floatSource(min, max) : vantor::randomFloat(min, max);
}

void Mesh2DAppNpcModel::setup(int id, std::string firstFacing, int steps, float s, std::string owner, bool fadeInOut) {
    npcCharaId = id;
    userName.clear();
    facingName = std::move(firstFacing);
    scale = s;
    ownerName = std::move(owner);
    wanderSteps = steps;
    fadeInoutFlg = fadeInOut;
    facingList.clear();
    for (const char* facing : {"forward2", "forward1", "back1", "back2"}) facingList.insert(facing);
    loadFacings(AvatarComposition::kNpcBase, id);
    setupAutoMoveData();

    // Drawn once per character and then kept as its period, so characters set up together drift
    // apart instead of setting off in step.
    autoMoveInterval = randomFloat(3.f, 6.f);
    schedule(VANTOR_SCHEDULE_SELECTOR(Mesh2DAppNpcModel::autoMoveNpcChara), autoMoveInterval);
    if (fadeInoutFlg) {
        appAndDelInterval = randomFloat(10.f, 12.f);
        schedule(VANTOR_SCHEDULE_SELECTOR(Mesh2DAppNpcModel::autoAppAndDel), appAndDelInterval);
    }
}

void Mesh2DAppNpcModel::setupAutoMoveData() {
    connectionMap.clear();
    auto* town = dynamic_cast<TownLayer*>(getParent());
    if (!town) {
        QelConsoleUtil::Log("Mesh2DAppNpcModel: no town layer above the character");
        return;
    }
    for (const auto& c : town->getConnectionIndexList()) {
        // Entered from both ends, so a pair (3, 4) lets the character go from 3 to 4 and from 4 to
        // 3.
        connectionMap[c.first].insert(c.second);
        connectionMap[c.second].insert(c.first);
    }
}

// Takes 1 to steps random hops, counting steps below 1 as 1. Hops may double back, so 4, 5, 4
// returns the start; a point without neighbours ends the walk early.
int Mesh2DAppNpcModel::getTargetIndex(int steps) {
    const int hops = randomInt(1, std::max(1, steps));
    int index = nowIndex;
    for (int i = 0; i < hops; ++i) {
        auto it = connectionMap.find(index);
        if (it == connectionMap.end() || it->second.size() == 0) break;
        index = it->second.at(randomInt(0, it->second.size() - 1));
    }
    return index;
}

void Mesh2DAppNpcModel::npcModelMove(int targetIndex) {
    auto* town = dynamic_cast<TownLayer*>(getParent());
    if (!town) return;
    QelVector<int> route = town->calculateRoute(nowIndex, targetIndex);
    if (route.size() < 2) {
        QelConsoleUtil::Log("route is not found");
        return;
    }
    if (isMoving()) {
        // Entry 0 only gives the first leg its progress and depth: the list reads h, now
        // index, ... when the new route turns back from the point it was heading to.
        const int heading = targetIndexList.at(progressIndex);
        // moveStart() begins at progress 1. Heading from 3 to 7 with new route 3, 2, the list
        // becomes 7, 3, 2 and the figure first returns to 3; with route 3, 7, 8 it simply carries
        // on to 7.
        if (route.at(1) != heading) route.insert(heading, 0);
    }
    QelVector<vantor::Vec2> points;
    QelVector<int> zorders;
    for (int index : route) {
        const vantor::Vec2 p = town->getImagePosition(town->getIndexPoint(index));
        points.insert(town->convertFromLayerToMesh2D(p));
        zorders.insert(town->getZorder(static_cast<int>(p.y)));
    }
    setTargetIndexList(route);
    setTargetPointList(points);
    setTargetZorderList(zorders);
    moveStart();
}

void Mesh2DAppNpcModel::autoMoveNpcChara(float) {
    // Skips 29 of 100 ticks on average.
    if (randomInt(1, 100) <= 29) return;
    const int target = getTargetIndex(wanderSteps);
    if (target != nowIndex) npcModelMove(target);
}

void Mesh2DAppNpcModel::autoAppAndDel(float) {
    if (randomInt(1, 100) <= 69) return;
    npcModelMove(getTargetIndex(1));
    // Runs every frame until one fade phase ends. A phase lasts about 0.67 seconds, well within
    // the 10 seconds or more between ticks.
    schedule(VANTOR_SCHEDULE_SELECTOR(Mesh2DAppNpcModel::autoAppAndDelUpdate));
}

// isDead picks the direction and flips when a phase ends, so a faded-out character stays hidden
// until a later autoAppAndDel() tick passes its draw. From alpha 0.01, a dt of 0.02 ends the phase
// at -0.02.
void Mesh2DAppNpcModel::autoAppAndDelUpdate(float dt) {
    // Not clamped: a phase ends a little beyond 0 or 1 and the next starts from there.
    if (!isDead) {
        alpha -= dt * 1.5f;
        if (alpha <= 0.f) {
            unschedule(VANTOR_SCHEDULE_SELECTOR(Mesh2DAppNpcModel::autoAppAndDelUpdate));
            isDead = true;
        }
    } else {
        alpha += dt * 1.5f;
        if (alpha >= 1.f) {
            unschedule(VANTOR_SCHEDULE_SELECTOR(Mesh2DAppNpcModel::autoAppAndDelUpdate));
            isDead = false;
        }
    }
}
