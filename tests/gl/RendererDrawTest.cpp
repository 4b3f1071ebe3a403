// The renderer drawing for real on an offscreen context: reference images, blend
// functions, clips, render targets, batching and the custom-command state contract.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <filesystem>
#include <memory>

#include "GLTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/NineSlice.h"
#include "renderer/RenderTarget.h"

namespace vantor::test {
namespace {

using P = PixelImage::Pixel;

constexpr BlendFunc kMultiply{0x0306 /* DST_COLOR */, 0x0303 /* ONE_MINUS_SRC_ALPHA */};
constexpr BlendFunc kMask{0 /* ZERO */, 0x0301 /* ONE_MINUS_SRC_COLOR */};

// Queues an owned quad command (the test's locals would be gone by the draw).
void addQuad(Renderer& r, float z, GLuint texture, const BlendFunc& blend, const Quad& quad,
             const Mat4& transform = Mat4(), ShaderKind shader = ShaderKind::TextureColor) {
    auto c = std::make_unique<QuadCommand>();
    c->init(z, texture, blend, &quad, 1, transform, shader);
    r.addCommand(std::move(c));
}

void addRect(Renderer& r, const Rect& rect, const Color4B& color, float z = 0.f,
             const BlendFunc& blend = BlendFunc::ALPHA_PREMULTIPLIED) {
    addQuad(r, z, 0, blend, Quad::make(rect, color));
}

using GLDrawTest = OffscreenTest;

// --- Reference images --------------------------------------------------------------

struct Scene {
    const char* name;
    std::function<void(Renderer&, std::vector<GLuint>& textures)> draw;
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class ReferenceTest : public OffscreenTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(ReferenceTest, FrameMatchesReference) {
    std::vector<GLuint> textures;
    const PixelImage frame = drawFrame([&](Renderer& r) { GetParam().draw(r, textures); });
    EXPECT_TRUE(matchesReference(frame, GetParam().name));
    if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
}

// Four colours in the quadrants of a 4x4 texture, top row first.
P quadrantColour(int x, int y) {
    if (y < 2) return x < 2 ? P{255, 0, 0, 255} : P{0, 255, 0, 255};
    return x < 2 ? P{0, 0, 255, 255} : P{255, 255, 255, 255};
}

// Red through a clip of (8, 8, 40, 40), then green through that clip and one of (24, 0, 40, 64)
// inside it.
void addNestedRectClips(Renderer& r) {
    r.beginRectClip(0.f, Rect(8, 8, 40, 40));
    addRect(r, Rect(0, 0, 64, 64), Color4B(255, 0, 0, 255));
    r.beginRectClip(0.f, Rect(24, 0, 40, 64));
    addRect(r, Rect(0, 0, 64, 64), Color4B(0, 255, 0, 255));
    r.endClip();
    r.endClip();
}

const Scene kScenes[] = {
    {"solid_quad",
     [](Renderer& r, std::vector<GLuint>&) {
         addRect(r, Rect(8, 8, 32, 24), Color4B(255, 0, 0, 255));
         addRect(r, Rect(24, 20, 32, 32), premultiplied(Color4B(0, 255, 0, 128)));
     }},
    {"textured_quad",
     [](Renderer& r, std::vector<GLuint>& t) {
         t.push_back(makeTexture(4, 4, quadrantColour));
         addQuad(r, 0, t[0], BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(16, 16, 32, 32), Color4B::WHITE));
         // The same texture tinted and rotated by 90 degrees about its corner.
         addQuad(r, 0, t[0], BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(0, 0, 12, 12), Color4B(128, 128, 128, 255)),
                 Mat4::translation(64, 4) * Mat4::rotationZ(degreesToRadians(90.f)));
     }},
    {"stencil_clip",
     [](Renderer& r, std::vector<GLuint>& t) {
         // Alpha 0 and 255 in a 2x2 checker: only the opaque cells pass the 0.01 threshold.
         t.push_back(makeTexture(2, 2, [](int x, int y) { return (x + y) % 2 ? P{0, 0, 0, 0} : P{255, 255, 255, 255}; }));
         addRect(r, Rect(0, 0, 64, 64), Color4B(40, 40, 40, 255));
         r.beginStencilClip(0.f, 0.01f);
         addRect(r, Rect(0, 0, 24, 24), Color4B::WHITE);
         addQuad(r, 0, t[0], BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(32, 32, 32, 32), Color4B::WHITE));
         r.beginStencilContent();
         addRect(r, Rect(0, 0, 64, 64), Color4B(0, 0, 255, 255));
         r.endClip();
     }},
    {"rect_clip",
     [](Renderer& r, std::vector<GLuint>&) {
         addNestedRectClips(r);
         addRect(r, Rect(56, 56, 8, 8), Color4B(255, 255, 0, 255));  // after the clips: unclipped
     }},
    {"nine_slice",
     [](Renderer& r, std::vector<GLuint>& t) {
         // 9x9 texture in 3x3 blocks of distinct colours.
         t.push_back(makeTexture(9, 9, [](int x, int y) {
             const int bx = x / 3, by = y / 3;
             return P{static_cast<uint8_t>(bx * 120), static_cast<uint8_t>(by * 120), static_cast<uint8_t>(200 - bx * 50), 255};
         }));
         const auto quads = makeNineSliceQuads(Size(9, 9), Rect(0, 0, 9, 9), Rect(3, 3, 3, 3), Size(48, 30), Color4B::WHITE);
         auto c = std::make_unique<QuadCommand>();
         c->init(0, t[0], BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), quads.size(), Mat4::translation(8, 8));
         r.addCommand(std::move(c));
     }},
    {"segments_and_triangles",
     [](Renderer& r, std::vector<GLuint>&) {
         // A draw node: a line of width 2 along the bottom and a triangle fan.
         const Color4B line = premultiplied(Color4B(202, 211, 217, 128));
         addQuad(r, 3, 0, BlendFunc::ALPHA_PREMULTIPLIED, makeSegmentQuad(Vec2(0, 1), Vec2(64, 1), 1.f, line));
         addQuad(r, 3, 0, BlendFunc::ALPHA_PREMULTIPLIED, makeSegmentQuad(Vec2(8, 8), Vec2(56, 56), 1.f, Color4B::WHITE));
         const Vertex v[] = {{32, 40, 0, Color4B(255, 0, 0, 255), 0, 0},
                             {12, 20, 0, Color4B(0, 255, 0, 255), 0, 0},
                             {52, 20, 0, Color4B(0, 0, 255, 255), 0, 0}};
         const uint16_t i[] = {0, 1, 2};
         auto c = std::make_unique<TrianglesCommand>();
         c->init(2, 0, BlendFunc::ALPHA_PREMULTIPLIED, v, 3, i, 3, Mat4());
         r.addCommand(std::move(c));
     }},
};

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

