/*
 * Exercises sprite sheet loading end to end and the property list parser beneath it. The cache
 * tests write a plist and its PNG into a temporary directory, load them through the shared
 * SpriteFrameCache and look frames up by name, comparing texture and frame pointers to prove that
 * objects are shared, not copied. Since counts decide what lives, the autorelease pool is drained
 * before a test relies on who still holds an object. The parser tests need no files or fixture:
 * they feed literal documents in and check values, error text and geometry strings.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "base/Log.h"
#include "image/PropertyList.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"

using namespace vantor;

namespace {

// Two frames in a 64x32 texture: "01.png" plain, "02.png" rotated and trimmed.
const char* kSheetFormat2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>01.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{32,32}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{32,32}}</string>
            <key>sourceSize</key><string>{32,32}</string>
        </dict>
        <!-- trimmed by 4 on the left and 2 at the top -->
        <key>02.png</key>
        <dict>
            <key>frame</key><string>{{32, 2}, {28, 20}}</string>
            <key>offset</key><string>{2,-1}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{32,22}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>sheet_tex.png</string>
        <key>size</key><string>{64,32}</string>
    </dict>
</dict>
</plist>
)";

// The same picture in format 3, with an alias, and no texture name in the metadata.
const char* kSheetFormat3 = R"(<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>a.png</key><dict>
    <key>aliases</key><array><string>alias_a.png</string></array>
    <key>spriteOffset</key><string>{1,1}</string>
    <key>spriteSize</key><string>{10,12}</string>
    <key>spriteSourceSize</key><string>{12,14}</string>
    <key>textureRect</key><string>{{3,4},{10,12}}</string>
    <key>textureRotated</key><true/>
  </dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>3</integer></dict>
</dict></plist>)";

// The temporary directory dir used by the tests comes from the base fixture. Nothing is added
// here; the class exists so that the tests are grouped under their own name.
class SpriteFrameCacheTest : public enginetest::PictureCacheTest {};

} // namespace

TEST_F(SpriteFrameCacheTest, TwoFrameSheetGivesRectsRotationOffsetsAndIsRemovedAsAWhole) {
    auto& cache = SpriteFrameCache::instance();
    const std::string plist = dir.file("loading.plist");
    media_test::writeText(plist, kSheetFormat2);
    // The picture is named after textureFileName in the metadata, not after loading.plist, so a
    // successful load shows that the metadata name is used and resolved beside the plist.
    media_test::writeFile(dir.file("sheet_tex.png"), media_test::solidPng(64, 32, 10, 20, 30));

    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    AutoreleasePool::instance().drain();  // the cache's counts keep the frames
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded(plist));

    struct Expect {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    // The rotated frame's rect is expected exactly as the plist writes it, 28 wide and 20 high:
    // rotation is reported by the flag and does not swap the sides.
    const Expect frames[] = {
        {"01.png", Rect(0, 0, 32, 32), false, Vec2(0, 0), Size(32, 32)},
        {"02.png", Rect(32, 2, 28, 20), true, Vec2(2, -1), Size(32, 22)},
    };
    // The cache key is the full path of the picture. The lookup takes no count, so the pointer
    // stays usable only while the texture cache holds the texture.
    Texture2D* texture = TextureCache::instance().getTextureForKey(dir.file("sheet_tex.png"));
    ASSERT_NE(texture, nullptr);
    for (const auto& e : frames) {
        SCOPED_TRACE(e.name);
        SpriteFrame* f = cache.getSpriteFrameByName(e.name);
        // A fatal check, because the lines below dereference the frame.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRect(), e.rect);
        EXPECT_EQ(f->isRotated(), e.rotated);
        EXPECT_EQ(f->getOffset(), e.offset);
        EXPECT_EQ(f->getOriginalSize(), e.original);
        EXPECT_EQ(f->getTexture(), texture);
    }
    EXPECT_EQ(cache.getSpriteFrameByName("03.png"), nullptr);

    // A single frame added beside the sheet survives the sheet's removal.
    cache.addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 64, 32)), "avatar_1.png");
    // A sheet frame replaced by a single frame no longer belongs to the sheet.
    cache.addSpriteFrame(SpriteFrame::create(texture, Rect(1, 1, 2, 2)), "02.png");
    // Of the sheet's two names only 01.png may vanish here; 02.png was taken over by the single
    // frame just above, and its rect (1,1,2,2) tells the new frame from the sheet's own.
    cache.removeSpriteFramesFromFile(plist);
    EXPECT_EQ(cache.getSpriteFrameByName("01.png"), nullptr);
    ASSERT_NE(cache.getSpriteFrameByName("02.png"), nullptr);
    EXPECT_EQ(cache.getSpriteFrameByName("02.png")->getRect(), Rect(1, 1, 2, 2));
    EXPECT_NE(cache.getSpriteFrameByName("avatar_1.png"), nullptr);
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded(plist));

    // Loading again after removal works; removing all empties the cache.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    // Three names: 01.png and 02.png from the sheet plus avatar_1.png, which outlived the removal.
    EXPECT_EQ(cache.size(), 3u);
    cache.removeSpriteFrames();
    EXPECT_EQ(cache.size(), 0u);
    // Frames made since the first drain are still counted by the pool, and each of them counts the
    // texture. Without this drain the count below would be higher than 1.
    AutoreleasePool::instance().drain();
    // The frames' counts on the texture are gone: only the texture cache holds it.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
}

TEST_F(SpriteFrameCacheTest, Format3AliasesTextureBesideThePlistAndUnusedFrames) {
    auto& cache = SpriteFrameCache::instance();
    const std::string plist = dir.file("icons.plist");
    media_test::writeText(plist, kSheetFormat3);
    // With no texture name in the metadata, the picture is sought under the plist's own name:
    // icons.plist leads to icons.png.
    media_test::writeFile(dir.file("icons.png"), media_test::solidPng(16, 16, 1, 1, 1));

    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    AutoreleasePool::instance().drain();
    SpriteFrame* a = cache.getSpriteFrameByName("a.png");
    ASSERT_NE(a, nullptr);
    // The same pointer, not an equal copy: an alias is a second name for one frame.
    EXPECT_EQ(cache.getSpriteFrameByName("alias_a.png"), a);
    EXPECT_EQ(a->getRect(), Rect(3, 4, 10, 12));
    EXPECT_TRUE(a->isRotated());
    EXPECT_EQ(a->getOffset(), Vec2(1, 1));
    EXPECT_EQ(a->getOriginalSize(), Size(12, 14));
    // The width of 16 identifies icons.png as the picture that was loaded.
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 16);

    // Held from outside: kept by removeUnused, under both names. Released: dropped.
    a->retain();
    cache.addSpriteFrame(SpriteFrame::create(a->getTexture(), Rect(0, 0, 1, 1)), "lonely.png");
    // The pool must let go of the lonely.png frame first; while the pool counts it, the frame
    // would look used and survive the sweep.
    AutoreleasePool::instance().drain();
    cache.removeUnusedSpriteFrames();
    EXPECT_EQ(cache.getSpriteFrameByName("a.png"), a);
    EXPECT_EQ(cache.getSpriteFrameByName("alias_a.png"), a);
    EXPECT_EQ(cache.getSpriteFrameByName("lonely.png"), nullptr);
    // Balances the retain above. Once the next sweep has run, the frame may be gone, so a must not
    // be touched again.
    a->release();
    cache.removeUnusedSpriteFrames();
    // Zero means that the alias went together with a.png; two names for one frame do not keep each
    // other alive.
    EXPECT_EQ(cache.size(), 0u);

    // An explicit texture file wins over the plist's name.
    media_test::writeFile(dir.file("other.png"), media_test::solidPng(20, 20, 1, 1, 1));
    // The same plist has to load again after the sweep emptied the cache. Width 20 can only come
    // from other.png, since icons.png, still beside the plist, is 16 wide.
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist, dir.file("other.png")));
    EXPECT_EQ(cache.getSpriteFrameByName("a.png")->getTexture()->getPixelsWide(), 20);
}

TEST_F(SpriteFrameCacheTest, UnreadableSheetsAddNothing) {
    auto& cache = SpriteFrameCache::instance();
    const std::string noTexture = dir.file("lonely.plist");
    media_test::writeText(noTexture, kSheetFormat3);  // no lonely.png beside it
    std::string badFrame = kSheetFormat2;
    // The text being replaced is 19 characters long. If the sheet literal is edited so that it no
    // longer matches, find gives npos and replace throws, so the test cannot pass on an unbroken
    // sheet. Frame 01.png stays well formed, which lets the size check prove that a sheet is added
    // whole or not at all.
    badFrame.replace(badFrame.find("{{32, 2}, {28, 20}}"), 19, "{{32,2},{28}}");
    media_test::writeText(dir.file("bad.plist"), badFrame);
    // The picture exists, so a missing texture cannot be the reason why bad.plist is refused.
    media_test::writeFile(dir.file("sheet_tex.png"), media_test::solidPng(4, 4, 1, 1, 1));
    media_test::writeText(dir.file("notsheet.plist"), "<plist><array/></plist>");
    std::string format9 = kSheetFormat3;
    format9.replace(format9.find("<integer>3</integer>"), 20, "<integer>9</integer>");
    media_test::writeText(dir.file("format9.plist"), format9);
    // Likewise for format9.plist: its frames and picture are in place, leaving the format number
    // as the only fault.
    media_test::writeFile(dir.file("format9.png"), media_test::solidPng(4, 4, 1, 1, 1));

    // The file missing.plist is never written, which covers the unreadable file itself.
    for (const char* name : {"missing.plist", "lonely.plist", "bad.plist", "notsheet.plist", "format9.plist"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file(name)));
        EXPECT_EQ(cache.size(), 0u);
    }
    // The cast names the overload that takes a texture rather than a file name.
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file("bad.plist"), static_cast<Texture2D*>(nullptr)));
    cache.addSpriteFrame(nullptr, "x");
    EXPECT_EQ(cache.size(), 0u);
}

TEST(PropertyList, ParsesValuesAndRejectsMalformedDocuments) {
    std::string error;
    // The two character references are one character written twice: hexadecimal 3042 is decimal
    // 12354, so both must become the same three UTF-8 bytes, E3 81 82.
    PlistValue v = parsePropertyList(R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
  <key>s</key><string>a &amp; b &lt;&#x3042;&#12354;&gt;</string>
  <key>empty</key><string/>
  <key>i</key><integer> -42 </integer>
  <key>r</key><real>2.5</real>
  <key>t</key><true/>
  <key>arr</key><array><integer>1</integer><dict/><array/></array>
  <key>cdata</key><string><![CDATA[<raw>]]></string>
</dict></plist>)", &error);
    ASSERT_TRUE(v.isDict()) << error;
    EXPECT_EQ(v["s"].asString(), "a & b <\xE3\x81\x82\xE3\x81\x82>");
    // A self-closing string is an empty String value, distinct from the Null that a missing key
    // gives.
    EXPECT_EQ(v["empty"].type(), PlistValue::Type::String);
    // Spaces around a number are accepted, whereas trailing letters, as in 12x below, are an
    // error.
    EXPECT_EQ(v["i"].asInteger(), -42);
    EXPECT_DOUBLE_EQ(v["r"].asNumber(), 2.5);
    EXPECT_TRUE(v["t"].asBool());
    ASSERT_EQ(v["arr"].asArray().size(), 3u);
    EXPECT_TRUE(v["arr"].asArray()[1].isDict());
    EXPECT_EQ(v["cdata"].asString(), "<raw>");
    EXPECT_TRUE(v["missing"].isNull());
    // Indexing a value that is not a dictionary also gives Null, so lookups can be chained without
    // checking each level.
    EXPECT_TRUE(v["s"]["nested"].isNull());

    // Numbers beyond the integer range read as integers saturate; NaN reads as 0.
    struct { const char* doc; int64_t integer; } ranges[] = {
        {"<plist><real>1e300</real></plist>", INT64_MAX},
        {"<plist><real>-1e300</real></plist>", INT64_MIN},
        {"<plist><real>nan</real></plist>", 0},
        {"<plist><real>-7.9</real></plist>", -7},
        {"<plist><string>1e300</string></plist>", INT64_MAX},
    };
    // Besides the limits, the rows pin two conversions: -7.9 is cut towards zero to -7, not
    // rounded down to -8, and a string holding a number can be read as an integer too.
    for (const auto& row : ranges) {
        SCOPED_TRACE(row.doc);
        PlistValue n = parsePropertyList(row.doc, &error);
        ASSERT_FALSE(n.isNull()) << error;
        EXPECT_EQ(n.asInteger(), row.integer);
    }

    // All 100 arrays are closed properly, so that depth, not balance, is what the parser objects
    // to.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    // Each text breaks the grammar in its own way: empty input, unclosed or mismatched tags, a key
    // without a value, a value without a key, bad numbers, bad references, an unknown element, or
    // content after the root.
    const char* bad[] = {
        "",
        "<plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>no key</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><real></real></plist>",
        "<plist><string>a &bogus; b</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><string>unterminated</plist>",
        "<plist><dict></array></plist>",
        "<plist><blob/></plist>",
        "<plist><string>x</string></plist><extra/>",
        "<plist><!-- never closed </plist>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(parsePropertyList(text, &error).isNull());
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(parsePropertyList(deep, &error).isNull());
    // The wording is checked because any other complaint would give Null as well.
    EXPECT_NE(error.find("too deep"), std::string::npos);

    struct Geometry {
        const char* text;
        bool ok;
        Rect rect;
    };
    // Spaces are allowed around numbers, braces and commas, but the nesting and the count of
    // numbers must be exact.
    const Geometry rects[] = {
        {"{{1,2},{3,4}}", true, Rect(1, 2, 3, 4)},
        {"{{ -1.5 , 2 } , { 30 , 40.25 }}", true, Rect(-1.5f, 2, 30, 40.25f)},
        {"{{1,2},{3}}", false, {}},
        {"{{1,2},{3,4,5}}", false, {}},
        {"{{1,2},{3,4}", false, {}},
        {"1,2,3,4", false, {}},
        {"{{a,2},{3,4}}", false, {}},
    };
    for (const auto& g : rects) {
        SCOPED_TRACE(g.text);
        Rect r;
        EXPECT_EQ(parsePlistRect(g.text, r), g.ok);
        // On failure only the return value is checked; what r holds then is left open.
        if (g.ok) {
            EXPECT_EQ(r, g.rect);
        }
    }
    Vec2 p;
    EXPECT_TRUE(parsePlistVec2("{3,-4}", p));
    EXPECT_EQ(p, Vec2(3, -4));
    Size s;
    // One number where two are needed is refused, just as for a rect.
    EXPECT_FALSE(parsePlistSize("{3}", s));
}
