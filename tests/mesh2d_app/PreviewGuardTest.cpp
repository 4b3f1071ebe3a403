// Late answers of a preview's composition: only the newest request of a screen that is
// still alive and running shows its avatar. And a recomposed texture is not served from
// the texture cache as the old picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AvatarFixture.h"
#include "base/Director.h"
#include "image/TextureCache.h"
#include "mesh2d_app/AvatarComposition.h"
#include "mesh2d_app/AvatarPreviewGuard.h"
#include "mesh2d_app/Mesh2DAppModel.h"

namespace {

AvatarPartList look(int upper) {
    AvatarPartList p;
    for (int n : {1, 1, 1, 1, upper, 1}) p.insert(n);
    return p;
}

class PreviewGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        screen = vantor::Node::create();
        scene->addChild(screen);
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    }
    /// A screen's preview request: shown at once on a cache hit, else when the guard lets
    /// the answer through.
    void request(AvatarPreviewGuard& guard, int upper) {
        auto ready = guard.wrap([this, upper] { shown.push_back(upper); });
        if (Mesh2DAppModel::prepare(0, 1, look(upper), ready)) shown.push_back(upper);
    }

    avatar_fixture::AvatarEnvironment env;
    vantor::Scene* scene = nullptr;
    vantor::Node* screen = nullptr;
    std::vector<int> shown;
};

TEST_F(PreviewGuardTest, OnlyTheNewestRequestShows) {
    AvatarPreviewGuard guard(screen);
    request(guard, 10);
    request(guard, 11);  // before the first answer came
    frames(4);
    EXPECT_EQ(shown, (std::vector<int>{11}));
}

TEST_F(PreviewGuardTest, ACacheHitAfterAPendingRequestShowsOnce) {
    AvatarPreviewGuard guard(screen);
    request(guard, 10);
    frames(4);
    request(guard, 11);
    request(guard, 10);  // the setting now reads 11: 10 is composed again, and only it shows
    frames(4);
    request(guard, 10);  // now a hit, shown at once
    frames(4);
    EXPECT_EQ(shown, (std::vector<int>{10, 10, 10}));
}

TEST_F(PreviewGuardTest, AScreenThatHasGoneHearsNothing) {
    struct Case {
        const char* title;
        bool destroy;
    };
    for (const Case& c : {Case{"removed but alive", false}, Case{"destroyed", true}}) {
        SCOPED_TRACE(c.title);
        shown.clear();
        vantor::Node* gone = vantor::Node::create();
        scene->addChild(gone);
        gone->retain();
        {
            AvatarPreviewGuard guard(gone);
            request(guard, 20 + (c.destroy ? 1 : 0));
        }  // the guard goes with its screen
        scene->removeChild(gone);
        if (c.destroy) gone->release();
        frames(4);
        EXPECT_TRUE(shown.empty());
        if (!c.destroy) gone->release();
    }
}

TEST_F(PreviewGuardTest, CancelledRequestsDoNothing) {
    AvatarPreviewGuard guard(screen);
    request(guard, 30);
    guard.cancel();
    frames(4);
    EXPECT_TRUE(shown.empty());
}

TEST_F(PreviewGuardTest, ARecomposedTextureIsReadAnew) {
    Mesh2DAppModel::prepare(0, 1, look(40), nullptr);
    frames(4);
    const std::string path = env.writable() + AvatarComposition::folderPath(AvatarComposition::kUserBase, 0) +
                             AvatarComposition::kBackTexture;
    vantor::Texture2D* old = vantor::TextureCache::instance().addImage(path);
    ASSERT_NE(old, nullptr);
    Mesh2DAppModel::prepare(0, 1, look(41), nullptr);
    frames(4);
    EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey(path), nullptr);
}

}  // namespace