// Exact spots of the reference scenes, so that a wrong reference cannot pass unseen.
TEST_F(GLDrawTest, TexturedQuadIsUprightAndSolidQuadCoversItsRect) {
    GLuint t = makeTexture(4, 4, quadrantColour);
    const PixelImage frame = drawFrame([&](Renderer& r) {
        addQuad(r, 0, t, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(16, 16, 32, 32), Color4B::WHITE));
        addRect(r, Rect(0, 0, 8, 8), Color4B(10, 20, 30, 255));
    });
    // Rows are counted from the top of the frame; the quad spans rows 16..47.
    EXPECT_TRUE(pixelNear(frame, 20, 20, 255, 0, 0, 255));    // image top left
    EXPECT_TRUE(pixelNear(frame, 44, 20, 0, 255, 0, 255));    // image top right
    EXPECT_TRUE(pixelNear(frame, 20, 44, 0, 0, 255, 255));    // image bottom left
    EXPECT_TRUE(pixelNear(frame, 44, 44, 255, 255, 255, 255));
    EXPECT_TRUE(pixelNear(frame, 15, 30, 0, 0, 0, 255));      // just outside
    EXPECT_TRUE(pixelNear(frame, 0, 63, 10, 20, 30, 255));    // design (0,0) is the bottom left
    EXPECT_TRUE(pixelNear(frame, 7, 56, 10, 20, 30, 255));
    EXPECT_TRUE(pixelNear(frame, 8, 56, 0, 0, 0, 255));
    glDeleteTextures(1, &t);
}

// --- Blend functions ---------------------------------------------------------------

struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B source;       // vertex colour of the top quad
    Color4B destination;  // what is under it
    Color4B expected;
};

