/*
 * Queues draw commands during a frame and turns them into GLES2 calls in endFrame(). A command
 * goes into the innermost open group, or the main queue when none is open; runList() sorts a list
 * by global z and executes it, and groups recurse into it through runGroup(). Triangles collect in
 * one open batch in Backend, which flushBatch() draws before texture, blending, program, clip or
 * target changes. Backend also remembers the GL state it set, and its dirty flag makes applyAll()
 * set it all again. Groups must be closed in reverse order before endFrame().
 */
#include "renderer/Renderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/Log.h"
#include "base/Ref.h"
#include "renderer/RenderTarget.h"
#include "renderer/TrianglesCommand.h"

namespace vantor {

namespace {

// Indices are 16 bits wide, so one batch can address vertices 0 to 65535 and no more.
constexpr size_t kMaxBatchVertices = 65536;
// The vertex attribute slots, in order; the ones from kFirstUnusedAttrib on stay off.
enum Attrib : GLuint { kPositionAttrib, kColorAttrib, kTexCoordAttrib, kFirstUnusedAttrib };
// Each nested stencil clip takes one bit of the stencil buffer, and an 8-bit buffer has eight.
constexpr int kMaxStencilLayers = 8;

// Programs by index: base shader * 2 + alpha test.
enum BaseShader { kSolid = 0, kTextured = 1, kAlphaTextured = 2 };
// Three base shaders, each without and with the alpha test. Index 3, for example, is kTextured (1
// * 2) plus the test (1).
constexpr int kProgramCount = 6;

// Positions arrive in world space, because appendTriangles() has already applied each command's
// transform; only the projection is left to do here.
const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying mediump vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Builds the source for one base shader. The variants share the declarations and differ in how c
// is computed and whether the discard line is present.
std::string fragmentShader(int base, bool alphaTest) {
    std::string s =
        "precision mediump float;\n"
        "varying vec4 v_color;\n"
        "varying vec2 v_texCoord;\n"
        "uniform sampler2D u_texture;\n"
        "uniform float u_alphaThreshold;\n"
        "void main() {\n";
    switch (base) {
    case kSolid: s += "    vec4 c = v_color;\n"; break;
    case kTextured: s += "    vec4 c = v_color * texture2D(u_texture, v_texCoord);\n"; break;
    // Only the texture's alpha is used here; the colour comes from the vertices alone.
    default: s += "    vec4 c = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoord).a);\n"; break;
    }
    // The comparison includes equality, so a threshold of 0 still discards fully transparent
    // pixels. During a stencil pass a discarded fragment leaves no mark in the stencil.
    if (alphaTest) s += "    if (c.a <= u_alphaThreshold) discard;\n";
    s += "    gl_FragColor = c;\n}\n";
    return s;
}

// True when a shader compiled or a program linked (status of the object, read with
// getStatus); otherwise logs the object's info log under what and deletes the object.
bool builtOrDeleted(GLuint object, GLenum status, decltype(&glGetShaderiv) getStatus,
                    decltype(&glGetShaderInfoLog) getInfoLog, decltype(&glDeleteShader) destroy, const char* what) {
    // Starts as false so that a status query that writes nothing counts as a failure.
    GLint ok = GL_FALSE;
    getStatus(object, status, &ok);
    if (ok) return true;
    char info[512] = {0};
    getInfoLog(object, sizeof(info) - 1, nullptr, info);
    log("Renderer: %s error: %s", what, info);
    destroy(object);
    return false;
}

// Returns 0 on failure; the shader object is already deleted by then, so the caller has nothing to
// free.
GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    if (!builtOrDeleted(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader,
                        "shader compile"))
        return 0;
    return shader;
}

// A linked program with its uniform locations and the values last uploaded. Uniform values belong
// to the program object, so each program needs its own record of them.
struct Program {
    GLuint id = 0;
    GLint projection = -1;
    GLint alphaThreshold = -1;
    unsigned projectionSerial = 0;  // the projection last uploaded
    float threshold = -1.f;         // the threshold last uploaded
};

// Fills p only on success. On failure p is unchanged and the shaders made here are deleted.
bool buildProgram(Program& p, int base, bool alphaTest) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const std::string fsText = fragmentShader(base, alphaTest);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fsText.c_str());
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    // Attribute slots take effect at link time, so they must be bound before glLinkProgram().
    // Fixed slots let all programs share the vertex layout set once in applyAll().
    glBindAttribLocation(id, kPositionAttrib, "a_position");
    glBindAttribLocation(id, kColorAttrib, "a_color");
    glBindAttribLocation(id, kTexCoordAttrib, "a_texCoord");
    glLinkProgram(id);
    // GL keeps a deleted shader alive while it is attached to a program, so detaching first lets
    // the deletes below free it.
    glDetachShader(id, vs);
    glDetachShader(id, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!builtOrDeleted(id, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, "program link"))
        return false;
    p = Program();
    p.id = id;
    p.projection = glGetUniformLocation(id, "u_projection");
    // Stays -1 in variants without the alpha test: the uniform is declared but not used there, so
    // it is not active. flushBatch() relies on this to skip the upload.
    p.alphaThreshold = glGetUniformLocation(id, "u_alphaThreshold");
    glUseProgram(id);
    // Sampler uniforms keep their value, so texture unit 0 is set once here. The program has to be
    // in use for glUniform1i() to reach it.
    glUniform1i(glGetUniformLocation(id, "u_texture"), 0);
    return true;
}

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Rects that do not overlap give a zero size, not a negative one, which glScissor() would reject.
// For x 0 to 100 and x 150 to 200, x0 is 150 and x1 is 100, so the width becomes 0.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// NaN compares false with everything, which would break the strict ordering that std::stable_sort
// requires, so it sorts as 0.
float sortKey(const RenderCommand* c) {
    const float z = c->getGlobalZ();
    return std::isnan(z) ? 0.f : z;
}

