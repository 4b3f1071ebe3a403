// The media fetchers: each image fetcher from the texture cache at once or fetched through
// the queue with its priority and tag, cached and applied; the sprite held until the
// request is over, however it ends; the picture fitted into its box; link texts kept in
// the day's files, written whole or not at all.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "../engine/PictureBytes.h"
#include "FooterTestSupport.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Utility.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "image/Texture2D.h"

using footertest::FooterTest;
using vantor::RefPtr;
using vantor::WeakRef;

namespace {

// Runs the image, link text and movie address fetchers against a controlled http object and checks
// what ends up in sprites, labels, caches and files. A test starts a fetch, looks at the request
// in flight, answers it by its call number and then reads the results. Requests go out one at a
// time, so a second fetch waits in the list until the first is over. Objects are watched through
// weak references to see that a fetch holds them while it runs and lets them go afterwards. Frames
// registered by one test are cleared before the next.
class MediaFetchTest : public FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        ::mkdir(Utility::getDownloadSavePath().c_str(), 0755);  // made by the first download
    }
    void TearDown() override {
        // The frame cache is shared by the whole program, so a frame left behind could pass for
        // one that the next test's fetch registered.
        vantor::SpriteFrameCache::instance().reset();
        FooterTest::TearDown();
    }

    // The caller holds no reference of its own: a sprite that is not added to a parent or
    // otherwise kept goes at the next frame. It starts with a texture, which the failure tests
    // expect to find unchanged.
    static vantor::Sprite* newSprite() { return vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png"); }
    /// A texture of w x h put into the cache under key.
    static vantor::Texture2D* cacheTexture(const std::string& key, int w, int h) {
        // The picture is encoded and decoded again to get a real image of that size. The returned
        // texture belongs to the cache, and the image is freed when this function ends.
        RefPtr<vantor::Image> image(new vantor::Image());
        image->release();
        const std::string png = pngBytes(w, h);
        image->initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size());
        return vantor::TextureCache::instance().addImage(image.get(), key);
    }
    // A missing file also reads as an empty string, so absence has to be checked with exists.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // True for a folder as well as for a file.
    static bool exists(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0;
    }
};

// One row per image fetcher: what it asks, under which key it caches, and whether a cache
// hit registers the whole-texture frame.
struct Fetcher {
    const char* name;
    // The full cache key, used for the texture cache and the frame cache alike.
    std::string key;
    std::string url;  ///< after the base URL; the thumbnail's random "r" follows
    HttpConnectNew::Priority priority;
    // False for the thumbnail alone: its frame is registered when the picture is fetched, but not
    // again when the texture is already cached.
    bool frameOnHit;
    bool fitted;  ///< goes through adjustPictureSize and onLoaded
    // Calls the fetcher. The fetchers with fitted false take no callback and ignore the second
    // argument, so their count of loads must stay at 0.
    std::function<void(vantor::Sprite*, std::function<void()>)> run;
};

std::vector<Fetcher> fetchers() {
    const vantor::Size box(10, 10);
    // The box is captured by value, because the functions are called after this one has returned.
    // For the link images the cache key holds the address as it is, while the request holds it
    // encoded: ":", "/", "?" and the blank are replaced and "=" is kept. The two link fetchers
    // differ in script and key prefix, so neither is served from what the other has cached.
    return {
        {"thumbnail", "avatar_7.png", "town/compose_avatar.php?user_master_id=7&r=",
         HttpConnectNew::PRIORITY_THUMBNAIL, false, false,
         [](vantor::Sprite* s, std::function<void()>) { TalkScene::getThumbnailRequest(s, 7); }},
        {"picture", "upload_image_reference_31.png",
         "upload/get_image_by_upload_image_reference_id.php?upload_image_reference_id=31",
         HttpConnectNew::PRIORITY_PICTURE, true, true,
         [box](vantor::Sprite* s, std::function<void()> done) { TalkScene::getPictureRequest(s, "31", done, box, false); }},
        {"movie still", "upload_movie_image_reference_32.png",
         "upload/get_movie_image.php?upload_image_reference_id=32", HttpConnectNew::PRIORITY_PICTURE, true, true,
         [box](vantor::Sprite* s, std::function<void()> done) { TalkScene::getMovieImageRequest(s, "32", done, box, true); }},
        {"link image", "url_http://a.test/x?y=1 z.png",
         "town/get_url_image.php?url=http%3A%2F%2Fa.test%2Fx%3Fy=1%20z", HttpConnectNew::PRIORITY_THUMBNAIL, true, false,
         [](vantor::Sprite* s, std::function<void()>) { TalkScene::getUrlImageRequest(s, "http://a.test/x?y=1 z"); }},
        {"link image of a comment", "url2_http://a.test/x?y=1 z.png",
         "town/get_url_image2.php?url=http%3A%2F%2Fa.test%2Fx%3Fy=1%20z", HttpConnectNew::PRIORITY_THUMBNAIL, true,
         false,
         [](vantor::Sprite* s, std::function<void()>) { TalkScene::getUrlImageRequestForComment(s, "http://a.test/x?y=1 z"); }},
    };
}

