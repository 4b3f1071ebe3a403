// Test support: a model with chosen parameters and parts, for the suites of the motions,
// the hair physics and the framework.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mesh2d {

class AMesh2DModel;
class ModelContext;

namespace testsupport {

class TestModel {
public:
    TestModel();
    ~TestModel();
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;

    // What the runtime's calls take.
    AMesh2DModel* model();
    ModelContext& context() { return *ctx; }

    // Adds a parameter with its range and value; returns its index.
    int addParam(const std::string& id, float min, float max, float value);
    // The value of a parameter; one the model lacks reads as 0 and is not added.
    float param(const std::string& id) const;
    void setParam(const std::string& id, float value);
    bool hasParam(const std::string& id) const;

    // Adds a parts group with its opacity; returns its index.
    int addParts(const std::string& id, float opacity);
    float partsOpacity(const std::string& id) const;
    void setPartsOpacity(const std::string& id, float opacity);

    // Used by the model calls of the runtime.
    int partsIndex(const std::string& id) const;
    std::vector<float>& partsOpacities() { return opacities; }

private:
    ModelContext* ctx;
    std::map<std::string, int> parts;
    std::vector<float> opacities;
};

}  // namespace testsupport
}  // namespace mesh2d