// Matches whole words in a space-separated list. A plain strstr() would also accept a longer
// extension name that merely contains the token.
bool hasToken(const char* list, const char* token) {
    if (!list) return false;
    const size_t n = std::strlen(token);
    for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' ')) return true;
    return false;
}

} // namespace

// A clip or render-target group: its commands are ordered among themselves and drawn
// between its opening and closing GL work.
struct Renderer::Group : RenderCommand {
    enum class Kind { RectClip, StencilClip, Target };
    Kind kind = Kind::RectClip;
    Rect rect;                        // RectClip: world units
    float alphaThreshold = 1.f;       // StencilClip
    bool inContent = false;           // StencilClip: queueing the content now
    RefPtr<RenderTarget> target;      // Target
    bool clear = false;               // Target
    Color4F clearColor{0.f, 0.f, 0.f, 0.f};
    std::vector<RenderCommand*> first;   // the content, or a stencil clip's stencil
    std::vector<RenderCommand*> second;  // a stencil clip's content

    // Picks the list that new commands join. Only a stencil clip uses second, and only once
    // beginStencilContent() has set inContent.
    std::vector<RenderCommand*>& queueing() {
        return kind == Kind::StencilClip && inContent ? second : first;
    }
    void execute(Renderer& renderer) override { renderer.runGroup(*this); }
};

// Everything that exists only with a GL context.
struct Renderer::Backend {
    // One drawing destination: the screen or a render target.
    struct Target {
        GLuint framebuffer = 0;
        PixelRect viewport;
        Mat4 projection;
        // Each entry is the overlap of its clip with those around it, so the last one alone is
        // enough for glScissor().
        std::vector<PixelRect> scissors;  // innermost last, already intersected
        int stencilBits = 0;
        int stencilLayers = 0;            // stencil clips whose content is drawing
        GLuint stencilWriteBit = 0;       // non-zero while a stencil is being drawn
    };

    bool resourcesReady = false;
    // Stops a failed shader build from being tried again, and logged again, every frame. release()
    // clears it, so a new context gets a fresh attempt.
    bool resourcesFailed = false;
    Program programs[kProgramCount];
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint maxAttribs = 8;
    int screenStencilBits = 0;
    bool packedDepthStencil = false;

    // The open batch.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    bool batchOpen = false;
    uint32_t batchTexture = 0;
    BlendFunc batchBlend;
    int batchProgram = 0;