TEST_F(GLDrawTest, BlendFunctionsGiveExactPixels) {
    const BlendCase cases[] = {
        // src + dst * (1 - 128/255)
        {"premultiplied", BlendFunc::ALPHA_PREMULTIPLIED, {128, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 255}},
        // src * 128/255 + dst * (1 - 128/255); alpha the same way: 64 + 127
        {"straight", BlendFunc::ALPHA_NON_PREMULTIPLIED, {255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 127, 191}},
        {"additive", BlendFunc::ADDITIVE, {255, 0, 0, 128}, {0, 0, 255, 255}, {128, 0, 255, 255}},
        // src * dst + dst * 0
        {"multiply", kMultiply, {128, 128, 128, 255}, {100, 150, 200, 255}, {50, 75, 100, 255}},
        // dst * (1 - src): the hair mask
        {"mask", kMask, {255, 0, 128, 255}, {100, 150, 200, 255}, {0, 150, 100, 0}},
        {"opaque", BlendFunc::DISABLE, {10, 20, 30, 40}, {100, 150, 200, 255}, {10, 20, 30, 40}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelImage frame = drawFrame([&](Renderer& r) {
            addRect(r, Rect(0, 0, 64, 64), c.destination, 0.f, BlendFunc::DISABLE);
            addRect(r, Rect(16, 16, 32, 32), c.source, 1.f, c.blend);
        });
        EXPECT_TRUE(pixelNear(frame, 32, 32, c.expected.r, c.expected.g, c.expected.b, c.expected.a));
        EXPECT_TRUE(pixelNear(frame, 4, 4, c.destination.r, c.destination.g, c.destination.b, c.destination.a, 0));
    }
}

TEST_F(GLDrawTest, AlphaAtlasGlyphsTakeCoverageFromTextureAlpha) {
    // An alpha atlas: coverage only. Straight alpha blending, as labels draw.
    GLuint atlas = 0;
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    const uint8_t coverage[4] = {255, 0, 128, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 2, 2, 0, GL_ALPHA, GL_UNSIGNED_BYTE, coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const PixelImage frame = drawFrame([&](Renderer& r) {
        addQuad(r, 0, atlas, BlendFunc::ALPHA_NON_PREMULTIPLIED, Quad::make(Rect(0, 32, 32, 32), Color4B(255, 255, 0, 255)),
                Mat4(), ShaderKind::AlphaTexture);
    });
    EXPECT_TRUE(pixelNear(frame, 8, 8, 255, 255, 0, 255));    // coverage 255
    EXPECT_TRUE(pixelNear(frame, 24, 8, 0, 0, 0, 255));       // coverage 0
    // coverage 128 over opaque black; alpha 0.5 * 0.5 + 1 * 0.5
    EXPECT_TRUE(pixelNear(frame, 8, 24, 128, 128, 0, 191));
    glDeleteTextures(1, &atlas);
}

// --- Clips -------------------------------------------------------------------------

TEST_F(GLDrawTest, RectClipsNestAsIntersections) {
    const PixelImage frame = drawFrame(addNestedRectClips);
    // Design (x, y) is frame pixel (x, 63 - y).
    EXPECT_TRUE(pixelNear(frame, 10, 63 - 10, 255, 0, 0, 255));  // outer only
    EXPECT_TRUE(pixelNear(frame, 30, 63 - 10, 0, 255, 0, 255));  // both
    EXPECT_TRUE(pixelNear(frame, 47, 63 - 47, 0, 255, 0, 255));
    EXPECT_TRUE(pixelNear(frame, 48, 63 - 30, 0, 0, 0, 255));    // inner only: outside the outer
    EXPECT_TRUE(pixelNear(frame, 30, 63 - 4, 0, 0, 0, 255));
    EXPECT_TRUE(pixelNear(frame, 7, 63 - 30, 0, 0, 0, 255));
}

TEST_F(GLDrawTest, ClipContentIsOrderedInsideItsClipWhateverItsZ) {
    // The content's own z cannot move it out of the clip, and the clip takes its place
    // among the others by its own z.
    const PixelImage frame = drawFrame([&](Renderer& r) {
        addRect(r, Rect(0, 0, 64, 64), Color4B(0, 0, 255, 255), 5.f);
        r.beginRectClip(10.f, Rect(0, 0, 32, 64));
        addRect(r, Rect(0, 0, 64, 64), Color4B(0, 255, 0, 255), 3.f);
        addRect(r, Rect(0, 0, 64, 64), Color4B(255, 0, 0, 255), -100.f);
        r.endClip();
    });
    EXPECT_TRUE(pixelNear(frame, 10, 10, 0, 255, 0, 255));
    EXPECT_TRUE(pixelNear(frame, 40, 10, 0, 0, 255, 255));
}

TEST_F(GLDrawTest, StencilClipUsesAlphaThresholdAndNests) {
    GLuint halves = makeTexture(2, 1, [](int x, int) { return x == 0 ? P{0, 0, 0, 0} : P{255, 255, 255, 255}; });
    const PixelImage frame = drawFrame([&](Renderer& r) {
        r.beginStencilClip(0.f, 0.01f);
        addQuad(r, 0, halves, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(0, 0, 64, 64), Color4B::WHITE));
        r.beginStencilContent();
        addRect(r, Rect(0, 0, 64, 64), Color4B(255, 0, 0, 255));
        // An inner stencil clip: the bottom half only, so the bottom right quarter.
        r.beginStencilClip(0.f, 0.01f);
        addRect(r, Rect(0, 0, 64, 32), Color4B::WHITE);
        r.beginStencilContent();
        addRect(r, Rect(0, 0, 64, 64), Color4B(0, 255, 0, 255));
        r.endClip();
        r.endClip();
        // After both clips: draws everywhere again.
        addRect(r, Rect(0, 60, 4, 4), Color4B(255, 255, 255, 255));
    });
    EXPECT_TRUE(pixelNear(frame, 10, 10, 0, 0, 0, 255));      // transparent half of the stencil
    EXPECT_TRUE(pixelNear(frame, 50, 10, 255, 0, 0, 255));    // opaque half, top
    EXPECT_TRUE(pixelNear(frame, 50, 50, 0, 255, 0, 255));    // opaque half, bottom: inner clip
    EXPECT_TRUE(pixelNear(frame, 10, 50, 0, 0, 0, 255));      // inner stencil alone is not enough
    EXPECT_TRUE(pixelNear(frame, 1, 1, 255, 255, 255, 255));  // design (1, 62)
    glDeleteTextures(1, &halves);
}

TEST_F(GLDrawTest, StencilDrawsNoColour) {
    const PixelImage frame = drawFrame([&](Renderer& r) {
        r.beginStencilClip(0.f, 0.01f);
        addRect(r, Rect(0, 0, 64, 64), Color4B(255, 255, 255, 255));
        r.beginStencilContent();
        r.endClip();
    });
    EXPECT_TRUE(pixelNear(frame, 32, 32, 0, 0, 0, 255, 0));
}

// --- Render targets ----------------------------------------------------------------

TEST_F(GLDrawTest, RenderTargetRoundTrip) {
    TempDir dir;
    RefPtr<RenderTarget> target(RenderTarget::create(32, 32));
    ASSERT_TRUE(target);
    ASSERT_NE(target->getTextureName(), 0u);

    // A new target is transparent.
    PixelImage fresh;
    ASSERT_TRUE(target->readPixels(fresh));
    EXPECT_TRUE(pixelNear(fresh, 5, 5, 0, 0, 0, 0, 0));

    const PixelImage frame = drawFrame([&](Renderer& r) {
        target->begin(-INFINITY);
        addRect(r, Rect(0, 0, 16, 16), Color4B(255, 0, 0, 255));      // bottom left
        addRect(r, Rect(16, 16, 16, 16), Color4B(0, 255, 0, 255));    // top right
        target->end();
        // Shown upright: the texture's rows run bottom to top, so v goes up.
        addQuad(r, INFINITY, target->getTextureName(), BlendFunc::ALPHA_PREMULTIPLIED,
                Quad::make(Rect(16, 16, 32, 32), Color4B::WHITE, 0.f, 1.f, 1.f, 0.f));
    });
    EXPECT_TRUE(matchesReference(frame, "render_target_on_screen"));
    EXPECT_TRUE(pixelNear(frame, 20, 44, 255, 0, 0, 255));  // design (20, 19): bottom left
    EXPECT_TRUE(pixelNear(frame, 44, 20, 0, 255, 0, 255));  // design (44, 43): top right
    EXPECT_TRUE(pixelNear(frame, 44, 44, 0, 0, 0, 255));    // transparent part shows black

    // Read back upright: bottom left red is in the bottom rows.
    PixelImage pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    ASSERT_EQ(pixels.width, 32);
    ASSERT_EQ(pixels.height, 32);
    EXPECT_TRUE(pixelNear(pixels, 4, 28, 255, 0, 0, 255, 0));
    EXPECT_TRUE(pixelNear(pixels, 28, 4, 0, 255, 0, 255, 0));
    EXPECT_TRUE(pixelNear(pixels, 28, 28, 0, 0, 0, 0, 0));

    const std::string path = dir.path + "/sub/folder/texture_00.png";
    ASSERT_TRUE(target->savePNG(path));
    const PixelImage saved = loadPNG(path);
    EXPECT_EQ(saved.width, 32);
    EXPECT_EQ(saved.rgba, pixels.rgba);
}

TEST_F(GLDrawTest, RenderTargetBeginKeepsOrClears) {
    RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    ASSERT_TRUE(target);
    // One frame that fills rect of the target, cleared first or not.
    const auto paint = [&](bool clear, const Rect& rect, const Color4B& colour) {
        drawFrame([&](Renderer& r) {
            if (clear) {
                target->beginWithClear(Color4F(0, 0, 0, 0));
            } else {
                target->begin();
            }
            addRect(r, rect, colour);
            target->end();
        });
    };
    paint(false, Rect(0, 0, 8, 16), Color4B(255, 0, 0, 255));
    paint(false, Rect(8, 0, 8, 16), Color4B(0, 0, 255, 255));  // without clear: the red half stays
    PixelImage kept;
    ASSERT_TRUE(target->readPixels(kept));
    EXPECT_TRUE(pixelNear(kept, 2, 8, 255, 0, 0, 255, 0));
    EXPECT_TRUE(pixelNear(kept, 12, 8, 0, 0, 255, 255, 0));

    paint(true, Rect(8, 0, 8, 16), Color4B(0, 255, 0, 255));
    PixelImage cleared;
    ASSERT_TRUE(target->readPixels(cleared));
    EXPECT_TRUE(pixelNear(cleared, 2, 8, 0, 0, 0, 0, 0));
    EXPECT_TRUE(pixelNear(cleared, 12, 8, 0, 255, 0, 255, 0));
}

TEST_F(GLDrawTest, RenderTargetHasItsOwnClipsAndStencil) {
    RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    ASSERT_TRUE(target);
    const PixelImage frame = drawFrame([&](Renderer& r) {
        // A screen clip does not reach into the target; a stencil clip inside it works.
        r.beginRectClip(0.f, Rect(0, 0, 4, 4));
        target->begin();
        r.beginStencilClip(0.f, 0.01f);
        addRect(r, Rect(0, 0, 16, 8), Color4B::WHITE);
        r.beginStencilContent();
        addRect(r, Rect(0, 0, 16, 16), Color4B(0, 0, 255, 255));
        r.endClip();
        target->end();
        addRect(r, Rect(0, 0, 64, 64), Color4B(255, 0, 0, 255));  // clipped to 4x4 on screen
        r.endClip();
    });
    PixelImage pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    EXPECT_TRUE(pixelNear(pixels, 8, 12, 0, 0, 255, 255, 0));  // bottom half
    EXPECT_TRUE(pixelNear(pixels, 8, 3, 0, 0, 0, 0, 0));       // top half: stencilled out
    EXPECT_TRUE(pixelNear(frame, 2, 61, 255, 0, 0, 255));
    EXPECT_TRUE(pixelNear(frame, 10, 61, 0, 0, 0, 255));
}

TEST_F(GLDrawTest, QueuedSavesRunAfterTheirDrawingInCallOrder) {
    TempDir dir;
    RefPtr<RenderTarget> forward(RenderTarget::create(8, 8));
    RefPtr<RenderTarget> back(RenderTarget::create(8, 8));
    std::vector<std::string> calls;
    drawFrame([&](Renderer& r) {
        forward->begin();
        addRect(r, Rect(0, 0, 8, 8), Color4B(255, 0, 0, 255));
        forward->end();
        forward->queueSave(dir.path + "/forward.png", [&](bool ok, const std::string& p) {
            calls.push_back((ok ? "ok " : "failed ") + p.substr(dir.path.size()));
        });
        back->begin();
        addRect(r, Rect(0, 0, 8, 8), Color4B(0, 255, 0, 255));
        back->end();
        back->queueSave(dir.path + "/back.png", [&](bool ok, const std::string& p) {
            calls.push_back((ok ? "ok " : "failed ") + p.substr(dir.path.size()));
        });
        // Drawn after the save was queued: not in the file.
        forward->begin();
        addRect(r, Rect(0, 0, 8, 8), Color4B(0, 0, 255, 255));
        forward->end();
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"ok /forward.png", "ok /back.png"}));
    EXPECT_TRUE(pixelNear(loadPNG(dir.path + "/forward.png"), 4, 4, 255, 0, 0, 255, 0));
    EXPECT_TRUE(pixelNear(loadPNG(dir.path + "/back.png"), 4, 4, 0, 255, 0, 255, 0));
}