TEST_F(MediaFetchTest, EachImageFetcherMissesOnceThenServesFromTheCaches) {
    for (const Fetcher& f : fetchers()) {
        SCOPED_TRACE(f.name);
        // The sprite is put into the scene because a reply is dropped for one that has left it.
        vantor::Sprite* sprite = newSprite();
        scene->addChild(sprite);
        int loaded = 0;
        const size_t before = http->count();
        f.run(sprite, [&loaded] { ++loaded; });
        ASSERT_EQ(http->count(), before + 1);
        const auto& call = http->call(before);
        // Only the beginning is compared, since the thumbnail's address ends in a random number;
        // the others are compared whole just below.
        EXPECT_EQ(call.url.compare(0, std::string(kHost).size() + f.url.size(), kHost + f.url), 0) << call.url;
        if (std::string(f.name) != "thumbnail") {
            EXPECT_EQ(call.url, kHost + f.url);
        }
        EXPECT_EQ(call.body, suffixed(""));
        ASSERT_NE(HttpConnectNew::getRequestInFlight(), nullptr);
        // The request has to be examined before the reply, which takes it out of flight.
        EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getPriority(), f.priority);
        // The tag has the same number as the priority, so withdrawing by tag reaches all requests
        // of one kind.
        EXPECT_EQ(static_cast<int>(HttpConnectNew::getRequestInFlight()->getRequestTag()), static_cast<int>(f.priority));
        EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getCallRef(), sprite);
        EXPECT_FALSE(HttpConnectNew::getRequestInFlight()->getRetransmissionFlg());
        EXPECT_EQ(loaded, 0);

        // The picture is 20 x 12 and the box 10 x 10, so the frame's size below shows that the
        // frame covers the whole texture and not the fitted part.
        reply(before, pngBytes(20, 12));
        vantor::Texture2D* texture = vantor::TextureCache::instance().getTextureForKey(f.key);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(sprite->getTexture(), texture);
        EXPECT_EQ(loaded, f.fitted ? 1 : 0);
        vantor::SpriteFrame* frame = vantor::SpriteFrameCache::instance().getSpriteFrameByName(f.key);
        ASSERT_NE(frame, nullptr) << "a fetched picture is also a frame";
        EXPECT_EQ(frame->getRect().size.width, 20);
        EXPECT_EQ(frame->getRect().size.height, 12);

        // A hit: nothing is asked, the picture is set (and onLoaded run) before the call returns.
        vantor::SpriteFrameCache::instance().removeSpriteFrameByName(f.key);
        // This sprite is not in the scene and still gets its picture, as a hit is applied before
        // the call returns.
        vantor::Sprite* second = newSprite();
        f.run(second, [&loaded] { ++loaded; });
        EXPECT_EQ(http->count(), before + 1);
        EXPECT_EQ(second->getTexture(), texture);
        EXPECT_EQ(loaded, f.fitted ? 2 : 0);
        EXPECT_EQ(vantor::SpriteFrameCache::instance().getSpriteFrameByName(f.key) != nullptr, f.frameOnHit);
    }
}

