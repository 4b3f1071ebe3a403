// The game's platform manager: whole-file reads through the engine's file utility, models
// from their bytes, textures through the engine's texture cache with the model texture
// parameters (recorded without GL, applied on a real offscreen context), and the log.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AMesh2DModel.h"
#include "Mesh2D.h"
#include "Mesh2DModelOpenGL.h"
#include "ModelWriter.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "framework/Mesh2DFramework.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "image/Image.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "mesh2d_platform/LAppTextureDesc.h"
#include "mesh2d_platform/PlatformManager.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "util/UtDebug.h"

namespace fs = std::filesystem;
using mesh2d::framework::Mesh2DFramework;

namespace {

// Gives each test its own temporary folder as the writable path, an emptied texture cache and a
// started runtime. The manager is a plain member, so it is built before SetUp and destroyed after
// TearDown has disposed of the runtime.
class PlatformManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so this must be a writable array, not a
        // pointer to a literal. The result is only known after the call, which is why root is
        // copied from it afterwards.
        char pattern[] = "/tmp/qm-mesh2d-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        vantor::FileUtils::instance().reset();
        vantor::FileUtils::instance().setWritablePath(root);
        vantor::TextureCache::instance().reset();
        mesh2d::Mesh2D::init(nullptr);
    }
    void TearDown() override {
        vantor::TextureCache::instance().reset();
        mesh2d::Mesh2D::dispose();
        vantor::FileUtils::instance().reset();
        // With an error code remove_all reports a failure here instead of throwing, so a folder
        // that cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The name may contain folders, which are made first. The stream is a temporary, closed at the
    // end of its statement, so the bytes are on disk before the path is returned; binary mode
    // keeps them unchanged.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = root + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string writePng(const std::string& name) {
        const std::string path = root + "/" + name;
        fs::create_directories(fs::path(path).parent_path());
        std::vector<unsigned char> rgba(4 * 4 * 4, 200);
        vantor::Image image;
        // EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
        // function that returns a string.
        EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), 4, 4, false));
        EXPECT_TRUE(image.saveToFile(path, false));
        return path;
    }
    // The canvas of 640 x 480 is what the load test reads back from the model. The string is built
    // from iterators, so zero bytes inside the model data do not cut it short.
    static std::string modelBytes() {
        mesh2d::fixture::ModelDesc desc;
        desc.params = {{"PARAM_ANGLE_X", -30, 30, 0}};
        desc.parts = {{"PARTS_BODY", true, false, {}, {}}};
        desc.canvasWidth = 640;
        desc.canvasHeight = 480;
        const std::vector<uint8_t> b = mesh2d::fixture::writeModelFile(desc);
        return std::string(b.begin(), b.end());
    }

    std::string root;
    PlatformManager manager;
};

// Counts its own file calls, to see that the model load goes through them.
class CountingManager : public PlatformManager {
public:
    unsigned char* loadBytes(const char* path, uint32_t* size) override {
        ++loads;
        unsigned char* data = PlatformManager::loadBytes(path, size);
        // Only a buffer really handed out counts as outstanding; a failed load raises loads alone.
        if (data) ++outstanding;
        return data;
    }
    void releaseBytes(void* data) override {
        ++releases;
        // A release of null would raise releases but leave outstanding as it was, so the two
        // counters tell a needless call from a missing one.
        if (data) --outstanding;
        PlatformManager::releaseBytes(data);
    }
    int loads = 0, releases = 0, outstanding = 0;
};

}  // namespace

TEST(Mesh2DFrameworkSlot, EmptyBeforeStartUpAndNotOwned) {
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), nullptr);
    PlatformManager a, b;
    EXPECT_EQ(Mesh2DFramework::setPlatformManager(&a), &a);
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), &a);
    EXPECT_EQ(Mesh2DFramework::setPlatformManager(&b), &b);  // a is neither deleted nor told
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), &b);
    // The slot holds a bare pointer and both managers are locals, so it is emptied before they go
    // out of scope.
    Mesh2DFramework::setPlatformManager(nullptr);
}

