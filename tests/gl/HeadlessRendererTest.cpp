// The renderer without a GL context: draw order, commands' non-GL work, saves and
// captures that still write correctly sized transparent PNGs, and the geometry helpers.
#include <filesystem>
#include <fstream>
#include <memory>

#include "GLTestSupport.h"
#include "base/Log.h"
#include "renderer/CustomCommand.h"
#include "renderer/NineSlice.h"
#include "renderer/RenderTarget.h"

namespace vantor::test {
namespace {

// Without GL the renderer can only be observed by its side effects, so named custom commands
// append to a log, saves leave PNGs in a temporary directory and callbacks record their result.
// Commands enter the queue directly or through an open clip or render target, and endFrame runs
// them in sorted order. The fixture tests share the Renderer singleton, so it is reset before and
// after each one. The tests from NineSliceTest down need no fixture: they compare positions,
// texture coordinates, colours and indices with values worked out by hand.
class HeadlessRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Renderer::instance().reset();
        // A fatal failure in SetUp keeps the test body from running, so a context left over from
        // elsewhere cannot send these tests down the GL paths.
        ASSERT_FALSE(Renderer::instance().hasGLContext());
    }
    void TearDown() override {
        AutoreleasePool::instance().drain();
        Renderer::instance().reset();
    }
    // The reference stays good through reset(), which works on the singleton in place.
    Renderer& r = Renderer::instance();
};

// A custom command that records its name when it runs.
void addNamed(Renderer& r, std::vector<std::string>& log, float z, const std::string& name) {
    auto c = std::make_unique<CustomCommand>();
    c->init(z);
    // The name is copied because the caller's temporary is gone when the command runs in endFrame.
    // The log is captured by reference, so it must outlive that frame.
    c->setOnDraw([&log, name](const Mat4&, uint32_t) { log.push_back(name); });
    r.addCommand(std::move(c));
}

// Equal z keeps arrival order, so the sort must be stable. NaN compares false with everything and
// would break the ordering, hence it is treated as 0 and lands between the two z0 commands.
// Infinities are valid keys: even 2147483647 sorts before +inf.
TEST_F(HeadlessRendererTest, DrawOrderIsGlobalZThenArrival) {
    std::vector<std::string> ran;
    r.beginFrame();
    addNamed(r, ran, 1.f, "z1 first");
    addNamed(r, ran, 0.f, "z0 first");
    addNamed(r, ran, 1.f, "z1 second");
    addNamed(r, ran, -INFINITY, "-inf");
    addNamed(r, ran, NAN, "nan counts as 0");
    addNamed(r, ran, INFINITY, "+inf");
    addNamed(r, ran, 2147483647.f, "side bar");
    addNamed(r, ran, 0.f, "z0 second");
    EXPECT_EQ(r.queuedCount(), 8u);
    r.endFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"-inf", "z0 first", "nan counts as 0", "z0 second", "z1 first",
                                             "z1 second", "side bar", "+inf"}));
    EXPECT_EQ(r.queuedCount(), 0u);
    // Commands are counted when they run, even though none of them causes a draw call here.
    EXPECT_EQ(r.frameStats().commands, 8u);
    EXPECT_EQ(r.frameStats().drawCalls, 0u);
}

// A group is sorted into the outer queue by its own z, and the z of its contents counts only
// inside it. So z 9 in the rect clip at z 1 still runs before the outer command at z 5, and -9
// goes before 9 within the clip.
TEST_F(HeadlessRendererTest, GroupsRunTheirContentInOrderWithoutGL) {
    std::vector<std::string> ran;
    RefPtr<RenderTarget> target(RenderTarget::create(4, 4));
    r.beginFrame();
    addNamed(r, ran, 5.f, "top z5");
    r.beginRectClip(1.f, Rect(0, 0, 10, 10));
    addNamed(r, ran, 9.f, "rect clip z9");
    addNamed(r, ran, -9.f, "rect clip z-9");
    r.endClip();
    r.beginStencilClip(2.f, 0.01f);
    addNamed(r, ran, 0.f, "stencil");
    // This splits the group in two: what was queued before it runs first as the stencil, what
    // follows runs as the clipped content.
    r.beginStencilContent();
    addNamed(r, ran, 0.f, "stencil content");
    r.endClip();
    target->begin(3.f);
    addNamed(r, ran, 0.f, "in target");
    target->end();
    // The four entries are the named command, the rect clip, the stencil clip and the target.
    EXPECT_EQ(r.queuedCount(), 4u);  // groups count once
    r.endFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"rect clip z-9", "rect clip z9", "stencil", "stencil content",
                                             "in target", "top z5"}));
}