// Two fetches of the same avatar are not merged, as neither finds it cached when it starts. The
// waiting one is still sent after the first reply has filled the cache, so each sprite depends on
// its own reply only.
TEST_F(MediaFetchTest, TwoEarlyMissesAskTwiceAndEachReplyFillsItsOwnSprite) {
    vantor::Sprite* a = newSprite();
    vantor::Sprite* b = newSprite();
    scene->addChild(a);
    scene->addChild(b);
    TalkScene::getThumbnailRequest(a, 9);
    TalkScene::getThumbnailRequest(b, 9);
    EXPECT_EQ(HttpConnectNew::getRequestList().size(), 2u) << "only a reply fills the cache";
    reply(0, pngBytes(6, 6));
    // The second request leaves as soon as the first is answered, and only then does it have a
    // call number to reply to.
    ASSERT_EQ(http->count(), 2u);
    reply(1, pngBytes(8, 8));
    vantor::Texture2D* cached = vantor::TextureCache::instance().getTextureForKey("avatar_9.png");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(a->getTexture() != nullptr, true);
    EXPECT_EQ(b->getTexture(), cached);
    EXPECT_EQ(b->getContentSize().width, cached->getPixelsWide());
}

TEST_F(MediaFetchTest, SpriteThatLeftTheSceneDropsTheReplyAndIsLetGo) {
    vantor::Sprite* sprite = newSprite();
    vantor::Texture2D* before = sprite->getTexture();
    scene->addChild(sprite);
    int loaded = 0;
    TalkScene::getPictureRequest(sprite, "44", [&loaded] { ++loaded; }, vantor::Size(50, 50), true);
    // Watches the sprite without holding it, so it cannot be what keeps the sprite alive.
    WeakRef<vantor::Sprite> weak(sprite);
    sprite->removeFromParent();
    // The frame drops the references that were due for release; with the parent gone too, only the
    // fetch can still hold the sprite.
    frame();
    ASSERT_TRUE(weak.alive()) << "the fetch holds the sprite";
    // Keeps the sprite past the reply, so its texture can be read after the fetch has let go.
    RefPtr<vantor::Sprite> look(weak.get());
    reply(0, pngBytes(6, 5));
    EXPECT_EQ(look->getTexture(), before);
    EXPECT_EQ(loaded, 0);
    // The dropped reply is not cached either, so a later fetch of this picture would ask again.
    EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey("upload_image_reference_44.png"), nullptr);
    look.reset();
    frame();
    EXPECT_FALSE(weak.alive()) << "the reply let it go";
}

