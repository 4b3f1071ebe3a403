/*
 * Turns a fixed parameter name into an index for whichever model is passed, interning the name
 * again whenever the identifier tables have moved to another generation.
 */
#include "id/ParamRef.h"

#include "AMesh2DModel.h"
#include "id/ID.h"
#include "model/ModelContext.h"

namespace mesh2d {

ParamRef::ParamRef(const char* name) : name(name ? name : "", nullptr), named(name != nullptr) {}

ParamRef::ParamRef(const ParamRef& other)
    : name(other.name), named(other.named), id(other.id), generation(other.generation) {}

ParamRef& ParamRef::operator=(const ParamRef& other) {
    if (this != &other) {
        name = other.name;
        named = other.named;
        id = other.id;
        generation = other.generation;
    }
    return *this;
}

ParamID* ParamRef::resolve() {
    // An identifier is tied to its generation, so a kept pointer is not reused across a change.
    if (!id || generation != ID::getGeneration()) {
        id = ParamID::getID(name);
        generation = ID::getGeneration();
    }
    return id;
}

int ParamRef::index(AMesh2DModel* model) {
    ModelContext* ctx = model ? model->getModelContext() : nullptr;
    // Tested before resolve(), so a null name, stored as an empty string, is never interned here.
    if (!ctx || !named) return -1;
    return ctx->getParamIndex(resolve());
}

}  // namespace mesh2d