TEST_F(HeadlessRendererTest, CommandsQueuedOutsideAFrameDrawInTheNext) {
    std::vector<std::string> ran;
    // This is queued before beginFrame, so beginFrame must not empty the queue. Both commands have
    // z 0, and arrival decides their order.
    addNamed(r, ran, 0.f, "from an update");
    r.beginFrame();
    addNamed(r, ran, 0.f, "from the visit");
    r.endFrame();
    EXPECT_EQ(ran, (std::vector<std::string>{"from an update", "from the visit"}));
    r.beginFrame();
    r.endFrame();
    EXPECT_EQ(ran.size(), 2u);  // nothing runs twice
}

TEST_F(HeadlessRendererTest, UnbalancedClipsAreReportedAndClosed) {
    LogCapture capture;
    // With nothing open, both calls must only log and leave the queue usable for the frame that
    // follows.
    r.endClip();
    r.beginStencilContent();
    EXPECT_TRUE(capture.contains("endClip without an open clip"));
    EXPECT_TRUE(capture.contains("beginStencilContent without an open stencil clip"));
    std::vector<std::string> ran;
    r.beginFrame();
    r.beginRectClip(0.f, Rect(0, 0, 1, 1));
    addNamed(r, ran, 0.f, "inside an unclosed clip");
    // endFrame closes the open clip itself and still runs what it holds, so a missing endClip
    // loses no commands.
    r.endFrame();
    EXPECT_TRUE(capture.contains("left open"));
    EXPECT_EQ(ran, std::vector<std::string>{"inside an unclosed clip"});
    // The next frame starts at top level again.
    r.beginFrame();
    addNamed(r, ran, 0.f, "next frame");
    EXPECT_EQ(r.queuedCount(), 1u);
    r.endFrame();
}

TEST_F(HeadlessRendererTest, SavesWriteTransparentPNGsOfTheRightSize) {
    TempDir dir;
    RefPtr<RenderTarget> target(RenderTarget::create(30, 20));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->getTextureName(), 0u);
    // A target with no area is refused with null.
    EXPECT_EQ(RenderTarget::create(0, 5), nullptr);

    // None of these directories exist in the new temporary directory, so savePNG has to create the
    // whole chain.
    const std::string direct = dir.path + "/Resources/Mesh2D/0/7/forward1.512/texture_00.png";
    ASSERT_TRUE(target->savePNG(direct));
    PixelImage image = loadPNG(direct);
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 20);
    // 30 * 20 pixels of 4 bytes make 2400 bytes, all zero.
    EXPECT_EQ(image.rgba, std::vector<uint8_t>(30 * 20 * 4, 0));

    // Queued saves run in the frame, in call order, and keep the target alive.
    std::vector<std::string> calls;
    // The raw pointer is for the calls below, since the test gives up its own reference before the
    // frame ends and the queued saves must still work.
    RenderTarget* raw = target.get();
    r.beginFrame();
    raw->begin();
    raw->end();
    raw->queueSave(dir.path + "/a.png", [&](bool ok, const std::string&) { calls.push_back(ok ? "a ok" : "a failed"); });
    raw->queueSave(dir.path + "/b.png", [&](bool ok, const std::string&) { calls.push_back(ok ? "b ok" : "b failed"); });
    target.reset();
    r.endFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"a ok", "b ok"}));
    EXPECT_EQ(loadPNG(dir.path + "/b.png").width, 30);

    // The screen capture has the framebuffer's size.
    r.setFramebufferSize(72, 128);
    std::vector<bool> shots;
    // The capture is requested outside a frame and is carried out by the next one, even though
    // nothing is drawn in it.
    r.captureScreen(dir.path + "/sns.png", [&](bool ok, const std::string&) { shots.push_back(ok); });
    r.beginFrame();
    r.endFrame();
    EXPECT_EQ(shots, std::vector<bool>{true});
    image = loadPNG(dir.path + "/sns.png");
    EXPECT_EQ(image.width, 72);
    EXPECT_EQ(image.height, 128);
    EXPECT_EQ(image.at(3, 3).a, 0);
}