// Seven ways for a fetch to end without a picture, all with the same result: old texture kept,
// nothing cached, sprite released. The first five end the running request by its answer, the last
// two withdraw it before the answer comes.
TEST_F(MediaFetchTest, FailedUndecodableOrWithdrawnFetchKeepsThePictureAndLetsTheSpriteGo) {
    enum class End { NotAnImage, Empty, TooLarge, CutShort, TransferFails, WithdrawnByTag, WithdrawnByOwner };
    struct Case {
        const char* name;
        End end;
    };
    int user = 100;
    // A few dozen bytes claiming 16384 x 16384, and a real picture cut off half way.
    const picture_test::Bytes huge = picture_test::pngClaiming(16384, 16384);
    const std::string whole = pngBytes(40, 40);
    // A PNG's closing IEND chunk takes 12 bytes, so cutting 16 also takes 4 from the chunk before
    // it. The header stays whole, so the size looks right and the damage shows only while
    // decoding.
    const std::string cutShort = whole.substr(0, whole.size() - 16);  // inside the data's checksum
    for (const Case c : {Case{"not an image", End::NotAnImage}, Case{"empty body", End::Empty},
                         Case{"a picture over the size limit", End::TooLarge}, Case{"a picture cut short", End::CutShort},
                         Case{"transfer failed", End::TransferFails}, Case{"withdrawn by tag", End::WithdrawnByTag},
                         Case{"withdrawn by owner", End::WithdrawnByOwner}}) {
        SCOPED_TRACE(c.name);
        // A new user each round, 101 to 107, so no round touches the cache key of another. The
        // waiting request uses the same number plus 1000.
        ++user;
        vantor::Sprite* sprite = newSprite();
        scene->addChild(sprite);
        vantor::Texture2D* before = sprite->getTexture();
        WeakRef<vantor::Sprite> weak(sprite);
        TalkScene::getThumbnailRequest(sprite, user);
        // A second, queued request behind the first, so withdrawal meets a waiting one too.
        vantor::Sprite* queued = newSprite();
        scene->addChild(queued);
        WeakRef<vantor::Sprite> weakQueued(queued);
        TalkScene::getThumbnailRequest(queued, user + 1000);
        RefPtr<vantor::Sprite> look(sprite);
        // The second request is still waiting and has no call yet, so the newest call is the first
        // sprite's.
        const size_t call = http->count() - 1;
        switch (c.end) {
        case End::NotAnImage: ASSERT_TRUE(http->succeed(call, "{\"error_message\":\"\"}")); break;
        case End::Empty: ASSERT_TRUE(http->succeed(call, "")); break;
        case End::TooLarge: ASSERT_TRUE(http->succeed(call, std::string(huge.begin(), huge.end()))); break;
        case End::CutShort: ASSERT_TRUE(http->succeed(call, cutShort)); break;
        case End::TransferFails: ASSERT_TRUE(http->fail(call)); break;
        case End::WithdrawnByTag:
            // Takes the running and the waiting request together, as both are thumbnails.
            HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
            // The transfer itself still finishes, with a picture that could be decoded; it must be
            // ignored because the request was withdrawn.
            ASSERT_TRUE(http->succeed(call, pngBytes(3, 3)));
            break;
        case End::WithdrawnByOwner:
            HttpConnectNew::removeRequestByRequestedRefPointer(sprite);
            // Withdrawing by owner reaches that sprite's requests only, so the waiting sprite
            // needs its own call.
            HttpConnectNew::removeRequestByRequestedRefPointer(queued);
            ASSERT_TRUE(http->succeed(call, pngBytes(3, 3)));
            break;
        }
        frame();
        EXPECT_EQ(look->getTexture(), before);
        EXPECT_EQ(vantor::TextureCache::instance().getTextureForKey(MediaTextureKey::avatar(user)), nullptr);
        // The test's own reference and the parent have to go first; only then does a living sprite
        // mean that the fetch has kept it.
        look.reset();
        sprite->removeFromParent();
        queued->removeFromParent();
        frame();
        EXPECT_FALSE(weak.alive());
        // After a withdrawal nothing of the second request is left. In the other cases the end of
        // the first has let the second go out.
        if (c.end == End::WithdrawnByTag || c.end == End::WithdrawnByOwner) {
            EXPECT_FALSE(weakQueued.alive()) << "a withdrawn waiting request lets its sprite go";
        } else {
            // Withdraws the second request, then ends its transfer if it is still in flight, so
            // that its sprite is let go as well.
            HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
            if (HttpConnectNew::getRequestInFlight() != nullptr) {
                ASSERT_TRUE(http->fail(http->count() - 1));
            }
            frame();
            EXPECT_FALSE(weakQueued.alive());
        }
        // The next round needs an empty queue, or its first fetch would wait and the call number
        // taken there would belong to another request.
        EXPECT_EQ(HttpConnectNew::getRequestInFlight(), nullptr);
    }
}