TEST_F(PlatformManagerTest, LoadsWholeFiles) {
    write("Resources/Mesh2D/common/pose.json", "{\"fade_in\": 10}");
    write("empty.bin", "");
    vantor::FileUtils::instance().prependSearchPath(root + "/Resources/");
    struct Case {
        const char* path;
        bool found;
        std::string bytes;
    };
    const Case cases[] = {
        {"Mesh2D/common/pose.json", true, "{\"fade_in\": 10}"},  // through the search paths
        {"empty.bin", true, ""},                                  // under the writable path
        {"Mesh2D/common/none.json", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A start value that fits no case: for the missing file the size must be set to 0, not
        // left at 77.
        uint32_t size = 77;
        unsigned char* data = manager.loadBytes(c.path, &size);
        // An empty file and a missing one both give size 0; only the pointer tells them apart,
        // non-null for the empty file.
        EXPECT_EQ(data != nullptr, c.found);
        EXPECT_EQ(size, c.bytes.size());
        if (data) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.bytes);
        }
        manager.releaseBytes(data);
    }
    manager.releaseBytes(nullptr);
}

TEST_F(PlatformManagerTest, LoadsModelsThroughItsOwnFileCalls) {
    write("m/forward1.moc", modelBytes());
    write("m/broken.moc", "moc\x0b");
    CountingManager counting;
    // The result is dropped on purpose: an error left by earlier work must not be counted against
    // the load below.
    mesh2d::Mesh2D::getError();
    std::unique_ptr<mesh2d::AMesh2DModel> model(counting.loadMesh2DModel("m/forward1.moc"));
    ASSERT_NE(model, nullptr);
    EXPECT_NE(dynamic_cast<mesh2d::Mesh2DModelOpenGL*>(model.get()), nullptr);
    EXPECT_EQ(model->getCanvasWidth(), 640);
    EXPECT_EQ(model->getCanvasHeight(), 480);
    EXPECT_EQ(mesh2d::Mesh2D::getError(), 0u);
    EXPECT_EQ(counting.loads, 1);
    // The buffer has already gone back while the model is still in use, so the model must not
    // depend on the file's bytes after loading.
    EXPECT_EQ(counting.releases, 1);
    EXPECT_EQ(counting.outstanding, 0);

    // A missing file: no model, and nothing handed back twice.
    EXPECT_EQ(counting.loadMesh2DModel("m/none.moc"), nullptr);
    EXPECT_EQ(counting.loads, 2);
    EXPECT_EQ(counting.releases, 1);
    // Bytes the runtime refuses: no model, the error is left for the caller, the bytes go back.
    {
        vantor::LogCapture quiet;
        // The sink is global, so the silent one is put in just for this load and taken out right
        // after it.
        mesh2d::UtDebug::setLogSink([](mesh2d::LogLevel, const char*) {});
        EXPECT_EQ(counting.loadMesh2DModel("m/broken.moc"), nullptr);
        mesh2d::UtDebug::setLogSink(nullptr);
    }
    EXPECT_EQ(mesh2d::Mesh2D::getError(), 2000u);
    EXPECT_EQ(counting.outstanding, 0);
}