TEST_F(HeadlessRendererTest, ForcedCaptureFailureWritesNothing) {
    TempDir dir;
    RefPtr<RenderTarget> target(RenderTarget::create(8, 8));
    // The flag must reach every way of reading pixels: directly, through a target's save, through
    // a screen save and through a queued save.
    r.setCaptureFailureForced(true);
    PixelImage image;
    EXPECT_FALSE(target->readPixels(image));
    EXPECT_FALSE(target->savePNG(dir.path + "/t.png"));
    EXPECT_FALSE(r.saveScreenPNG(dir.path + "/s.png"));
    std::vector<bool> results;
    // A queued save that fails still calls back, with false, so a caller waiting for the result is
    // not left hanging.
    target->queueSave(dir.path + "/q.png", [&](bool ok, const std::string&) { results.push_back(ok); });
    r.beginFrame();
    r.endFrame();
    EXPECT_EQ(results, std::vector<bool>{false});
    // Failure must be known before a file is opened; an empty or partial PNG would show up here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    r.setCaptureFailureForced(false);
    // The same target and path work once the flag is cleared, so the failures above came from the
    // flag alone.
    EXPECT_TRUE(target->savePNG(dir.path + "/t.png"));
}

TEST_F(HeadlessRendererTest, UnwritablePathFailsTheSave) {
    TempDir dir;
    // A regular file stands where a directory would be needed, so creating the path fails even for
    // a user whom permissions would not stop. The inner block closes the stream, so the file is on
    // disk before the save.
    const std::string file = dir.path + "/plain";
    { std::ofstream(file) << "x"; }
    RefPtr<RenderTarget> target(RenderTarget::create(2, 2));
    EXPECT_FALSE(target->savePNG(file + "/under/a/file.png"));
}

TEST_F(HeadlessRendererTest, ProjectionSpansTheDesignSizeWithYUp) {
    r.setDesignSize(Size(720, 1280));
    const Mat4 p = r.getProjection();
    const Vec2 bottomLeft = p.transformPoint(Vec2(0, 0));
    const Vec2 topRight = p.transformPoint(Vec2(720, 1280));
    EXPECT_FLOAT_EQ(bottomLeft.x, -1.f);
    EXPECT_FLOAT_EQ(bottomLeft.y, -1.f);
    EXPECT_FLOAT_EQ(topRight.x, 1.f);
    EXPECT_FLOAT_EQ(topRight.y, 1.f);
    // A zero size would make the projection divide by zero, so the previous size stays in force.
    r.setDesignSize(Size(0, 0));  // ignored
    EXPECT_EQ(r.getDesignSize(), Size(720, 1280));
}

// --- Geometry helpers --------------------------------------------------------------

TEST(NineSliceTest, EditBoxBackgroundSlices) {
    // The edit box background: rect (0,0,422,64), centre (22,15,378,34), drawn wider.
    const auto q = makeNineSliceQuads(Size(422, 64), Rect(0, 0, 422, 64), Rect(22, 15, 378, 34), Size(500, 80),
                                      Color4B::WHITE);
    // Quads run row by row from the bottom left, so 0, 4 and 8 are the first corner, the centre
    // and the last corner. Positions have y up while v runs down: 15 above the bottom of a 64-high
    // texture is v = 49/64. The right border is 422 - 22 - 378 = 22 wide, so the centre ends at
    // 500 - 22 = 478. Each row refers to a vertex in q, which must outlive the table.
    struct Corner { const char* what; const Vertex& vertex; float x, y, u, v; };
    const Corner expected[] = {
        // The bottom-left corner keeps its 22x15 size and maps to the texture's bottom left.
        {"corner bottom left", q[0].bottomLeft, 0, 0, 0.f, 1.f},
        {"corner top right", q[0].topRight, 22, 15, 22.f / 422, 49.f / 64},
        // The centre stretches from (22, 15) to (478, 65).
        {"centre bottom left", q[4].bottomLeft, 22, 15, 22.f / 422, 49.f / 64},
        {"centre top right", q[4].topRight, 478, 65, 400.f / 422, 15.f / 64},
        // The top-right corner ends at the drawn size and the texture's top right.
        {"last top right", q[8].topRight, 500, 80, 1.f, 0.f},
        {"last bottom left", q[8].bottomLeft, 478, 65, 400.f / 422, 15.f / 64},
    };
    for (const Corner& c : expected) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.vertex.x, c.x);
        EXPECT_FLOAT_EQ(c.vertex.y, c.y);
        EXPECT_FLOAT_EQ(c.vertex.u, c.u);
        EXPECT_FLOAT_EQ(c.vertex.v, c.v);
    }
}

