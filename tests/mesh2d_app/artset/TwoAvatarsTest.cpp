// Two avatars of the generated art set with different looks (a man in the beanie, whose
// mask hides the hair under it; a woman in the hat, whose hair follows the hat rule),
// composed as the game composes them and shown in the four facings on Mesa's GLES2,
// compared with references/two_avatars.png (QM_UPDATE_REFERENCES=1 rewrites it; a
// mismatch leaves the frame under the build folder, tests/mesh2d_app/failures/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AvatarFixture.h"
#include "GLTestSupport.h"
#include "base/Director.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "graphics/DrawProfileVantor.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "util/UtSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrameW = 540, kFrameH = 960;
// Four columns 180 design units wide; a canvas is as wide as a column and the figure
// takes its middle.
constexpr float kScale = 0.5f;

int64_t fakeNow = 5000;
int64_t fakeClock() { return fakeNow; }

::testing::AssertionResult matchesAvatarReference(const vantor::PixelImage& image, const std::string& name,
                                                  int tolerance, double allowedFraction) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/tests/mesh2d_app/references/" + name + ".png";
    const char* update = std::getenv("QM_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        if (!vantor::writePNG(image, path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    const vantor::PixelImage expected = vantor::test::loadPNG(path);
    if (expected.rgba.empty()) return ::testing::AssertionFailure() << "no reference image " << path;
    if (expected.width != image.width || expected.height != image.height)
        return ::testing::AssertionFailure() << "size differs from " << path;
    int bad = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto a = image.at(x, y), e = expected.at(x, y);
            if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance ||
                std::abs(a.b - e.b) > tolerance || std::abs(a.a - e.a) > tolerance)
                ++bad;
        }
    const char* binary = std::getenv("QM_BINARY_DIR");
    const std::string out = std::string(binary ? binary : ".") + "/tests/mesh2d_app/failures/" + name + ".png";
    if (bad > allowedFraction * image.width * image.height) {
        vantor::writePNG(image, out);
        return ::testing::AssertionFailure() << bad << " pixels differ from " << path << "; frame written to " << out;
    }
    return ::testing::AssertionSuccess();
}

class TwoAvatarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tree = std::getenv("QM_ARTSET_DIR");
        ASSERT_NE(tree, nullptr) << "QM_ARTSET_DIR is not set";
        ASSERT_TRUE(fs::is_directory(std::string(tree) + "/Mesh2D/common")) << tree;
        vantor::Renderer::instance().reset();
        view = vantor::RefPtr<vantor::GLView>(
            vantor::GLView::createOffscreen("two avatars", vantor::Size(kFrameW, kFrameH)));
        vantor::AutoreleasePool::instance().drain();
        ASSERT_TRUE(view) << "no EGL context";
        mesh2d::DrawParam_OpenGLES2::contextLost_notForClientCall();
        mesh2d::DrawProfileVantor::reset_notForClientCall();
        env = std::make_unique<avatar_fixture::AvatarEnvironment>();
        vantor::Director::getInstance()->setFrameSize(kFrameW, kFrameH);
        vantor::Renderer::instance().setDesignSize(vantor::Size(720, 1280));
        // The downloads as the game keeps them: the model set and the part pictures.
        const fs::path resources = env->writable() + "Resources/";
        fs::create_directories(resources / "Mesh2D" / "common");
        fs::create_directories(resources / "download");
        fs::copy(std::string(tree) + "/Mesh2D/common", resources / "Mesh2D" / "common", fs::copy_options::recursive);
        fs::copy(std::string(tree) + "/download/Avatar", resources / "download" / "Avatar", fs::copy_options::recursive);
        mesh2d::UtSystem::setClock(fakeClock);
    }
    void TearDown() override {
        mesh2d::UtSystem::setClock(nullptr);
        env.reset();
        mesh2d::DrawParam_OpenGLES2::disposeShader();
        mesh2d::DrawParam_OpenGLES2::contextLost_notForClientCall();
        view.reset();
        vantor::AutoreleasePool::instance().drain();
        vantor::Renderer::instance().reset();
    }

    void compose(int id, int sex, std::vector<int> numbers) {
        AvatarPartList parts;
        for (int n : numbers) parts.insert(n);
        bool ready = false;
        if (Mesh2DAppModel::prepare(id, sex, parts, [&](vantor::RenderTexture*, const std::string&) { ready = true; }))
            return;
        for (int i = 0; i < 5 && !ready; ++i) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
        ASSERT_TRUE(ready);
    }

    /// A figure of the user standing in column (0..3) and row (0 top, 1 bottom).
    void show(vantor::Node* parent, int id, const char* facing, int column, int row) {
        Mesh2DAppModel* m = Mesh2DAppModel::create();
        parent->addChild(m);
        m->setup(id, "", "forward1", kScale, "");
        m->setModelName(facing);
        m->setupModel();
        m->setMotion("pause");
        // The canvas centred on its column, its top edge at 0.75 or -0.1 (clip space).
        const float left = -0.75f + 0.5f * static_cast<float>(column) - kScale;
        const float top = row == 0 ? 0.75f : -0.1f;
        m->setNowPoint(vantor::Vec2(left / kScale, (top + kScale * 0.22695312f) / kScale));
        m->setMatrix(kScale);
        ASSERT_TRUE(m->hasModel()) << facing;
    }

    vantor::RefPtr<vantor::GLView> view;
    std::unique_ptr<avatar_fixture::AvatarEnvironment> env;
};

TEST_F(TwoAvatarsTest, FourFacingsOfTwoLooks) {
    compose(101, 1, {33, 2, 1, 2, 2, 2});  // man: spiky hair, beanie (masked), hoodie, shorts
    compose(102, 2, {5, 2, 3, 5, 5, 5});   // woman: long hair under the hat (hair 275), blouse, skirt
    vantor::Scene* scene = vantor::Scene::create();
    vantor::Director::getInstance()->runWithScene(scene);
    const char* facings[] = {"forward1", "forward2", "back1", "back2"};
    for (int c = 0; c < 4; ++c) {
        show(scene, 101, facings[c], c, 0);
        show(scene, 102, facings[c], c, 1);
    }
    vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    vantor::PixelImage frame;
    ASSERT_TRUE(vantor::Renderer::instance().readScreenPixels(frame));
    ASSERT_EQ(frame.width, kFrameW);
    ASSERT_EQ(frame.height, kFrameH);
    // The frame is kept with the build for a look by eye.
    const char* binary = std::getenv("QM_BINARY_DIR");
    vantor::writePNG(frame, std::string(binary ? binary : ".") + "/tests/mesh2d_app/artifacts/two_avatars.png");
    EXPECT_TRUE(matchesAvatarReference(frame, "two_avatars", 6, 0.002));
}

}  // namespace
