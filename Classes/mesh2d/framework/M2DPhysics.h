// The physics settings of a framework model: one hair pendulum per entry of the physics
// file, stepped every frame on the runtime's user time.
//
// The physics file (JSON):
//   {"physics_hair": [{"setup": {"length": 0.3, "regist": 0.5, "mass": 0.1},
//                      "src": [{"id": "PARAM_ANGLE_X", "ptype": "x", "scale": 0.1, "weight": 0.5}],
//                      "targets": [{"id": "PARAM_HAIR", "ptype": "angle", "scale": 0.5, "weight": 1}]}]}
// Source kinds "x", "y", "angle"; target kinds "angle", "angle_v". An unknown kind is
// reported and read as the first kind. Absent numbers read as 0. Bytes that do not parse
// give physics without simulations.
#pragma once

#include <cstdint>
#include <vector>

#include "type/LDString.h"

namespace mesh2d {

class AMesh2DModel;
class PhysicsHair;

namespace framework {

class M2DPhysics {
public:
    M2DPhysics();
    ~M2DPhysics();

    M2DPhysics(const M2DPhysics&) = delete;
    M2DPhysics& operator=(const M2DPhysics&) = delete;

    // A new physics object owned by the caller; never null.
    static M2DPhysics* load(const void* bytes, int length);
    // The same from a path; null (with an error report) when the file cannot be loaded.
    static M2DPhysics* load(const LDString& path);

    // Steps every simulation to the time since construction.
    void updateParam(AMesh2DModel* model);

    const std::vector<PhysicsHair*>& getPhysicsList() const { return physicsList; }

private:
    std::vector<PhysicsHair*> physicsList;
    // The parameter ids the simulations point at; they live as long as this object.
    std::vector<LDString*> paramIDList;
    int64_t startTimeMSec;
};

}  // namespace framework
}  // namespace mesh2d