TEST_F(MediaFetchTest, AdjustPictureSizeCoversOrFitsTheBox) {
    struct Case {
        int tw, th;
        float bw, bh;
        bool fill;
        float scale;
        vantor::Rect rect;
        vantor::Size content;
    };
    // Covering takes the larger of the two ratios as scale and cuts the middle. For 100 x 300 in
    // 50 x 50 that is 0.5; the box then shows 50 / 0.5 = 100 texels each way, starting at (300 -
    // 100) / 2 = 100. Fitting keeps the scale at 1 and the whole texture and changes the content
    // size instead: 200 x 100 in a box of 100 becomes 100 x 50.
    const Case cases[] = {
        // Cover: the centre of the picture, scaled to cover the box exactly.
        {200, 100, 100, 100, true, 1.0f, vantor::Rect(50, 0, 100, 100), vantor::Size(100, 100)},
        {100, 300, 50, 50, true, 0.5f, vantor::Rect(0, 100, 100, 100), vantor::Size(100, 100)},
        {40, 20, 80, 80, true, 4.0f, vantor::Rect(10, 0, 20, 20), vantor::Size(20, 20)},
        // Fit: shrunk along the longer side, never enlarged.
        {200, 100, 100, 100, false, 1.0f, vantor::Rect(0, 0, 200, 100), vantor::Size(100, 50)},
        {100, 300, 150, 150, false, 1.0f, vantor::Rect(0, 0, 100, 300), vantor::Size(50, 150)},
        {50, 40, 100, 100, false, 1.0f, vantor::Rect(0, 0, 50, 40), vantor::Size(50, 40)},
        {100, 40, 100, 100, false, 1.0f, vantor::Rect(0, 0, 100, 40), vantor::Size(100, 40)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tw << "x" << c.th << " in " << c.bw << "x" << c.bh
                                        << (c.fill ? " fill" : " fit"));
        // Each case has its own key, so no case gets the texture of an earlier one.
        vantor::Texture2D* texture = cacheTexture("fit_" + std::to_string(n++), c.tw, c.th);
        vantor::Sprite* sprite = newSprite();
        // An old scale must be replaced, not multiplied: a leftover 3 would show in every case.
        sprite->setScale(3.0f);
        TalkScene::adjustPictureSize(sprite, texture, vantor::Size(c.bw, c.bh), c.fill);
        EXPECT_EQ(sprite->getTexture(), texture);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale);
        EXPECT_FLOAT_EQ(sprite->getTextureRect().origin.x, c.rect.origin.x);
        EXPECT_FLOAT_EQ(sprite->getTextureRect().origin.y, c.rect.origin.y);
        EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, c.rect.size.width);
        EXPECT_FLOAT_EQ(sprite->getTextureRect().size.height, c.rect.size.height);
        EXPECT_FLOAT_EQ(sprite->getContentSize().width, c.content.width);
        EXPECT_FLOAT_EQ(sprite->getContentSize().height, c.content.height);
        // What shows on screen: the box covered, or the picture inside it.
        const float shownW = sprite->getContentSize().width * sprite->getScaleX();
        const float shownH = sprite->getContentSize().height * sprite->getScaleY();
        if (c.fill) {
            EXPECT_FLOAT_EQ(shownW, c.bw);
            EXPECT_FLOAT_EQ(shownH, c.bh);
        } else {
            EXPECT_LE(shownW, std::max(c.bw, static_cast<float>(c.tw)));
            EXPECT_LE(shownH, c.bh);
            // Fitting keeps the proportions: 200 x 100 shows as 100 x 50, both 2 to 1.
            EXPECT_FLOAT_EQ(shownW / shownH, static_cast<float>(c.tw) / c.th);
        }
    }
}