TEST_F(PlatformManagerTest, LoadsTexturesWithTheModelTextureParameters) {
    const std::string png = writePng("m/forward1.512/texture_00.png");
    write("m/forward1.moc", modelBytes());
    std::unique_ptr<mesh2d::AMesh2DModel> model(manager.loadMesh2DModel("m/forward1.moc"));
    ASSERT_NE(model, nullptr);
    auto* gl = static_cast<mesh2d::Mesh2DModelOpenGL*>(model.get());

    std::unique_ptr<mesh2d::framework::M2DTextureDesc> first(manager.loadTexture(model.get(), 0, png.c_str()));
    ASSERT_NE(first, nullptr);
    auto* desc = static_cast<LAppTextureDesc*>(first.get());
    EXPECT_EQ(desc->getPath(), png);
    vantor::Texture2D* texture = desc->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey(png), texture);
    EXPECT_TRUE(texture->hasMipmaps());
    // In order: minifying filter GL_LINEAR_MIPMAP_LINEAR, magnifying filter GL_LINEAR, then
    // GL_CLAMP_TO_EDGE for both wrap directions. The minifying filter needs the mipmaps checked
    // above.
    const vantor::Texture2D::TexParams expected{0x2703, 0x2601, 0x812F, 0x812F};
    EXPECT_EQ(texture->getTexParameters(), expected);
    EXPECT_EQ(gl->getDrawParamGL()->getTextureCount(), 1);

    // The same path again: a second descriptor over the one cached texture.
    std::unique_ptr<mesh2d::framework::M2DTextureDesc> second(manager.loadTexture(model.get(), 1, png.c_str()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<LAppTextureDesc*>(second.get())->getTexture(), texture);
    EXPECT_EQ(gl->getDrawParamGL()->getTextureCount(), 2);
    EXPECT_EQ(vantor::TextureCache::instance().size(), 1u);
    first.reset();  // the other descriptor still holds it: it stays cached and alive
    EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey(png), texture);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    second.reset();  // the last one gives it back to the cache, which drops it
    EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey(png), nullptr);
    EXPECT_EQ(vantor::TextureCache::instance().size(), 0u);

    // An image that does not load binds nothing.
    EXPECT_EQ(manager.loadTexture(model.get(), 5, (root + "/m/none.png").c_str()), nullptr);
    // Numbers 0 and 1 made the count 1 and then 2. It stays 2 here, so the failed load did not
    // make room for number 5, and asking for that number gives 0.
    EXPECT_EQ(gl->getDrawParamGL()->getTextureCount(), 2);
    EXPECT_EQ(gl->getDrawParamGL()->getTexture(5), 0u);
}

TEST_F(PlatformManagerTest, TexturesOnARealContextSampleTrilinearAndClamp) {
    vantor::Renderer::instance().reset();
    vantor::RefPtr<vantor::GLView> view(vantor::GLView::createOffscreen("mesh2d textures", vantor::Size(16, 16)));
    // Draining the pool now leaves the RefPtr to decide how long the view lives, so that the reset
    // at the end can really end it.
    vantor::AutoreleasePool::instance().drain();
    if (!view) GTEST_SKIP() << "no EGL context";
    const std::string png = writePng("tex.png");
    write("m.moc", modelBytes());
    {
        // The inner block makes the descriptor and the model go before the view does, while their
        // GL context still exists.
        std::unique_ptr<mesh2d::AMesh2DModel> model(manager.loadMesh2DModel("m.moc"));
        ASSERT_NE(model, nullptr);
        std::unique_ptr<mesh2d::framework::M2DTextureDesc> desc(manager.loadTexture(model.get(), 0, png.c_str()));
        ASSERT_NE(desc, nullptr);
        const GLuint name = static_cast<LAppTextureDesc*>(desc.get())->getTexture()->getName();
        ASSERT_NE(name, 0u);
        EXPECT_EQ(static_cast<mesh2d::Mesh2DModelOpenGL*>(model.get())->getDrawParamGL()->getTexture(0), name);
        glBindTexture(GL_TEXTURE_2D, name);
        struct Param {
            GLenum pname;
            GLint value;
        };
        const Param params[] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
                                {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
        for (const Param& p : params) {
            // None of the expected values is 0, so a query that writes nothing shows up as a
            // mismatch.
            GLint v = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, p.pname, &v);
            EXPECT_EQ(v, p.value) << std::hex << p.pname;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // The cache is emptied before the view goes, since its textures belong to that context;
        // TearDown would come too late for this.
        vantor::TextureCache::instance().reset();
    }
    view.reset();
    vantor::AutoreleasePool::instance().drain();
    vantor::Renderer::instance().reset();
}

TEST_F(PlatformManagerTest, LogWritesTheTextAsItStands) {
    vantor::LogCapture capture;
    PlatformManager::routeRuntimeLog();
    // The percent signs are the point: used as a format string, this text would make %s and %d
    // read arguments that were never passed.
    manager.log("tapEvent 100% %s %d");
    // Taken out before the checks, because a failing ASSERT leaves the test at once and the global
    // sink would stay in place for later tests.
    mesh2d::UtDebug::setLogSink(nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].tag, "mesh2d");
    EXPECT_EQ(capture.lines()[0].text, "tapEvent 100% %s %d");
}
