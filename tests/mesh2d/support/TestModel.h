// Test support: a model with chosen parameters and parts, for the suites of the motions,
// the hair physics and the framework. The model is written with the fixture writer and
// loaded when it is first used; parameters can still be added afterwards, parts not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ModelWriter.h"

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
    ModelContext& context();

    // Adds a parameter with its range and value; returns its index once loaded, else -1.
    int addParam(const std::string& id, float min, float max, float value);
    // The value of a parameter; one the model lacks reads as 0 and is not added.
    float param(const std::string& id);
    void setParam(const std::string& id, float value);
    bool hasParam(const std::string& id);

    // Adds a parts group with its opacity (before the model is first used).
    void addParts(const std::string& id, float opacity);
    float partsOpacity(const std::string& id);
    void setPartsOpacity(const std::string& id, float opacity);

    // The canvas size written into the model file.
    void setCanvas(int width, int height);

private:
    void load();

    fixture::ModelDesc desc;
    std::vector<std::pair<std::string, float>> opacities;
    AMesh2DModel* loaded = nullptr;
};

}  // namespace testsupport
}  // namespace mesh2d
