// The avatar-thumbnail fetcher the menu's profile card uses: from the texture cache at
// once, else fetched as a thumbnail request, cached and shown; the sprite is held until
// the request is over.
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "FooterTestSupport.h"
#include "Scene/Talk/TalkScene.h"
#include "image/Texture2D.h"

using footertest::FooterTest;

namespace {

class TalkSceneTest : public FooterTest {};

TEST_F(TalkSceneTest, ThumbnailFromTheCacheNeedsNoRequest) {
    vantor::RefPtr<vantor::Image> image(new vantor::Image());
    image->release();
    const std::string png = pngBytes(4, 4);
    ASSERT_TRUE(image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    vantor::Texture2D* cached = vantor::TextureCache::instance().addImage(image.get(), "avatar_7.png");

    vantor::Sprite* sprite = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    ASSERT_NE(sprite, nullptr);
    TalkScene::getThumbnailRequest(sprite, 7);
    EXPECT_EQ(sprite->getTexture(), cached);
    EXPECT_EQ(http->count(), 0u);
}

TEST_F(TalkSceneTest, FetchedThumbnailIsCachedAndShownOnTheHeldSprite) {
    vantor::Sprite* sprite = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    TalkScene::getThumbnailRequest(sprite, 7);
    ASSERT_EQ(http->count(), 1u);
    const std::string prefix = std::string(kHost) + "town/compose_avatar.php?user_master_id=7&r=";
    EXPECT_EQ(http->call(0).url.compare(0, prefix.size(), prefix), 0) << http->call(0).url;
    EXPECT_EQ(http->call(0).body, suffixed(""));
    ASSERT_EQ(HttpConnectNew::getRequestInFlight()->getPriority(), HttpConnectNew::PRIORITY_THUMBNAIL);
    EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getRequestTag(), HttpConnectNew::TAG_THUMBNAIL);

    // The screen goes before the reply: the fetch keeps the sprite alive.
    vantor::WeakRef<vantor::Sprite> weak(sprite);
    sprite->removeFromParent();
    frame();
    ASSERT_TRUE(weak.alive());

    vantor::RefPtr<vantor::Sprite> look(weak.get());
    reply(0, pngBytes(6, 5));
    vantor::Texture2D* texture = vantor::TextureCache::instance().getTextureForKey("avatar_7.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(look->getTexture(), texture);
    EXPECT_EQ(look->getContentSize().width, 6);
    look.reset();
    frame();
    EXPECT_FALSE(weak.alive());  // the fetch let it go
}

TEST_F(TalkSceneTest, FailedOrUndecodableFetchKeepsThePictureAndLetsTheSpriteGo) {
    struct Case {
        const char* name;
        bool transferFails;
    };
    for (const Case c : {Case{"not an image", false}, Case{"transfer failed", true}}) {
        SCOPED_TRACE(c.name);
        vantor::Sprite* sprite = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        vantor::Texture2D* before = sprite->getTexture();
        vantor::WeakRef<vantor::Sprite> weak(sprite);
        TalkScene::getThumbnailRequest(sprite, 8);
        frame();  // the pool lets go of the new sprite: only the fetch holds it now
        ASSERT_TRUE(weak.alive());
        vantor::RefPtr<vantor::Sprite> look(sprite);
        const size_t call = http->count() - 1;
        if (c.transferFails) {
            ASSERT_TRUE(http->fail(call));
        } else {
            ASSERT_TRUE(http->succeed(call, "{\"error_message\":\"\"}"));
        }
        frame();
        EXPECT_EQ(http->count(), call + 1);  // not resent
        EXPECT_EQ(look->getTexture(), before);
        EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey("avatar_8.png"), nullptr);
        look.reset();
        frame();
        EXPECT_FALSE(weak.alive());
    }
}

} // namespace
