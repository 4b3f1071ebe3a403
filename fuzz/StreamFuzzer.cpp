// Model files from the server are untrusted: load any bytes as a model the way the game
// does (with the checks) and run a few frames of it, read them once more straight into a
// model context without the checks, and once more as a bare object stream. Drawing goes
// to a GL table that does nothing.
#include <cstddef>
#include <cstdint>

#include "AMesh2DModel.h"
#include "Mesh2DModelOpenGL.h"
#include "graphics/GLApi.h"
#include "id/ID.h"
#include "io/BReader.h"
#include "io/StreamFormat.h"
#include "Mesh2D.h"
#include "json/Value.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "param/ParamDefSet.h"
#include "util/UtDebug.h"

using namespace mesh2d;

namespace {

void quiet(LogLevel, const char*) {}

// Every GL call does nothing; shaders build, locations are 0 and 1.
GLApi silentGL() {
    GLApi gl{};
    gl.enable = [](GLenum) {};
    gl.disable = [](GLenum) {};
    gl.isEnabled = [](GLenum) -> GLboolean { return GL_FALSE; };
    gl.frontFace = [](GLenum) {};
    gl.colorMask = [](GLboolean, GLboolean, GLboolean, GLboolean) {};
    gl.blendFuncSeparate = [](GLenum, GLenum, GLenum, GLenum) {};
    gl.bindBuffer = [](GLenum, GLuint) {};
    gl.useProgram = [](GLuint) {};
    gl.enableVertexAttribArray = [](GLuint) {};
    gl.disableVertexAttribArray = [](GLuint) {};
    gl.vertexAttribPointer = [](GLuint, GLint, GLenum, GLboolean, GLsizei, const void*) {};
    gl.activeTexture = [](GLenum) {};
    gl.bindTexture = [](GLenum, GLuint) {};
    gl.texParameterf = [](GLenum, GLenum, GLfloat) {};
    gl.uniform1i = [](GLint, GLint) {};
    gl.uniform4f = [](GLint, GLfloat, GLfloat, GLfloat, GLfloat) {};
    gl.uniformMatrix4fv = [](GLint, GLsizei, GLboolean, const GLfloat*) {};
    gl.drawElements = [](GLenum, GLsizei, GLenum, const void*) {};
    gl.getIntegerv = [](GLenum, GLint* v) { *v = 0; };
    gl.getBooleanv = [](GLenum, GLboolean* v) { v[0] = v[1] = v[2] = v[3] = GL_TRUE; };
    gl.getVertexAttribiv = [](GLuint, GLenum, GLint* v) { *v = 0; };
    gl.createProgram = []() -> GLuint { return 1; };
    gl.deleteProgram = [](GLuint) {};
    gl.createShader = [](GLenum) -> GLuint { return 2; };
    gl.deleteShader = [](GLuint) {};
    gl.shaderSource = [](GLuint, GLsizei, const GLchar* const*, const GLint*) {};
    gl.compileShader = [](GLuint) {};
    gl.getShaderiv = [](GLuint, GLenum, GLint* v) { *v = GL_TRUE; };
    gl.attachShader = [](GLuint, GLuint) {};
    gl.detachShader = [](GLuint, GLuint) {};
    gl.linkProgram = [](GLuint) {};
    gl.getProgramiv = [](GLuint, GLenum, GLint* v) { *v = GL_TRUE; };
    gl.getAttribLocation = [](GLuint, const GLchar* name) -> GLint { return name[2] == 'p' ? 0 : 1; };
    gl.getUniformLocation = [](GLuint, const GLchar*) -> GLint { return 2; };
    return gl;
}

// A few frames with every parameter swept over its range and past it.
void runFrames(AMesh2DModel& model) {
    ModelContext* ctx = model.getModelContext();
    static const float kSweep[] = {0.0f, 0.5f, 1.0f, -0.25f, 1.25f};
    for (float f : kSweep) {
        for (int i = 0; i < ctx->getParamCount(); ++i) {
            const float lo = ctx->getParamMin(i), hi = ctx->getParamMax(i);
            model.setParamFloat(i, lo + (hi - lo) * f);
        }
        model.update();
        model.draw();
    }
}

void loadAsModel(const uint8_t* data, int size) {
    Mesh2DModelOpenGL* model = Mesh2DModelOpenGL::loadModel(data, size);
    Mesh2D::getError();
    if (!model) return;
    for (int no = 0; no < 4; ++no) model->setTexture(no, 10 + no);
    runFrames(*model);
    delete model;
}

// Reads the optional file header as a model file begins; -1 when its version is newer than
// the reader knows.
int readHeader(BReader& reader) {
    int version = 0;
    if (reader.readByte() == format::kMagic[0] && reader.readByte() == format::kMagic[1] &&
        reader.readByte() == format::kMagic[2]) {
        version = reader.readByte();
    } else {
        reader.rollback(3);
    }
    if (version > format::kMaxFormatVersion) return -1;
    reader.setFormatVersion(version);
    return version;
}

void readUncheckedIntoAContext(const uint8_t* data, int size) {
    BReader reader(data, size);
    const int version = readHeader(reader);
    if (version < 0) return;
    Mesh2DModelOpenGL model;
    model.setModelImpl(ModelImpl::readFrom(reader));
    model.init();
    model.setTexture(0, 10);
    runFrames(model);
}

void readAsModelFile(const uint8_t* data, int size) {
    BReader reader(data, size);
    const int version = readHeader(reader);
    if (version < 0) return;
    ModelImpl* model = ModelImpl::readFrom(reader);
    if (version >= format::kFirstVersionWithEndMark) reader.readInt();
    if (!model) return;

    // What a model context takes from the data: the parameters and the parts opacities.
    ModelContext ctx(nullptr);
    if (ParamDefSet* defs = model->getParamDefSet()) {
        if (LDVector<ParamDefFloat*>* list = defs->getParamDefFloatList()) {
            for (ParamDefFloat* def : *list) {
                if (def) ctx.addFloatParam(def->getParamID(), def->getDefaultValue(), def->getMinValue(), def->getMaxValue());
            }
        }
    }
    if (LDVector<PartsData*>* parts = model->getPartsDataList()) {
        for (PartsData* p : *parts) {
            if (p) delete p->init(ctx);
        }
    }
    delete model;
}

void readAsObjects(const uint8_t* data, int size) {
    MemoryHolderFixed holder(LDAllocator::MAIN, "fuzz", 1024);
    MemoryParam param(&holder, nullptr);
    BReader reader(data, size);
    while (!reader.getBuffer().isAtEnd()) {
        LDObject* obj = reader.readObject(&param);
        // The model data is the one object with holders of its own.
        if (ModelImpl* model = dynamic_cast<ModelImpl*>(obj)) delete model;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UtDebug::setLogSink(quiet);
    UtMemory::staticInit_notForClientCall(nullptr);
    ByteBuffer::staticInit_notForClientCall();
    Value::staticInit_notForClientCall();
    static const GLApi gl = silentGL();
    GLApi::install(&gl);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // Fresh identifier tables for every input, so that they do not grow across the run.
    ID::staticInit_notForClientCall();
    loadAsModel(data, static_cast<int>(size));
    readUncheckedIntoAContext(data, static_cast<int>(size));
    readAsModelFile(data, static_cast<int>(size));
    readAsObjects(data, static_cast<int>(size));
    ID::staticRelease_notForClientCall();
    return 0;
}