TEST_F(MediaFetchTest, LinkTextIsFetchedOnceADayAndReadBackFromItsFiles) {
    struct Case {
        const char* name;
        bool comment;
        const char* path;
        const char* titleFile;
        const char* descriptionFile;
    };
    const std::string link = "https://b.test/page?q=1";
    // The same encoded text serves in the request and as the file name. With its slashes replaced,
    // an address cannot turn into a path of several folders.
    const std::string encoded = "https%3A%2F%2Fb.test%2Fpage%3Fq=1";
    // Chats and comments use different scripts and file endings for the same link, so the second
    // round must ask again although the first has stored its texts.
    for (const Case c : {Case{"chat", false, "town/get_url_info.php", "_title.txt", "_description.txt"},
                         Case{"comment", true, "town/get_url_info2.php", "_title2.txt", "_description2.txt"}}) {
        SCOPED_TRACE(c.name);
        auto fetch = [&](vantor::Label* t, vantor::Label* d) {
            if (c.comment) TalkScene::getUrlInfoRequestForComment(t, d, link);
            else TalkScene::getUrlInfoRequest(t, d, link);
        };
        vantor::Label* title = vantor::Label::createWithSystemFont("", "Helvetica", 20);
        vantor::Label* description = vantor::Label::createWithSystemFont("", "Helvetica", 20);
        const RefPtr<vantor::Label> keep1(title), keep2(description);  // the screen that shows them
        const size_t before = http->count();
        fetch(title, description);
        ASSERT_EQ(http->count(), before + 1);
        EXPECT_EQ(http->call(before).url, kHost + std::string(c.path) + "?url=" + encoded);
        // The request names only the title as its owner, though the fetch holds both labels, so
        // withdrawing by owner has to be done with the title.
        EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getCallRef(), title);
        EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getPriority(), HttpConnectNew::PRIORITY_THUMBNAIL);
        // The case's name is part of the title, so a text read from the other kind's files would
        // be noticed.
        reply(before, std::string("{\"title\":\"題 ") + c.name + "\",\"description\":\"一行目\\n二行目\"}");
        EXPECT_EQ(title->getString(), std::string("題 ") + c.name);
        EXPECT_EQ(description->getString(), "一行目\n二行目");
        const std::string day = TalkScene::getUrlInfoDayFolder();
        // The folder is named by the first eight characters of the time text, so a new day means a
        // new folder and old texts are no longer found.
        EXPECT_EQ(day, Utility::getDownloadSavePath() + "url_info/" + timeToString(getNowTime()).substr(0, 8));
        EXPECT_EQ(readFile(day + "/" + encoded + c.titleFile), std::string("題 ") + c.name);
        EXPECT_EQ(readFile(day + "/" + encoded + c.descriptionFile), "一行目\n二行目") << "as sent, nothing added";
        // The text is written under a temporary name first; none may be left once the final file
        // is there.
        EXPECT_FALSE(exists(day + "/" + encoded + c.titleFile + ".tmp"));

        // The same day: from the files, each file's last line.
        vantor::Label* title2 = vantor::Label::createWithSystemFont("x", "Helvetica", 20);
        vantor::Label* description2 = vantor::Label::createWithSystemFont("x", "Helvetica", 20);
        fetch(title2, description2);
        EXPECT_EQ(http->count(), before + 1);
        EXPECT_EQ(title2->getString(), std::string("題 ") + c.name);
        EXPECT_EQ(description2->getString(), "二行目");
    }
}

TEST_F(MediaFetchTest, LinkTextOfAnotherDayIsNotUsed) {
    const std::string link = "http://old.test/";
    const std::string base = Utility::getDownloadSavePath() + "url_info/";
    ::mkdir(base.c_str(), 0755);
    ::mkdir((base + "20000101").c_str(), 0755);
    // The stream closes at the end of this statement, so the old title is fully on disk before the
    // fetch looks for it.
    std::ofstream(base + "20000101/" + URLEncode(link) + "_title.txt") << "昨日の題";
    vantor::Label* title = vantor::Label::createWithSystemFont("", "Helvetica", 20);
    vantor::Label* description = vantor::Label::createWithSystemFont("", "Helvetica", 20);
    TalkScene::getUrlInfoRequest(title, description, link);
    ASSERT_EQ(http->count(), 1u);
    // The old title is not shown while the new one is awaited either.
    EXPECT_EQ(title->getString(), "");
}

// A reply that is no JSON, has values of another type or lacks the keys counts as an answer with
// two empty texts, not as a failure. It replaces what the labels showed and is stored like any
// other.
TEST_F(MediaFetchTest, LinkTextReplyThatIsNotATextObjectStoresEmptyTexts) {
    struct Case {
        const char* name;
        const char* body;
    };
    int n = 0;
    for (const Case c : {Case{"not JSON", "<html>"}, Case{"numbers", "{\"title\":3,\"description\":[1]}"},
                         Case{"keys missing", "{}"}}) {
        SCOPED_TRACE(c.name);
        // A link of its own for each case, or the second would be served from the files of the
        // first.
        const std::string link = "http://x.test/" + std::to_string(n++);
        vantor::Label* title = vantor::Label::createWithSystemFont("前", "Helvetica", 20);
        vantor::Label* description = vantor::Label::createWithSystemFont("前", "Helvetica", 20);
        const RefPtr<vantor::Label> keep1(title), keep2(description);
        const size_t call = http->count();
        TalkScene::getUrlInfoRequest(title, description, link);
        reply(call, c.body);
        EXPECT_EQ(title->getString(), "");
        EXPECT_EQ(description->getString(), "");
        vantor::Label* again = vantor::Label::createWithSystemFont("前", "Helvetica", 20);
        TalkScene::getUrlInfoRequest(again, description, link);
        // An existing but empty file is a hit, so a page without usable texts is asked for once a
        // day and not each time it is shown.
        EXPECT_EQ(http->count(), call + 1) << "empty texts are cached for the day too";
        EXPECT_EQ(again->getString(), "");
    }
}