TEST_F(GLDrawTest, ScreenCaptureReadsTheDrawnFrame) {
    TempDir dir;
    std::vector<std::pair<bool, std::string>> results;
    renderer().captureScreen(dir.path + "/sns.png", [&](bool ok, const std::string& p) { results.push_back({ok, p}); });
    drawFrame([&](Renderer& r) {
        EXPECT_TRUE(results.empty());
        addRect(r, Rect(0, 32, 64, 32), Color4B(0, 255, 0, 255));
    });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].first);
    const PixelImage shot = loadPNG(dir.path + "/sns.png");
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 64);
    EXPECT_TRUE(pixelNear(shot, 10, 10, 0, 255, 0, 255, 0));  // top half, upright
    EXPECT_TRUE(pixelNear(shot, 10, 50, 0, 0, 0, 255, 0));

    renderer().setCaptureFailureForced(true);
    renderer().captureScreen(dir.path + "/fail.png", [&](bool ok, const std::string& p) { results.push_back({ok, p}); });
    renderer().beginFrame();
    renderer().endFrame();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].first);
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/fail.png"));
}

// --- Batching ----------------------------------------------------------------------

TEST_F(GLDrawTest, DrawCallsFollowBatchBreaks) {
    GLuint a = makeTexture(1, 1, [](int, int) { return P{255, 0, 0, 255}; });
    GLuint b = makeTexture(1, 1, [](int, int) { return P{0, 255, 0, 255}; });
    constexpr int kN = 10;
    struct Case {
        const char* name;
        std::function<void(Renderer&)> queue;
        unsigned drawCalls;
    };
    const Case cases[] = {
        {"one texture", [&](Renderer& r) {
             for (int i = 0; i < kN; ++i)
                 addQuad(r, 0, a, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(i * 6.f, 0, 5, 5), Color4B::WHITE));
         }, 1},
        {"alternating textures", [&](Renderer& r) {
             for (int i = 0; i < kN; ++i)
                 addQuad(r, 0, i % 2 ? b : a, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(i * 6.f, 0, 5, 5), Color4B::WHITE));
         }, kN},
        {"alternating blend functions", [&](Renderer& r) {
             for (int i = 0; i < kN; ++i)
                 addQuad(r, 0, a, i % 2 ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_PREMULTIPLIED,
                         Quad::make(Rect(i * 6.f, 0, 5, 5), Color4B::WHITE));
         }, kN},
        {"solid quads of many colours and transforms", [&](Renderer& r) {
             for (int i = 0; i < kN; ++i)
                 addQuad(r, 0, 0, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(0, 0, 5, 5), Color4B(i * 20, 0, 0, 255)),
                         Mat4::translation(i * 6.f, 10));
         }, 1},
        {"sorted by z into two runs", [&](Renderer& r) {
             for (int i = 0; i < kN; ++i)
                 addQuad(r, i % 2 ? 1.f : 0.f, i % 2 ? b : a, BlendFunc::ALPHA_PREMULTIPLIED,
                         Quad::make(Rect(i * 6.f, 0, 5, 5), Color4B::WHITE));
         }, 2},
        {"a custom command in between", [&](Renderer& r) {
             addQuad(r, 0, a, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(0, 0, 5, 5), Color4B::WHITE));
             auto c = std::make_unique<CustomCommand>();
             c->init(0);
             r.addCommand(std::move(c));
             addQuad(r, 0, a, BlendFunc::ALPHA_PREMULTIPLIED, Quad::make(Rect(6, 0, 5, 5), Color4B::WHITE));
         }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawFrame(c.queue);
        EXPECT_EQ(renderer().frameStats().drawCalls, c.drawCalls);
    }
    // And the batched frame really drew every quad.
    const PixelImage frame = drawFrame(cases[0].queue);
    for (int i = 0; i < kN; ++i) EXPECT_TRUE(pixelNear(frame, i * 6 + 2, 61, 255, 0, 0, 255)) << i;
    EXPECT_EQ(renderer().frameStats().vertices, 4u * kN);
    glDeleteTextures(1, &a);
    glDeleteTextures(1, &b);
}

