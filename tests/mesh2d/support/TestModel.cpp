/*
 * Collects parameters, parts and a canvas size in a description and turns it into a loaded model
 * on first use. Reads and setters go through model() or context(), so even a query such as
 * hasParam ends the describing stage. After that, parts and canvas calls record a test failure,
 * while addParam goes to the live context.
 */
#include "support/TestModel.h"

#include <gtest/gtest.h>

#include "AMesh2DModel.h"
#include "id/ID.h"
#include "model/ModelContext.h"

namespace mesh2d {
namespace testsupport {

TestModel::TestModel() {}

TestModel::~TestModel() { delete loaded; }

void TestModel::load() {
    if (loaded) return;
    std::vector<uint8_t> bytes = fixture::writeModelFile(desc);
    loaded = new AMesh2DModel();
    const int rc = AMesh2DModel::loadModel_exe(loaded, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(rc, 0) << "the test model did not load";
    // The description has no field for the opacity of a parts group, so the values wait in a list
    // until the model exists.
    for (const auto& o : opacities) loaded->setPartsOpacity(o.first.c_str(), o.second);
}

AMesh2DModel* TestModel::model() {
    load();
    return loaded;
}

ModelContext& TestModel::context() { return *model()->getModelContext(); }

void TestModel::setCanvas(int width, int height) {
    EXPECT_EQ(loaded, nullptr) << "the canvas is written with the model";
    desc.canvasWidth = width;
    desc.canvasHeight = height;
}

int TestModel::addParam(const std::string& id, float min, float max, float value) {
    if (!loaded) {
        desc.params.push_back({id, min, max, value});
        return -1;
    }
    // The argument order changes here: value comes before min and max.
    return context().addFloatParam(ParamID::getID(id.c_str()), value, min, max);
}

bool TestModel::hasParam(const std::string& id) {
    ParamID* pid = ParamID::getID(id.c_str());
    ModelContext& c = context();
    for (int i = 0; i < c.getParamCount(); ++i) {
        // Comparing pointers relies on getID returning the same object for equal strings.
        if (c.getParamID(i) == pid) return true;
    }
    return false;
}

float TestModel::param(const std::string& id) {
    ParamID* pid = ParamID::getID(id.c_str());
    ModelContext& c = context();
    // Searches from the last index down, so of two parameters with the same id the later one is
    // read.
    for (int i = c.getParamCount() - 1; i >= 0; --i) {
        if (c.getParamID(i) == pid) return c.getParamFloat(i);
    }
    return 0;
}

void TestModel::setParam(const std::string& id, float value) { model()->setParamFloat(id.c_str(), value, 1.0f); }

void TestModel::addParts(const std::string& id, float opacity) {
    EXPECT_EQ(loaded, nullptr) << "parts are written with the model";
    fixture::PartsDesc parts;
    parts.id = id;
    desc.parts.push_back(parts);
    opacities.push_back({id, opacity});
}

float TestModel::partsOpacity(const std::string& id) { return model()->getPartsOpacity(id.c_str()); }

void TestModel::setPartsOpacity(const std::string& id, float opacity) {
    model()->setPartsOpacity(id.c_str(), opacity);
}

}  // namespace testsupport
}  // namespace mesh2d