TEST_F(MediaFetchTest, LinkTextThatCannotBeWrittenWholeIsNotCached) {
    const std::string link = "http://nowrite.test/";
    const std::string day = TalkScene::getUrlInfoDayFolder();
    vantor::Label* title = vantor::Label::createWithSystemFont("", "Helvetica", 20);
    vantor::Label* description = vantor::Label::createWithSystemFont("", "Helvetica", 20);
    const RefPtr<vantor::Label> keep1(title), keep2(description);
    // The blocking folder can be made only after this call, which creates the day's folder, and
    // must be there before the reply, which writes the files.
    TalkScene::getUrlInfoRequest(title, description, link);  // makes the folders
    // The description's temporary file cannot be made: a folder stands in its place.
    const std::string blocker = day + "/" + URLEncode(link) + "_description.txt.tmp";
    // If the folder could not be made, the write would succeed and the test would prove nothing,
    // so it stops here.
    ASSERT_EQ(::mkdir(blocker.c_str(), 0755), 0);
    reply(0, "{\"title\":\"T\",\"description\":\"D\"}");
    EXPECT_EQ(title->getString(), "T") << "the labels still show the reply";
    // The title could have been written, yet it is missing as well: the two files are stored
    // together or not at all, so a later fetch never finds half a pair.
    EXPECT_FALSE(exists(day + "/" + URLEncode(link) + "_title.txt"));
    EXPECT_FALSE(exists(day + "/" + URLEncode(link) + "_title.txt.tmp"));
    TalkScene::getUrlInfoRequest(title, description, link);
    EXPECT_EQ(http->count(), 2u) << "nothing cached: asked again";
}

TEST_F(MediaFetchTest, LinkTextFetchHoldsBothLabelsUntilItIsOver) {
    struct Case {
        const char* name;
        bool answer;
    };
    int n = 0;
    for (const Case c : {Case{"answered", true}, Case{"withdrawn", false}}) {
        SCOPED_TRACE(c.name);
        vantor::Label* title = vantor::Label::createWithSystemFont("", "Helvetica", 20);
        vantor::Label* description = vantor::Label::createWithSystemFont("", "Helvetica", 20);
        WeakRef<vantor::Label> weakTitle(title), weakDescription(description);
        const size_t call = http->count();
        // Each round needs a link that is not stored, as a hit would start no request and hold
        // nothing.
        TalkScene::getUrlInfoRequest(title, description, "http://hold.test/" + std::to_string(n++));
        frame();  // the pool lets go: only the fetch holds them now
        ASSERT_TRUE(weakTitle.alive());
        ASSERT_TRUE(weakDescription.alive());
        // Withdrawn before its answer arrives; the transfer below still ends, and the labels must
        // be free in either case.
        if (!c.answer) HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
        ASSERT_TRUE(http->succeed(call, "{\"title\":\"t\",\"description\":\"d\"}"));
        frame();
        frame();
        EXPECT_FALSE(weakTitle.alive());
        EXPECT_FALSE(weakDescription.alive());
    }
}

// The reply is the address itself, as plain text and not JSON, and reaches the callback unchanged.
// Comparing the whole list also shows that the callback ran just once.
TEST_F(MediaFetchTest, MovieUrlReplyIsHandedOver) {
    vantor::Sprite* owner = newSprite();
    scene->addChild(owner);
    std::vector<std::string> urls;
    TalkScene::getMovieURLRequest(owner, "77", [&urls](std::string url) { urls.push_back(url); });
    ASSERT_EQ(http->count(), 1u);
    EXPECT_EQ(http->call(0).url, kHost + std::string("upload/get_movie_url.php?upload_image_reference_id=77"));
    EXPECT_EQ(HttpConnectNew::getRequestInFlight()->getPriority(), HttpConnectNew::PRIORITY_PICTURE);
    reply(0, "http://game.test/files/movie/77.mp4");
    EXPECT_EQ(urls, std::vector<std::string>{"http://game.test/files/movie/77.mp4"});
}

} // namespace