TEST_F(GLDrawTest, ABatchLargerThanOneIndexRangeIsSplit) {
    // 20000 quads are 80000 vertices: more than 16-bit indices reach in one draw.
    std::vector<Quad> quads;
    for (int i = 0; i < 10000; ++i) quads.push_back(Quad::make(Rect(i % 64, 0, 1, 1), Color4B(255, 0, 0, 255)));
    const PixelImage frame = drawFrame([&](Renderer& r) {
        for (int k = 0; k < 2; ++k) {
            auto c = std::make_unique<QuadCommand>();
            c->init(0, 0, BlendFunc::ALPHA_PREMULTIPLIED, quads.data(), quads.size(), Mat4::translation(0, k * 2.f));
            r.addCommand(std::move(c));
        }
    });
    EXPECT_EQ(renderer().frameStats().drawCalls, 2u);
    EXPECT_EQ(renderer().frameStats().vertices, 80000u);
    EXPECT_TRUE(pixelNear(frame, 10, 63, 255, 0, 0, 255));
    EXPECT_TRUE(pixelNear(frame, 10, 61, 255, 0, 0, 255));
}

// --- The custom-command state contract ----------------------------------------------

// What a custom command found when it ran.
struct EntryState {
    GLint framebuffer = -1;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint vertexArray = -1;
    GLboolean scissor = GL_FALSE;
    GLint scissorBox[4] = {0, 0, 0, 0};
    GLboolean stencil = GL_FALSE;
    GLint stencilWriteMask = -1;
    GLboolean blend = GL_FALSE;
    GLboolean cull = GL_TRUE;
    GLboolean depth = GL_TRUE;
    GLboolean colorMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    GLint activeTexture = 0;
};