// Each axis is handled on its own. Across, borders of 10 + 10 must fit in 10, so they are scaled
// by 10/20 and the middle column has no width. Upwards, 40 leaves 20 for the centre, so nothing
// shrinks.
TEST(NineSliceTest, SmallerThanTheBordersShrinksThemInProportion) {
    const auto q = makeNineSliceQuads(Size(30, 30), Rect(0, 0, 30, 30), Rect(10, 10, 10, 10), Size(10, 40),
                                      Color4B::WHITE);
    EXPECT_FLOAT_EQ(q[0].topRight.x, 5.f);  // 10 + 10 of borders in 10: 5 each
    EXPECT_FLOAT_EQ(q[1].topRight.x, 5.f);  // no centre left
    EXPECT_FLOAT_EQ(q[2].topRight.x, 10.f);
    EXPECT_FLOAT_EQ(q[0].topRight.y, 10.f);  // the height is enough: borders kept
    EXPECT_FLOAT_EQ(q[8].topRight.y, 40.f);
}

// A default Rect has no area and stands for a centre one third of the size on each axis: 60/3 = 20
// and 30/3 = 10. The drawn size equals the source size, so the positions show the slices
// unstretched.
TEST(NineSliceTest, EmptyCentreMeansTheMiddleThird) {
    const auto q = makeNineSliceQuads(Size(60, 30), Rect(0, 0, 60, 30), Rect(), Size(60, 30), Color4B::WHITE);
    EXPECT_FLOAT_EQ(q[4].bottomLeft.x, 20.f);
    EXPECT_FLOAT_EQ(q[4].bottomLeft.y, 10.f);
    EXPECT_FLOAT_EQ(q[4].topRight.x, 40.f);
    EXPECT_FLOAT_EQ(q[4].topRight.y, 20.f);
}

TEST(SegmentQuadTest, ThinQuadAroundTheSegment) {
    // The draw node's line: (0,1)-(720,1), radius 1.
    const Quad q = makeSegmentQuad(Vec2(0, 1), Vec2(720, 1), 1.f, Color4B(202, 211, 217, 128));
    // The radius widens the quad only across the segment, from 1 - 1 = 0 to 1 + 1 = 2. The ends
    // stay at x = 0 and 720, and the colour is kept as given, not premultiplied.
    EXPECT_FLOAT_EQ(q.bottomLeft.x, 0.f);
    EXPECT_FLOAT_EQ(q.bottomLeft.y, 0.f);
    EXPECT_FLOAT_EQ(q.topRight.x, 720.f);
    EXPECT_FLOAT_EQ(q.topRight.y, 2.f);
    EXPECT_EQ(q.topLeft.color, Color4B(202, 211, 217, 128));
}

TEST(QuadTest, PremultipliedColourAndIndices) {
    // Each channel is multiplied by alpha/255: 128 * 128 / 255 is about 64.25 and gives 64. Alpha
    // 0 therefore clears the colour, and alpha 255 leaves it alone.
    EXPECT_EQ(premultiplied(Color4B(255, 128, 0, 128)), Color4B(128, 64, 0, 128));
    EXPECT_EQ(premultiplied(Color4B(255, 255, 255, 0)), Color4B(0, 0, 0, 0));
    EXPECT_EQ(premultiplied(Color4B(10, 20, 30, 255)), Color4B(10, 20, 30, 255));

    const Quad quads[2] = {Quad::make(Rect(0, 0, 1, 1), Color4B::WHITE), Quad::make(Rect(1, 0, 1, 1), Color4B::WHITE)};
    QuadCommand c;
    c.init(0, 0, BlendFunc::ALPHA_PREMULTIPLIED, quads, 2, Mat4());
    EXPECT_EQ(c.getQuadCount(), 2u);
    // Each quad becomes two triangles sharing the edge between vertices 1 and 2, and the second
    // quad repeats the pattern with 4 added.
    EXPECT_EQ(c.getIndices(), (std::vector<uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));

    // Triangles pointing past the vertices are dropped, not drawn from stray memory.
    const Vertex v[3];
    // With three vertices the valid indices are 0 to 2. The first triangle is kept, the second is
    // dropped for its index 3, and the last two indices do not make a triangle.
    const uint16_t idx[] = {0, 1, 2, 0, 1, 3, 2, 1};
    TrianglesCommand t;
    t.init(0, 0, BlendFunc::ALPHA_PREMULTIPLIED, v, 3, idx, 8, Mat4());
    EXPECT_EQ(t.getIndices(), (std::vector<uint16_t>{0, 1, 2}));
}

} // namespace
} // namespace vantor::test
