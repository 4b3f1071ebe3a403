// The model: its data read from a model file and its runtime context, with the calls the
// game and the framework make on it (parameters and parts by name or index, updates,
// queries of the drawables). Drawing needs a renderer: Mesh2DModelOpenGL.
#pragma once

#include "memory/LDObject.h"
#include "type/LDString.h"

namespace mesh2d {

class DrawParam;
class IDrawData;
class ModelContext;
class ModelImpl;

class AMesh2DModel : public LDObject {
public:
    AMesh2DModel();
    ~AMesh2DModel() override;

    virtual void init();
    virtual void update();
    virtual void draw() {}
    virtual int generateModelTextureNo() { return -1; }
    virtual void releaseModelTextureNo(int no) { (void)no; }
    virtual DrawParam* getDrawParam() { return nullptr; }
    // The index of the named drawable, -1 when absent.
    virtual int getDrawDataIndex(const char* name);
    // The drawable at a valid index.
    virtual IDrawData* getDrawData(int index);
    // The current vertex positions (count = vertex count) or the triangles' indices
    // (count = triangle count) of a textured mesh; null for an index out of range, an
    // empty slot or another kind of drawable.
    virtual float* getTransformedPoints(int index, int* count);
    virtual unsigned short* getIndexArray(int index, int* count);

    // Parameters by name: an unknown name is added (value 0, range -1000000 .. 1000000).
    // Every write is clamped to the range; NaN becomes 0.
    float getParamFloat(const char* name);
    // The value when weight is exactly 1, else current (1 - weight) + value weight.
    void setParamFloat(const char* name, float value, float weight = 1.0f);
    // current + value weight.
    void addToParamFloat(const char* name, float value, float weight = 1.0f);
    // current (1 + (mult - 1) weight).
    void multParamFloat(const char* name, float mult, float weight = 1.0f);
    // The same by index, for callers that look a name up once.
    int getParamIndex(const char* name);
    float getParamFloat(int index);
    void setParamFloat(int index, float value, float weight = 1.0f);
    void addToParamFloat(int index, float value, float weight = 1.0f);
    void multParamFloat(int index, float mult, float weight = 1.0f);

    void saveParam();
    void loadParam();

    // Parts opacity by index (an index outside the model is ignored, reads 0) or by name
    // (an unknown name is ignored, reads 0).
    void setPartsOpacity(int index, float opacity);
    void setPartsOpacity(const char* name, float opacity);
    float getPartsOpacity(int index);
    float getPartsOpacity(const char* name);
    // -1 when the model has no such parts group.
    int getPartsDataIndex(const char* name);

    // The canvas size of the model data; 0 without data.
    float getCanvasWidth();
    float getCanvasHeight();

    // Forwarded to the draw parameters (nothing without them).
    void setPremultipliedAlpha(bool on);
    bool isPremultipliedAlpha();
    // n below 1 becomes 1.
    void setAnisotropy(int n);
    int getAnisotropy();

    // The model data, created empty when none is set. Data loaded from a model file is
    // shared with every other model loaded from the same bytes (ModelFileCache): read it,
    // never change it.
    ModelImpl* getModelImpl();
    // Lets go of the previous data (deleting it unless other models share it) and takes
    // ownership of the new.
    void setModelImpl(ModelImpl* impl);
    // True when the data is shared through the model file cache.
    bool isModelImplShared() const { return modelImplShared; }
    ModelContext* getModelContext() { return modelContext; }

    // names: a null-terminated list of parameter names whose parts group is the text after
    // the first 8 characters; shows one group of the list at a time, fading over deltaSec.
    void setupPartsOpacityGroup_alphaImpl(const char** names, float deltaSec);

    // Loads a model file into the model; 0 or one of the Mesh2D::LOAD_ERROR_ codes.
    static int loadModel_exe(AMesh2DModel* model, const LDString& path);
    static int loadModel_exe(AMesh2DModel* model, const void* bytes, int length);

    static int INSTANCE_COUNT;

protected:
    ModelImpl* modelImpl = nullptr;
    ModelContext* modelContext = nullptr;

private:
    // Takes one use of data held by the model file cache.
    void setSharedModelImpl(ModelImpl* impl);
    void releaseModelImpl();

    bool modelImplShared = false;
};

}  // namespace mesh2d