EntryState readEntryState() {
    EntryState s;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &s.vertexArray);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    s.stencil = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
    s.blend = glIsEnabled(GL_BLEND);
    s.cull = glIsEnabled(GL_CULL_FACE);
    s.depth = glIsEnabled(GL_DEPTH_TEST);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    return s;
}

// Draws a full-target quad with a program of its own and leaves behind everything the
// contract allows it to change: blend function, front face and culling, program,
// attribute arrays and pointers on client memory, buffers, texture unit and binding.
void drawLikeAMeshModel() {
    static const char* vs = "attribute vec4 a_position; void main(){ gl_Position = a_position; }";
    static const char* fs = "precision mediump float; uniform vec4 baseColor; void main(){ gl_FragColor = baseColor; }";
    auto compile = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint program = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glBindAttribLocation(program, 3, "a_position");
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "baseColor"), 1.f, 1.f, 1.f, 1.f);

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    static const float positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const uint16_t indices[] = {0, 2, 1, 1, 2, 3};  // clockwise, as the model draws
    for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
    for (GLuint i = 0; i < 4; ++i) glVertexAttribPointer(i, 2, GL_FLOAT, GL_FALSE, 8, positions);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    glBlendFuncSeparate(GL_ZERO, GL_ZERO, GL_ZERO, GL_ZERO);  // a leftover that would blank every later draw

    GLuint stray = 0;
    glGenTextures(1, &stray);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, stray);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stray);
    glActiveTexture(GL_TEXTURE1);
    glUseProgram(0);
    glDeleteProgram(program);  // flagged; the renderer must bind its own again
    glUseProgram(program);
}

