// A non-player character of the town: an avatar node (Mesh2DAppModel.h) whose textures
// are composed into its own cache folder ("Resources/Mesh2D/npc/", no hair rule), drawn
// through its base colour so that it can fade, and that wanders by itself:
//   - every t seconds (t drawn once in [3, 6]) it may walk (71 in 100) up to wander-steps
//     random hops along the town's point graph, taking the fewest-hop route there; a new
//     route while it walks either carries on toward the point it heads to, or turns back
//     to the point it last passed;
//   - with fade in-out, every u seconds (u drawn once in [10, 12]) it may (31 in 100)
//     start a one-hop walk while fading out (or, when invisible, back in) at 1.5 alpha
//     per second, about two thirds of a second.
// Its walking notices to the town carry user id 0.
//
// The node must be a child of the town layer before setup (the graph is read from the
// parent). Timers run only while it is in the running scene. The random source is the
// engine's unless one is set (tests).
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "mesh2d_app/Mesh2DAppModel.h"

class Mesh2DAppNpcModel : public Mesh2DAppModel {
public:
    /// Uniform draws, both ends included.
    using RandomInt = std::function<int(int min, int max)>;
    using RandomFloat = std::function<float(float min, float max)>;

    static Mesh2DAppNpcModel* create();
    ~Mesh2DAppNpcModel() override;
    bool init() override;

    /// The composition of Mesh2DAppModel::prepare into the character's folder under
    /// "Resources/Mesh2D/npc/", with the part numbers used unchanged.
    static bool prepare(int npcId, int sex, AvatarPartList parts, ReadyCallback onReady);

    virtual int getNpcCharaId() const { return npcCharaId; }
    virtual void setNpcCharaId(int id) { npcCharaId = id; }
    virtual bool getIsMove() const { return isMove; }
    virtual void setIsMove(bool move) { isMove = move; }
    virtual bool getIsDead() const { return isDead; }
    virtual void setIsDead(bool dead) { isDead = dead; }
    virtual bool getFadeInoutFlg() const { return fadeInoutFlg; }
    virtual void setFadeInoutFlg(bool flag) { fadeInoutFlg = flag; }

    /// Loads the character (its folder under "npc/"), builds the connection map and starts
    /// the wandering timers. The town passes "forward1" and "TownLayer".
    void setup(int npcCharaId, std::string firstFacing, int wanderSteps, float scale, std::string ownerName,
               bool fadeInOut);
    /// The points connected to each point, from the parent town's connection list (a
    /// repeated connection counts again).
    void setupAutoMoveData();
    /// The end of a random walk of 1 to max(1, steps) hops from the now index; a point
    /// without connections ends it there.
    int getTargetIndex(int steps);
    /// Plans the fewest-hop route to a town point and walks it.
    void npcModelMove(int targetIndex);

    void autoMoveNpcChara(float dt);
    void autoAppAndDel(float dt);
    void autoAppAndDelUpdate(float dt);

    /// Replaces the random source (before setup, so that the timer intervals use it too).
    void setRandomSource(RandomInt intSource, RandomFloat floatSource);

    float getAlpha() const { return alpha; }
    void setAlpha(float a) { alpha = a; }
    int getWanderSteps() const { return wanderSteps; }
    const std::map<int, QelVector<int>>& getConnectionMap() const { return connectionMap; }
    /// The intervals drawn at setup (0 before; the fade one stays 0 without fade in-out).
    float getAutoMoveInterval() const { return autoMoveInterval; }
    float getAppAndDelInterval() const { return appAndDelInterval; }

protected:
    Mesh2DAppNpcModel() = default;

    int npcCharaId = 0;
    bool isMove = false;
    bool isDead = false;
    bool fadeInoutFlg = false;
    int wanderSteps = 1;
    std::map<int, QelVector<int>> connectionMap;

private:
    int randomInt(int min, int max) const;
    float randomFloat(float min, float max) const;

    RandomInt intSource;
    RandomFloat floatSource;
    float autoMoveInterval = 0.f;
    float appAndDelInterval = 0.f;
};
