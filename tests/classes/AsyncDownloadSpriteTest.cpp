/*
 * Checks how a sprite fetches its picture over HTTP and shows it, with a fake backend standing in
 * for the network. A test creates a sprite, adds it to the running scene, which sends the request,
 * then answers that request through the fake and runs one main loop turn to deliver the reply. The
 * callback records the sprite in a list the fixture keeps, so a test can tell a picture being set
 * from the callback being run. The last test also follows how long a pending request keeps its
 * sprite alive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../engine/PictureBytes.h"
#include "ClassesTestSupport.h"
#include "image/Image.h"
#include "image/Texture2D.h"
#include "net/AsyncDownloadSprite.h"
#include "net/HostManager.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"

using classestest::GameTest;
using vantor::FakeHttpBackend;

namespace {

constexpr const char* kBase = "http://127.0.0.1:8080/quillmoor/";

class AsyncDownloadSpriteTest : public GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        fake = FakeHttpBackend::install();
        HostManager::getInstance()->setHostName(kBase);
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override {
        // The client and the host manager are process-wide, so both are dropped here to keep one
        // test's backend and host name out of the next.
        vantor::HttpClient::destroyInstance();
        HostManager::resetInstance();
        GameTest::TearDown();
    }
    // Encodes a real PNG of w x h pixels, four bytes each and all 128, so replies go through
    // actual decoding.
    static std::string png(int w, int h) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 128);
        vantor::RefPtr<vantor::Image> image(new vantor::Image());
        // The RefPtr holds its own reference; this gives up the one from new, leaving the RefPtr
        // as sole owner.
        image->release();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), w, h, false));
        const auto bytes = image->encodePNG(false);
        return std::string(bytes.begin(), bytes.end());
    }
    /// A sprite for id whose callback calls are counted in `called`.
    AsyncDownloadSprite* spriteFor(const std::string& id) {
        return AsyncDownloadSprite::createWithUploadImageReferenceId(id, [this](AsyncDownloadSprite* s) {
            called.push_back(s);
        });
    }
    FakeHttpBackend* fake = nullptr;
    vantor::Scene* scene = nullptr;
    // Bare pointers, only compared or checked for emptiness and not dereferenced, since they keep
    // no sprite alive.
    std::vector<AsyncDownloadSprite*> called;
};

TEST_F(AsyncDownloadSpriteTest, AnUploadedImageIsAskedForOnEntryAndShownWhenItArrives) {
    AsyncDownloadSprite* sprite = spriteFor("42");
    EXPECT_EQ(fake->count(), 0u);  // nothing before it enters a scene
    scene->addChild(sprite);
    ASSERT_EQ(fake->count(), 1u);
    EXPECT_EQ(fake->last().url, std::string(kBase) + AsyncDownloadSprite::kUploadImagePath + "42");
    EXPECT_EQ(fake->last().method, vantor::HttpRequest::Type::GET);
    EXPECT_EQ(fake->last().connectTimeout, 4);
    EXPECT_EQ(fake->last().readTimeout, 6);

    ASSERT_TRUE(fake->succeed(0, png(3, 2)));
    EXPECT_TRUE(called.empty());  // replies arrive on the main thread's next drain
    director()->mainLoop(1.f / 60.f);
    ASSERT_NE(sprite->getTexture(), nullptr);
    // Width and height differ, so swapping them would show.
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 3);
    EXPECT_EQ(sprite->getTextureRect(), vantor::Rect(0, 0, 3, 2));
    EXPECT_EQ(sprite->getContentSize(), vantor::Size(3, 2));
    EXPECT_EQ(called, std::vector<AsyncDownloadSprite*>{sprite});

    // Every entry asks again.
    sprite->retain();
    // Without the extra reference, leaving the scene could destroy the sprite before it is added
    // again.
    sprite->removeFromParent();
    scene->addChild(sprite);
    sprite->release();
    EXPECT_EQ(fake->count(), 2u);
}

TEST_F(AsyncDownloadSpriteTest, FailedEmptyOrUndecodableRepliesLeaveNoPictureAndCallNothing) {
    struct Reply {
        const char* what;
        std::function<void(FakeHttpBackend*, size_t)> answer;
    };
    // The 404 and 201 replies carry a valid PNG, so only the status can be the reason they are
    // turned down.
    const std::vector<Reply> replies = {
        {"404", [](FakeHttpBackend* f, size_t i) { f->respond(i, 404, png(2, 2)); }},
        {"201", [](FakeHttpBackend* f, size_t i) { f->respond(i, 201, png(2, 2)); }},
        {"empty body", [](FakeHttpBackend* f, size_t i) { f->succeed(i, ""); }},
        {"not a picture", [](FakeHttpBackend* f, size_t i) { f->succeed(i, "<html>error</html>"); }},
        {"a picture over the size limit",
         [](FakeHttpBackend* f, size_t i) {
             // 12336 x 12336 is 152,176,896 pixels, about 609 MB at four bytes each.
             const picture_test::Bytes huge = picture_test::pngClaiming(12336, 12336);
             f->succeed(i, std::string(huge.begin(), huge.end()));
         }},
        {"a picture cut short",
         [](FakeHttpBackend* f, size_t i) {
             const std::string whole = png(30, 30);
             // The closing IEND chunk takes 12 bytes, so cutting 16 also removes the checksum of
             // the chunk before it, while the header with the size stays whole.
             f->succeed(i, whole.substr(0, whole.size() - 16));
         }},
        {"refused", [](FakeHttpBackend* f, size_t i) { f->fail(i); }},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.what);
        AsyncDownloadSprite* sprite = spriteFor("7");
        scene->addChild(sprite);
        // The fake keeps earlier requests, so the newest one is at count - 1: index 0 in the first
        // round, 3 in the fourth.
        r.answer(fake, fake->count() - 1);
        director()->mainLoop(1.f / 60.f);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_TRUE(called.empty());
        sprite->removeFromParent();
    }
}

TEST_F(AsyncDownloadSpriteTest, NoIdNoRequestAndLateOrOrphanedPictures) {
    AsyncDownloadSprite* none = spriteFor("");
    // An empty id still yields a sprite, but with an empty URL, and entering the scene then sends
    // nothing.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getUrl(), "");
    scene->addChild(none);
    EXPECT_EQ(fake->count(), 0u);
    EXPECT_EQ(AsyncDownloadSprite::createNoImage()->getUrl(), "");

    // A picture that arrives after the sprite left its parent is still set, without the
    // callback; the request kept the sprite alive until then.
    AsyncDownloadSprite* orphan = AsyncDownloadSprite::createWithImageUrl("http://127.0.0.1:9/a.png", [this](AsyncDownloadSprite* s) {
        called.push_back(s);
    });
    vantor::WeakRef<AsyncDownloadSprite> weak(orphan);
    scene->addChild(orphan);
    // A full URL is used as given, without the host name set in SetUp.
    EXPECT_EQ(fake->last().url, "http://127.0.0.1:9/a.png");
    // The test's own reference keeps the sprite readable once the request has let go, so its
    // texture can be checked.
    orphan->retain();
    orphan->removeFromParent();
    fake->succeed(fake->count() - 1, png(4, 4));
    director()->mainLoop(1.f / 60.f);
    ASSERT_TRUE(weak);
    EXPECT_NE(orphan->getTexture(), nullptr);
    EXPECT_TRUE(called.empty());
    orphan->release();

    // Let go before the reply: the request holds the sprite until it is answered.
    AsyncDownloadSprite* held = spriteFor("9");
    vantor::WeakRef<AsyncDownloadSprite> heldWeak(held);
    scene->addChild(held);
    held->removeFromParent();
    // A turn without a reply lets any deferred release take effect, so what still holds the sprite
    // is the request.
    director()->mainLoop(1.f / 60.f);
    EXPECT_TRUE(heldWeak);
    fake->succeed(fake->count() - 1, png(1, 1));
    director()->mainLoop(1.f / 60.f);
    // Handling the reply ends the request's hold, and the sprite is gone within the same turn.
    EXPECT_FALSE(heldWeak);
    EXPECT_TRUE(called.empty());
}

} // namespace