    // What is known to be set in GL. After anything outside the renderer drew, nothing is.
    bool dirty = true;
    // Index into programs, or -1 when no program of the renderer is known to be in use.
    int currentProgram = -1;
    bool textureKnown = false;
    uint32_t boundTexture = 0;
    bool blendKnown = false;
    BlendFunc currentBlend;

    // A stack with the screen at the bottom and the target being drawn into last. It is refilled
    // in each endFrame() that has a context.
    std::vector<Target> targets;
    // Raised whenever the current target changes. A program whose own serial differs uploads the
    // projection again before it draws.
    unsigned projectionSerial = 1;
    float alphaThreshold = 1.f;  // at 1 or more no alpha test
    bool warnedNoStencil = false;

    // Creates programs and buffers on first use with a context; later calls return at once.
    // Returns false when a program could not be built.
    bool ensureResources() {
        if (resourcesReady) return true;
        if (resourcesFailed) return false;
        for (int i = 0; i < kProgramCount; ++i)
            if (!buildProgram(programs[i], i / 2, i % 2 == 1)) {
                resourcesFailed = true;
                return false;
            }
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttribs);
        // GL_STENCIL_BITS describes the bound framebuffer, so the screen has to be bound before
        // asking.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetIntegerv(GL_STENCIL_BITS, &screenStencilBits);
        packedDepthStencil =
            hasToken(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), "GL_OES_packed_depth_stencil");
        resourcesReady = true;
        dirty = true;
        return true;
    }

    // With deleteObjects false the GL names are only forgotten, for when the context that owned
    // them no longer exists. Either way Backend returns to the state from which ensureResources()
    // builds everything anew.
    void release(bool deleteObjects) {
        if (deleteObjects && resourcesReady) {
            for (Program& p : programs)
                if (p.id) glDeleteProgram(p.id);
            glDeleteBuffers(1, &vertexBuffer);
            glDeleteBuffers(1, &indexBuffer);
        }
        for (Program& p : programs) p = Program();
        vertexBuffer = indexBuffer = 0;
        resourcesReady = resourcesFailed = false;
        vertices.clear();
        indices.clear();
        batchOpen = false;
        targets.clear();
        dirty = true;
        warnedNoStencil = false;
    }

    Target& target() { return targets.back(); }

    // Sets scissor, stencil and colour mask from t. It does not flush, so triangles batched under
    // the old clip must be drawn before it is called.
    void applyClipState(const Target& t) {
        if (t.scissors.empty()) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            const PixelRect& r = t.scissors.back();
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x, r.y, r.width, r.height);
        }
        if (t.stencilWriteBit) {
            glEnable(GL_STENCIL_TEST);
            glStencilMask(t.stencilWriteBit);
            // GL_NEVER fails every fragment, and the first operation below, the one for stencil
            // failure, then writes the bit. Each fragment that survives the alpha test so marks
            // its pixel without touching colour or depth.
            glStencilFunc(GL_NEVER, static_cast<GLint>(t.stencilWriteBit), t.stencilWriteBit);
            glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        } else if (t.stencilLayers > 0) {
            // One bit for each active layer, all of which must be set: with 2 layers the mask is
            // 3, so a pixel shows only where both stencils marked it.
            const GLuint mask = (1u << t.stencilLayers) - 1u;
            glEnable(GL_STENCIL_TEST);
            // Content may test the stencil but not write it, or it would damage the layers it is
            // clipped by.
            glStencilMask(0);
            glStencilFunc(GL_EQUAL, static_cast<GLint>(mask), mask);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        } else {
            glDisable(GL_STENCIL_TEST);
            // glClear() obeys the stencil mask, so it must be fully open here for the clears at
            // the start of a frame or target to reach every bit.
            glStencilMask(0xFF);
            glStencilFunc(GL_ALWAYS, 0, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
    }

    // Sets every piece of GL state the renderer draws with, trusting nothing.
    void applyAll() {
        const Target& t = target();
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glViewport(t.viewport.x, t.viewport.y, t.viewport.width, t.viewport.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        applyClipState(t);
        // glVertexAttribPointer() records the buffer bound at the time of the call, so the vertex
        // buffer has to be bound before the pointers are set.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glEnableVertexAttribArray(kPositionAttrib);
        glEnableVertexAttribArray(kColorAttrib);
        glEnableVertexAttribArray(kTexCoordAttrib);
        // An array left enabled by other code could point at freed or too short data, and a draw
        // call may read it even though these shaders do not use it.
        for (GLint i = static_cast<GLint>(kFirstUnusedAttrib); i < maxAttribs; ++i)
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(kPositionAttrib, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(kColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glVertexAttribPointer(kTexCoordAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        currentProgram = -1;
        textureKnown = true;
        boundTexture = 0;
        // The blend function is not set here, so flushBatch() must set it before its next draw.
        blendKnown = false;
        for (Program& p : programs) {
            // projectionSerial starts at 1 and is raised from there, so 0 reads as out of date and
            // forces an upload.
            p.projectionSerial = 0;
            p.threshold = -1.f;
        }
        dirty = false;
    }

    // Takes a world rect through the projection to clip space (-1 to 1) and then to viewport
    // pixels. With a 720 wide projection and a 1440 wide viewport, x = 360 gives clip 0 and so
    // pixel 720.
    PixelRect toPixels(const Rect& r, const Target& t) const {
        auto px = [&](float x, float y) {
            const Vec2 clip = t.projection.transformPoint(Vec2(x, y));
            return Vec2(t.viewport.x + (clip.x + 1.f) * 0.5f * t.viewport.width,
                        t.viewport.y + (clip.y + 1.f) * 0.5f * t.viewport.height);
        };
        const Vec2 a = px(r.getMinX(), r.getMinY()), b = px(r.getMaxX(), r.getMaxY());
        // Rounds the edges rather than the size, so two rects sharing an edge in world units also
        // share it in pixels. The min and max keep the rect valid if the projection mirrors an
        // axis.
        const long x0 = std::lround(std::min(a.x, b.x)), x1 = std::lround(std::max(a.x, b.x));
        const long y0 = std::lround(std::min(a.y, b.y)), y1 = std::lround(std::max(a.y, b.y));
        return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::max(0L, x1 - x0)),
                static_cast<int>(std::max(0L, y1 - y0))};
    }
};

Renderer& Renderer::instance() {
    static Renderer r;
    return r;
}

Renderer::Renderer() : backend_(std::make_unique<Backend>()) {}
Renderer::~Renderer() {
    // Commands still queued at exit (an unsaved render texture) unregister themselves from
    // the listener table as they go, so they go first, while the table is still there.
    owned_.clear();
    queue_.clear();
    captures_.clear();
}

// --- Frame -------------------------------------------------------------------------

void Renderer::beginFrame() {
    if (!openGroups_.empty()) {
        assertLog(false, "a clip or render target was left open; closed at frame start");
        // Only the open state is dropped. The groups stay queued with what they hold and are still
        // drawn.
        openGroups_.clear();
    }
}

void Renderer::addToOpenGroup(RenderCommand* command) {
    if (openGroups_.empty())
        queue_.push_back(command);
    else
        openGroups_.back()->queueing().push_back(command);
}

bool Renderer::isInRenderTarget() const {
    for (const Group* g : openGroups_)
        if (g->kind == Group::Kind::Target) return true;
    return false;
}

// The renderer does not own this command; the caller must keep it alive until the frame that draws
// it has ended.
void Renderer::addCommand(RenderCommand* command) {
    if (command) addToOpenGroup(command);
}

// Ownership goes to owned_, while the queue or group keeps a plain pointer. Moving the unique_ptr
// does not move the command, so that pointer stays valid.
void Renderer::addCommand(std::unique_ptr<RenderCommand> command) {
    if (!command) return;
    addToOpenGroup(command.get());
    owned_.push_back(std::move(command));
}

// Draws the queued frame in a fixed order: clear the screen, run the commands, flush the last
// batch, then take the captures. Without a context the commands still execute, but the renderer
// draws nothing itself.
void Renderer::endFrame() {
    if (!openGroups_.empty()) {
        assertLog(false, "a clip or render target was left open at the end of the frame");
        // These are plain pointers to groups in owned_, which are destroyed when this function
        // returns, so none may remain open.
        openGroups_.clear();
    }
    stats_ = FrameStats();
    Backend& b = *backend_;
    if (glContext_ && b.ensureResources()) {
        b.targets.clear();
        Backend::Target screen;
        screen.framebuffer = 0;
        screen.viewport = {0, 0, framebufferWidth_, framebufferHeight_};
        screen.projection = getProjection();
        screen.stencilBits = b.screenStencilBits;
        b.targets.push_back(screen);
        ++b.projectionSerial;
        // The clear below obeys the scissor, colour and stencil masks, so leftovers from other
        // code have to be reset first.
        b.applyAll();
        glDepthMask(GL_TRUE);
        glClearColor(clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // Commands queued while this frame draws belong to the next one.
    std::vector<RenderCommand*> list;
    list.swap(queue_);
    // Keeps the frame's commands alive until the function returns, since list and the groups' own
    // lists only point to them.
    std::vector<std::unique_ptr<RenderCommand>> owned;
    owned.swap(owned_);
    runList(list);
    // The next frame queues into this frame's storage, without growing a new vector.
    list.clear();
    // If a command queued something for the next frame, queue_ already has content and must not be
    // swapped away.
    if (queue_.empty()) queue_.swap(list);
    flushBatch();
    runCaptures();
    lastStats_ = stats_;
}

// Sorts and executes one list: the main queue or a group's content. The sort is stable, so
// commands with equal global z keep the order in which they were queued.
void Renderer::runList(std::vector<RenderCommand*>& list) {
    const auto byZ = [](const RenderCommand* a, const RenderCommand* b) { return sortKey(a) < sortKey(b); };
    // Most frames queue in order already (one global z); the stable sort takes a buffer.
    if (!std::is_sorted(list.begin(), list.end(), byZ)) std::stable_sort(list.begin(), list.end(), byZ);
    Backend& b = *backend_;
    const bool gl = glContext_ && b.resourcesReady && !b.targets.empty();
    for (RenderCommand* c : list) {
        ++stats_.commands;
        // Such commands only add to the batch and leave GL alone, so consecutive ones can share a
        // draw call.
        if (c->joinsBatch()) {
            c->execute(*this);
            continue;
        }
        // Triangles queued earlier must reach the target before this command draws, or they would
        // end up on top of it.
        flushBatch();
        if (gl && b.dirty) b.applyAll();
        c->execute(*this);
        // The command may have changed any GL state, so nothing remembered about it can be relied
        // on for the next batch.
        stateChangedOutside();
    }
}

void Renderer::stateChangedOutside() { backend_->dirty = true; }

void Renderer::runGroup(Group& g) {
    Backend& b = *backend_;
    const bool gl = glContext_ && b.resourcesReady && !b.targets.empty();
    switch (g.kind) {
    case Group::Kind::RectClip: {
        if (gl) {
            Backend::Target& t = b.target();
            // The rect is converted at draw time because the pixels depend on the current target's
            // projection and viewport.
            PixelRect r = b.toPixels(g.rect, t);
            if (!t.scissors.empty()) r = intersect(r, t.scissors.back());
            t.scissors.push_back(r);
            b.applyClipState(t);
        }
        runList(g.first);
        // The batch must be drawn while the scissor is still set; flushed later, the last
        // triangles would escape the clip.
        flushBatch();
        if (gl) {
            // Looked up again because a render target drawn inside the clip pushes onto targets,
            // which can move its elements.
            Backend::Target& t = b.target();
            t.scissors.pop_back();
            b.applyClipState(t);
        }
        break;
    }
    case Group::Kind::StencilClip: {
        bool active = false;
        if (gl) {
            Backend::Target& t = b.target();
            // Needs a stencil buffer and a free layer, and cannot start while another clip's
            // stencil is being drawn into the same target.
            active = t.stencilBits > 0 && t.stencilLayers < kMaxStencilLayers && t.stencilWriteBit == 0;
            if (!active && !b.warnedNoStencil) {
                log("Renderer: no stencil bits left for a stencil clip; its content draws unclipped");
                b.warnedNoStencil = true;
            }
            if (active) {
                // The next free bit: with 2 layers active this is 4, and once the content draws,
                // the mask becomes 7.
                const GLuint bit = 1u << t.stencilLayers;
                t.stencilWriteBit = bit;
                b.applyClipState(t);
                glClearStencil(0);
                glClear(GL_STENCIL_BUFFER_BIT);  // only this layer's bit: the mask says so
                const float previous = b.alphaThreshold;
                b.alphaThreshold = g.alphaThreshold;
                runList(g.first);
                // flushBatch() uploads the threshold current at that moment, so it must run before
                // the previous one is restored.
                flushBatch();
                b.alphaThreshold = previous;
                t.stencilWriteBit = 0;
                ++t.stencilLayers;
                b.applyClipState(t);
            }
        } else {
            runList(g.first);  // nothing to draw, but their non-GL work still happens
        }
        runList(g.second);
        flushBatch();
        // Only a clip that took a layer gives one back; otherwise the count would drop below that
        // of the clips around it.
        if (active) {
            Backend::Target& t = b.target();
            --t.stencilLayers;
            b.applyClipState(t);
        }
        break;
    }
    case Group::Kind::Target: {
        RenderTarget* rt = g.target.get();
        bool pushed = false;
        if (gl && rt) {
            if (rt->ensureGLObjects()) {
                // Starts with no scissors and no stencil layers, so clips around the group do not
                // cut what is drawn into the target. They apply again once it is popped.
                Backend::Target t;
                t.framebuffer = rt->getFramebuffer();
                t.viewport = {0, 0, rt->getWidth(), rt->getHeight()};
                t.projection = rt->getProjection();
                t.stencilBits = rt->hasStencil() ? 8 : 0;
                b.targets.push_back(t);
                ++b.projectionSerial;
                b.applyAll();
                if (g.clear) {
                    glDepthMask(GL_TRUE);
                    glClearColor(g.clearColor.r, g.clearColor.g, g.clearColor.b, g.clearColor.a);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                }
                pushed = true;
            } else {
                // Drawing its content onto the screen instead would be worse than nothing.
                log("Renderer: render target has no framebuffer; its drawing is skipped");
                break;
            }
        }
        runList(g.first);
        flushBatch();
        if (pushed) {
            b.targets.pop_back();
            // The target underneath has its own projection, so programs must upload theirs again.
            ++b.projectionSerial;
            // Binds the previous framebuffer again and restores its viewport and clips.
            b.applyAll();
        }
        break;
    }
    }
}

// --- Batching ----------------------------------------------------------------------

void Renderer::appendTriangles(const TrianglesCommand& c) {
    Backend& b = *backend_;
    if (!glContext_ || !b.resourcesReady || b.targets.empty()) return;
    const auto& vs = c.getVertices();
    const auto& is = c.getIndices();
    if (vs.empty() || is.empty()) return;
    int base = kSolid;
    // Without a texture the vertex colour is drawn alone, whatever shader the command asks for.
    if (c.getTextureName() != 0) base = c.getShader() == ShaderKind::AlphaTexture ? kAlphaTextured : kTextured;
    // A threshold of 1 or more selects the variant without the test. The batch keeps the program
    // index, so commands with and without the test never share a draw.
    const int program = base * 2 + (b.alphaThreshold < 1.f ? 1 : 0);
    if (b.batchOpen && (b.batchTexture != c.getTextureName() || b.batchBlend != c.getBlendFunc() ||
                        b.batchProgram != program || b.vertices.size() + vs.size() > kMaxBatchVertices))
        flushBatch();
    if (!b.batchOpen) {
        b.batchOpen = true;
        b.batchTexture = c.getTextureName();
        b.batchBlend = c.getBlendFunc();
        b.batchProgram = program;
    }
    const Mat4& m = c.getTransform();
    // Indices count from the command's own first vertex. With 4 vertices already batched, its 0,
    // 1, 2 become 4, 5, 6.
    const auto offset = static_cast<uint16_t>(b.vertices.size());
    for (const Vertex& v : vs) {
        Vertex w = v;
        // Transforming on the CPU lets commands with different transforms share one draw call. The
        // matrix is column-major, with the translation in elements 12 to 14.
        w.x = m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z + m.m[12];
        w.y = m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z + m.m[13];
        w.z = m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z + m.m[14];
        b.vertices.push_back(w);
    }
    for (uint16_t i : is) b.indices.push_back(static_cast<uint16_t>(i + offset));
}

// Draws the open batch, if there is one, and empties it. Only state that differs from what is
// remembered is set.
void Renderer::flushBatch() {
    Backend& b = *backend_;
    if (!b.batchOpen) return;
    b.batchOpen = false;
    if (glContext_ && b.resourcesReady && !b.targets.empty() && !b.indices.empty()) {
        // Must come before the checks below, because applyAll() resets the remembered values they
        // compare with.
        if (b.dirty) b.applyAll();
        Program& p = b.programs[b.batchProgram];
        if (b.currentProgram != b.batchProgram) {
            glUseProgram(p.id);
            b.currentProgram = b.batchProgram;
        }
        // The serial stands in for comparing whole matrices. A program not used since the last
        // target change is caught here as well.
        if (p.projectionSerial != b.projectionSerial) {
            glUniformMatrix4fv(p.projection, 1, GL_FALSE, b.target().projection.m);
            p.projectionSerial = b.projectionSerial;
        }
        if (p.alphaThreshold >= 0 && p.threshold != b.alphaThreshold) {
            glUniform1f(p.alphaThreshold, b.alphaThreshold);
            p.threshold = b.alphaThreshold;
        }
        if (b.batchTexture != 0 && (!b.textureKnown || b.boundTexture != b.batchTexture)) {
            glBindTexture(GL_TEXTURE_2D, b.batchTexture);
            b.boundTexture = b.batchTexture;
            b.textureKnown = true;
        }
        if (!b.blendKnown || b.currentBlend != b.batchBlend) {
            glBlendFunc(b.batchBlend.src, b.batchBlend.dst);
            b.currentBlend = b.batchBlend;
            b.blendKnown = true;
        }
        // A full glBufferData() replaces the storage, so the driver need not wait for earlier
        // draws that still read the old contents.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(Vertex)),
                     b.vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(uint16_t)),
                     b.indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_SHORT, nullptr);
        ++stats_.drawCalls;
        stats_.vertices += static_cast<unsigned>(b.vertices.size());
    }
    // Emptied even when nothing could be drawn, so old triangles cannot slip into a later batch.
    // The vectors keep their capacity.
    b.vertices.clear();
    b.indices.clear();
}

// --- Clips -------------------------------------------------------------------------

void Renderer::beginRectClip(float globalZ, const Rect& worldRect) {
    auto g = std::make_unique<Group>();
    g->kind = Group::Kind::RectClip;
    g->rect = worldRect;
    g->setGlobalZ(globalZ);
    Group* raw = g.get();
    addCommand(std::move(g));
    // Opened only after it was queued, so the group lands in the one around it. In the other order
    // it would be added to its own list.
    openGroups_.push_back(raw);
}

void Renderer::beginStencilClip(float globalZ, float alphaThreshold) {
    auto g = std::make_unique<Group>();
    g->kind = Group::Kind::StencilClip;
    // NaN becomes 1, which means no alpha test. It would also differ from itself in flushBatch()
    // and be uploaded for every batch.
    g->alphaThreshold = std::isnan(alphaThreshold) ? 1.f : alphaThreshold;
    g->setGlobalZ(globalZ);
    Group* raw = g.get();
    addCommand(std::move(g));
    openGroups_.push_back(raw);
}

// Commands queued before this call shape the stencil; those after it are the clipped content.
// Ignored unless the innermost open group is a stencil clip.
void Renderer::beginStencilContent() {
    if (!assertLog(!openGroups_.empty() && openGroups_.back()->kind == Group::Kind::StencilClip,
                   "beginStencilContent without an open stencil clip"))
        return;
    openGroups_.back()->inContent = true;
}

void Renderer::endClip() {
    if (!assertLog(!openGroups_.empty() && openGroups_.back()->kind != Group::Kind::Target,
                   "endClip without an open clip"))
        return;
    openGroups_.pop_back();
}

void Renderer::beginTarget(RenderTarget* target, float globalZ, bool clear, const Color4F& clearColor) {
    auto g = std::make_unique<Group>();
    g->kind = Group::Kind::Target;
    // The group holds a reference, so the target outlives the caller's own release until the group
    // has been drawn.
    g->target = RefPtr<RenderTarget>(target);
    g->clear = clear;
    g->clearColor = clearColor;
    g->setGlobalZ(globalZ);
    Group* raw = g.get();
    addCommand(std::move(g));
    openGroups_.push_back(raw);
}

// Must name the target opened last. On a mismatch nothing is closed, so the group that is really
// open keeps collecting commands.
void Renderer::endTarget(RenderTarget* target) {
    if (!assertLog(!openGroups_.empty() && openGroups_.back()->kind == Group::Kind::Target &&
                       openGroups_.back()->target.get() == target,
                   "render target end() without its begin()"))
        return;
    openGroups_.pop_back();
}

// --- Sizes -------------------------------------------------------------------------

void Renderer::setDesignSize(const Size& size) {
    // Zero, negative and NaN sizes fail the test and leave the previous size in place, as the
    // projection cannot be built over an empty area.
    if (size.width > 0.f && size.height > 0.f) designSize_ = size;
}

// Raised to at least one pixel, so the screen viewport and captured images never have a zero or
// negative size.
void Renderer::setFramebufferSize(int width, int height) {
    framebufferWidth_ = std::max(1, width);
    framebufferHeight_ = std::max(1, height);
}

// Spans the design size whatever the framebuffer size, so the viewport does the scaling to real
// pixels.
Mat4 Renderer::getProjection() const {
    return Mat4::orthographic(0.f, designSize_.width, 0.f, designSize_.height, -1024.f, 1024.f);
}

// --- Capture -----------------------------------------------------------------------

bool Renderer::readScreenPixels(PixelImage& out) {
    if (captureFailureForced_) return false;
    if (!glContext_) {
        out = PixelImage::transparent(framebufferWidth_, framebufferHeight_);
        return true;
    }
    // Triangles still waiting in the batch belong to the picture and have to be drawn before it is
    // read.
    flushBatch();
    out = PixelImage::transparent(framebufferWidth_, framebufferHeight_);
    // The call may come while a render target is bound, so its binding is put back after the read.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // GL returns the bottom row first, while images are stored with the top row first.
    out.flipRows();
    return true;
}

bool Renderer::saveScreenPNG(const std::string& path) {
    PixelImage image;
    return readScreenPixels(image) && writePNG(image, path);
}

// Only queues the request; it is served at the end of the next endFrame(), once the whole frame
// has been drawn.
void Renderer::captureScreen(const std::string& path, std::function<void(bool, const std::string&)> callback) {
    captures_.push_back({path, std::move(callback)});
}

void Renderer::runCaptures() {
    std::vector<ScreenCapture> captures;
    // Working on a swapped-out list lets a callback ask for another capture without disturbing
    // this loop; that one is taken in the next frame.
    captures.swap(captures_);
    for (ScreenCapture& c : captures) {
        const bool ok = saveScreenPNG(c.path);
        if (c.callback) c.callback(ok, c.path);
    }
}

// --- Context life ------------------------------------------------------------------

int Renderer::addContextLostListener(std::function<void()> listener) {
    // Ids are handed out in sequence and not reused on removal, so an old id cannot remove a newer
    // listener.
    const int id = nextListenerId_++;
    contextListeners_[id] = std::move(listener);
    return id;
}

void Renderer::removeContextLostListener(int id) { contextListeners_.erase(id); }

// Drops the renderer's GL objects, then tells the listeners to drop theirs. glContext_ is cleared
// last, so both steps still see its old value.
void Renderer::contextLost() {
    backend_->release(glContext_);
    // Copy: a listener may remove itself.
    auto listeners = contextListeners_;
    for (auto& entry : listeners)
        if (entry.second) entry.second();
    glContext_ = false;
}

// Drops queued work and restores default settings, but keeps GL objects, framebuffer size and
// context listeners. No captures are taken, and their callbacks are not called.
void Renderer::reset() {
    // The queue only points at commands and is emptied before owned_ destroys them.
    queue_.clear();
    owned_.clear();
    openGroups_.clear();
    captures_.clear();
    stats_ = lastStats_ = FrameStats();
    designSize_ = Size(720.f, 1280.f);
    clearColor_ = Color4F(0.f, 0.f, 0.f, 1.f);
    captureFailureForced_ = false;
    backend_->vertices.clear();
    backend_->indices.clear();
    backend_->batchOpen = false;
    backend_->alphaThreshold = 1.f;
}

} // namespace vantor