TEST_F(GLDrawTest, CustomCommandFindsTheDocumentedStateAndMayLeaveItsOwn) {
    GLuint texture = makeTexture(1, 1, [](int, int) { return P{0, 0, 255, 255}; });
    RefPtr<RenderTarget> target(RenderTarget::create(16, 16));
    ASSERT_TRUE(target);
    std::vector<EntryState> seen;
    std::vector<std::string> order;
    auto addCustom = [&](Renderer& r, float z, bool mess, const char* name) {
        auto c = std::make_unique<CustomCommand>();
        c->init(z, Mat4::translation(1, 2), 7u);
        c->setOnDraw([&, mess, name](const Mat4& transform, uint32_t flags) {
            EXPECT_EQ(transform.m[12], 1.f);
            EXPECT_EQ(flags, 7u);
            EXPECT_TRUE(Renderer::instance().hasGLContext());
            seen.push_back(readEntryState());
            order.push_back(name);
            if (mess) drawLikeAMeshModel();
        });
        r.addCommand(std::move(c));
    };
    const PixelImage frame = drawFrame([&](Renderer& r) {
        addRect(r, Rect(0, 0, 64, 64), Color4B(255, 0, 0, 255), 0.f);
        addCustom(r, 1.f, true, "model");                           // paints the screen white
        addQuad(r, 2.f, texture, BlendFunc::ALPHA_PREMULTIPLIED,    // then this must still draw
                Quad::make(Rect(8, 8, 16, 16), Color4B::WHITE));
        addRect(r, Rect(40, 8, 16, 16), premultiplied(Color4B(0, 255, 0, 128)), 2.f);
        r.beginRectClip(3.f, Rect(32, 32, 16, 8));
        addCustom(r, 0.f, true, "clipped");
        addRect(r, Rect(32, 32, 32, 32), Color4B(255, 255, 0, 255));
        r.endClip();
        target->begin(4.f);
        addCustom(r, 0.f, false, "in target");
        target->end();
        // A black square, the left half of it a stencil clip around a model.
        addRect(r, Rect(56, 24, 8, 8), Color4B(0, 0, 0, 255), 5.f);
        r.beginStencilClip(5.f, 0.01f);
        addRect(r, Rect(56, 24, 4, 8), Color4B::WHITE, 5.f);
        r.beginStencilContent();
        addCustom(r, 5.f, true, "stencilled");
        r.endClip();
    });
    ASSERT_EQ(order, (std::vector<std::string>{"model", "clipped", "in target", "stencilled"}));

    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(seen[i].vertexArray, 0);
        EXPECT_TRUE(seen[i].blend);
        EXPECT_FALSE(seen[i].cull);
        EXPECT_FALSE(seen[i].depth);
        EXPECT_EQ(seen[i].stencil, order[i] == "stencilled");
        EXPECT_EQ(seen[i].activeTexture, GL_TEXTURE0);
        for (GLboolean m : seen[i].colorMask) EXPECT_TRUE(m);
    }
    EXPECT_EQ(seen[0].framebuffer, 0);
    EXPECT_EQ(std::vector<GLint>(seen[0].viewport, seen[0].viewport + 4), (std::vector<GLint>{0, 0, 64, 64}));
    EXPECT_FALSE(seen[0].scissor);
    EXPECT_TRUE(seen[1].scissor);
    EXPECT_EQ(std::vector<GLint>(seen[1].scissorBox, seen[1].scissorBox + 4), (std::vector<GLint>{32, 32, 16, 8}));
    EXPECT_EQ(seen[2].framebuffer, static_cast<GLint>(target->getFramebuffer()));
    EXPECT_EQ(std::vector<GLint>(seen[2].viewport, seen[2].viewport + 4), (std::vector<GLint>{0, 0, 16, 16}));
    EXPECT_FALSE(seen[2].scissor);
    EXPECT_EQ(seen[3].framebuffer, 0);
    EXPECT_FALSE(seen[3].scissor);
    EXPECT_EQ(seen[3].stencilWriteMask & 0xff, 0);  // the clip's stencil is read, never written

    // The quads after the model drew right: texture, blend and culling re-applied.
    EXPECT_TRUE(pixelNear(frame, 16, 63 - 16, 0, 0, 255, 255));    // textured quad over white
    EXPECT_TRUE(pixelNear(frame, 48, 63 - 16, 127, 255, 127, 255)); // half green over white
    EXPECT_TRUE(pixelNear(frame, 4, 4, 255, 255, 255, 255));        // the model's white
    // Inside the clip: the clipped model painted only the scissor box, then yellow over it.
    EXPECT_TRUE(pixelNear(frame, 40, 63 - 36, 255, 255, 0, 255));
    EXPECT_TRUE(pixelNear(frame, 40, 63 - 44, 255, 255, 255, 255));
    // Inside the stencil clip: the model painted only the stencil's half of the square.
    EXPECT_TRUE(pixelNear(frame, 57, 63 - 28, 255, 255, 255, 255));
    EXPECT_TRUE(pixelNear(frame, 62, 63 - 28, 0, 0, 0, 255));
    glDeleteTextures(1, &texture);
}

} // namespace
} // namespace vantor::test
