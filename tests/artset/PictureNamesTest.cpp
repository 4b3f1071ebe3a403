// Every picture the avatar, sign-up and town screens name for the looks, items and towns
// of the art set is in the generated tree: the composition's layers (the game's own
// AvatarComposition), the dress-up thumbnails (ChangeAvatarLayer::getAvatarFileName), the
// sign-up costume pictures, the pictures of the towns of towns.json and the stamps. The
// part pictures keep to the texture regions the model reads, and the variants of a part
// differ visibly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ArtSet.h"
#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"
#include "base/Log.h"
#include "image/Image.h"
#include "mesh2d_app/AvatarComposition.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string sourceDir() {
    const char* d = std::getenv("QM_SOURCE_DIR");
    return d ? d : ".";
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    unsigned char alpha(int x, int y) const { return rgba[(size_t(y) * width + x) * 4 + 3]; }
};

std::unique_ptr<Picture> load(const std::string& path) {
    vantor::Image image;
    if (!image.initWithImageFile(path)) return nullptr;
    auto p = std::make_unique<Picture>();
    p->width = image.getWidth();
    p->height = image.getHeight();
    p->rgba.assign(image.getData(), image.getData() + image.getDataLen());
    if (p->rgba.size() != size_t(p->width) * p->height * 4) return nullptr;
    return p;
}

// Of the pixels that either of two pictures of one size draws, the share where they
// differ clearly.
float differingShare(const Picture& a, const Picture& b) {
    size_t differ = 0, drawn = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        if (a.rgba[i + 3] < 16 && b.rgba[i + 3] < 16) continue;
        ++drawn;
        int d = 0;
        for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        if (d > 40) ++differ;
    }
    return drawn ? float(differ) / float(drawn) : 0.f;
}

class ArtSetPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* tree = std::getenv("QM_ARTSET_DIR");
        root = tree ? std::string(tree) + "/" : std::string();
        std::string error;
        ASSERT_TRUE(artset::readCatalogue(readText(sourceDir() + "/tools/artset/avatar.json"), catalogue, error)) << error;
        ASSERT_TRUE(artset::readTowns(readText(sourceDir() + "/tools/artset/towns.json"), towns, error)) << error;
        ASSERT_TRUE(artset::readStamps(readText(sourceDir() + "/tools/artset/stamps.json"), stamps, error)) << error;
    }
    void SetUp() override { ASSERT_TRUE(fs::is_directory(root + "download")) << "no art set at " << root; }

    // Checks that the picture exists with that size; gives it for further checks.
    std::unique_ptr<Picture> expectPicture(const std::string& rel, int width, int height) {
        std::unique_ptr<Picture> p = load(root + rel);
        EXPECT_TRUE(p) << rel << " is not in the set";
        if (p) {
            EXPECT_EQ(p->width, width) << rel;
            EXPECT_EQ(p->height, height) << rel;
        }
        return p;
    }

    static std::string root;
    static artset::Catalogue catalogue;
    static std::vector<artset::Town> towns;
    static std::vector<artset::StampPackage> stamps;
    vantor::LogCapture quiet;
};
std::string ArtSetPictures::root;
artset::Catalogue ArtSetPictures::catalogue;
std::vector<artset::Town> ArtSetPictures::towns;
std::vector<artset::StampPackage> ArtSetPictures::stamps;

int sexNumber(const artset::SexParts& s) { return s.word == "woman" ? 2 : 1; }

// Looks that try every part number of a sex once, each on the default look, and every
// hair under the head item that swaps it.
std::vector<AvatarPartList> looksOf(const artset::Catalogue& c, const artset::SexParts& s) {
    std::vector<AvatarPartList> looks;
    auto look = [](std::vector<int> p) {
        AvatarPartList l;
        for (int v : p) l.push_back(v);
        return l;
    };
    for (int h : artset::hairNumbers(c, s))
        if (h < 270) {
            looks.push_back(look({h, 1, 1, 36, 36, 36}));
            looks.push_back(look({h, 1, 1, 5, 36, 36}));
        }
    for (size_t e = 1; e <= s.eyes.size(); ++e) looks.push_back(look({1, int(e), 1, 36, 36, 36}));
    for (size_t m = 1; m <= s.mouths.size(); ++m) looks.push_back(look({1, 1, int(m), 36, 36, 36}));
    for (const artset::Costume& k : s.costumes) looks.push_back(look({1, 1, 1, k.number, k.number, k.number}));
    return looks;
}

TEST_F(ArtSetPictures, TheCompositionFindsEveryLayerOfEveryLook) {
    for (const artset::SexParts& s : catalogue.sexes) {
        for (const AvatarPartList& parts : looksOf(catalogue, s)) {
            for (const char* view : {"forward", "back"}) {
                for (const AvatarComposition::Layer& layer : AvatarComposition::layers(view, sexNumber(s), parts, true)) {
                    const std::string rel = std::string(AvatarComposition::kPictureRoot) + view + "/" + layer.picture;
                    EXPECT_TRUE(fs::is_regular_file(root + rel)) << rel;
                }
            }
        }
    }
    // The head items that hide the hair above them carry a mask in both views.
    for (const char* view : {"forward", "back"})
        for (const char* sex : {"man", "woman"})
            for (int head : {2, 5})
                EXPECT_TRUE(fs::is_regular_file(root + "download/Avatar/" + view + "/clothes/" + sex + "/" +
                                                std::to_string(head) + "/mask.png"))
                    << view << " " << sex << " " << head;
}

TEST_F(ArtSetPictures, EveryNonPlayerLookOfTheTownsIsComposable) {
    int npcs = 0;
    for (const artset::Town& t : towns) {
        for (const artset::TownNpc& n : t.npcs) {
            AvatarPartList parts;
            for (int p : n.parts) parts.push_back(p);
            for (const char* view : {"forward", "back"})
                for (const AvatarComposition::Layer& layer : AvatarComposition::layers(view, n.sex, parts, false)) {
                    const std::string rel = std::string(AvatarComposition::kPictureRoot) + view + "/" + layer.picture;
                    EXPECT_TRUE(fs::is_regular_file(root + rel)) << "town " << t.id << " npc " << n.id << ": " << rel;
                }
            ++npcs;
        }
    }
    EXPECT_GE(npcs, 4);
}

TEST_F(ArtSetPictures, EveryListedItemHasItsThumbnails) {
    for (const artset::SexParts& s : catalogue.sexes) {
        std::vector<std::pair<std::string, int>> items;
        for (int h : artset::hairNumbers(catalogue, s))
            if (h < 270) items.push_back({"hair", h});
        for (size_t e = 1; e <= s.eyes.size(); ++e) items.push_back({"eye", int(e)});
        for (size_t m = 1; m <= s.mouths.size(); ++m) items.push_back({"mouth", int(m)});
        for (const artset::Costume& k : s.costumes) {
            for (const char* c : {"head", "upper_body", "lower_body"}) items.push_back({c, k.number});
            if (k.setBody) items.push_back({"set_body", k.number});
        }
        for (const auto& [category, number] : items) {
            // The dress-up screen's own names; 200 x 200 cells shown at 0.65.
            expectPicture(ChangeAvatarLayer::getAvatarFileName(category, s.word, std::to_string(number)), 200, 200);
        }
        // The sign-up's costume strip and gacha result pieces.
        for (const artset::Costume& k : s.costumes) {
            const std::string dir = "download/Avatar/thumbnail/clothes/" + s.word + "/" + std::to_string(k.number) + "/";
            expectPicture(dir + "all.png", 200, 300);
            for (const char* piece : {"head.png", "set_body.png", "upper_body.png", "lower_body.png"})
                expectPicture(dir + piece, 200, 200);
        }
    }
}

// The texture regions the common model cuts into meshes, and its three cells.
bool readByTheModel(int x, int y) {
    using namespace artset::layout;
    const Box boxes[] = {kHead, kTorso, kArmL, kArmR, kLegL, kLegR,
                         {kBackHair.x0 + kBackHairShift, kBackHair.y0, kBackHair.x1 + kBackHairShift, kBackHair.y1},
                         {kEyeL.x0, kEyeL.y0 + kEyeOpenShift, kEyeR.x1, kEyeR.y1 + kEyeOpenShift},
                         {kEyeL.x0, kEyeL.y0 + kEyeClosedShift, kEyeR.x1, kEyeR.y1 + kEyeClosedShift}};
    for (const Box& b : boxes)
        if (x + 0.5f >= b.x0 && x + 0.5f <= b.x1 && y + 0.5f >= b.y0 && y + 0.5f <= b.y1) return true;
    return false;
}

TEST_F(ArtSetPictures, PartPicturesKeepToTheRegionsTheModelReads) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root + "download/Avatar")) {
        const std::string rel = fs::relative(entry.path(), root).generic_string();
        if (!entry.is_regular_file() || rel.find("/thumbnail/") != std::string::npos) continue;
        if (rel.find("/mask.png") != std::string::npos) continue;  // erases, draws nothing
        std::unique_ptr<Picture> p = load(entry.path().string());
        ASSERT_TRUE(p) << rel;
        ASSERT_EQ(p->width, 512) << rel;
        ASSERT_EQ(p->height, 512) << rel;
        int outside = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (p->alpha(x, y) > 16 && !readByTheModel(x, y)) ++outside;
        EXPECT_EQ(outside, 0) << rel << " draws where no mesh of the model reads";
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

TEST_F(ArtSetPictures, VariantsOfAPartDifferAtAGlance) {
    struct Case {
        const char* a;
        const char* b;
        const char* why;
        float share = 0.2f;  // of the drawn pixels, at least this many differ clearly
    };
    const Case cases[] = {
        {"forward/hair/woman/1.png", "forward/hair/woman/31.png", "two hair types"},
        {"forward/hair/man/1.png", "forward/hair/man/5.png", "one hair type in two colours"},
        {"forward/hair/woman/1.png", "forward/hair/man/1.png", "the sexes' first hair"},
        {"forward/eye/man/1.png", "forward/eye/man/2.png", "two eyes"},
        {"forward/mouth/woman/1.png", "forward/mouth/woman/3.png", "two mouths"},
        {"forward/clothes/man/1/upper_body.png", "forward/clothes/man/2/upper_body.png", "two shirts"},
        {"forward/clothes/woman/1/lower_body.png", "forward/clothes/woman/4/lower_body.png", "skirt and trousers"},
        {"forward/clothes/man/1/head.png", "forward/clothes/man/5/head.png", "cap and hat"},
        {"forward/hair/woman/1.png", "back/hair/woman/1.png", "the hair from the front and from behind", 0.1f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Picture> a = load(root + "download/Avatar/" + c.a), b = load(root + "download/Avatar/" + c.b);
        ASSERT_TRUE(a && b) << c.why;
        EXPECT_GT(differingShare(*a, *b), c.share) << c.why << ": " << c.a << " and " << c.b;
    }
    // Whole looks: two players with different parts differ over much of the figure.
    const artset::Look one{"woman", {1, 1, 1, 1, 1, 1}}, other{"woman", {62, 3, 2, 6, 6, 6}};
    for (artset::View v : {artset::View::Forward, artset::View::Back}) {
        artset::Canvas x = artset::composeTexture(catalogue, one, v), y = artset::composeTexture(catalogue, other, v);
        Picture px{512, 512, x.rgba()}, py{512, 512, y.rgba()};
        EXPECT_GT(differingShare(px, py), 0.2f);
    }
}

TEST_F(ArtSetPictures, TheHatHidesTheHairAboveItsBrim) {
    // Hair 61 (a bob) under the wide hat: the composition swaps the hair for the tucked one
    // and the mask erases what stands above the brim, so the crown shows the hat only.
    const artset::Look hat{"woman", {61, 1, 1, 5, 5, 5}};
    artset::Canvas t = artset::composeTexture(catalogue, hat, artset::View::Forward);
    std::unique_ptr<Picture> hatPicture = load(root + "download/Avatar/forward/clothes/woman/5/head.png");
    ASSERT_TRUE(hatPicture);
    int hairAbove = 0;
    for (int y = 86; y < 120; ++y)
        for (int x = 186; x < 326; ++x)
            if (t.rgba()[(size_t(y) * 512 + x) * 4 + 3] > 16 && hatPicture->alpha(x, y) < 16) ++hairAbove;
    EXPECT_EQ(hairAbove, 0);
}

TEST_F(ArtSetPictures, EveryTownPictureIsThereAndTheRoadsFollowTheConnections) {
    ASSERT_EQ(towns.size(), 2u);
    for (const artset::Town& t : towns) {
        SCOPED_TRACE("town " + std::to_string(t.id));
        std::vector<std::string> folders = {""};
        if (!t.event.empty()) folders.push_back(t.event + "/");
        for (const std::string& folder : folders) {
            // The town layer's names: background, buildings, animations under the event folder.
            std::unique_ptr<Picture> map =
                expectPicture("download/Town/back/" + folder + "back" + std::to_string(t.id) + "_0.png", t.width, t.height);
            for (const artset::TownBuilding& b : t.buildings)
                EXPECT_TRUE(fs::is_regular_file(root + "download/Town/back/" + folder + b.filename)) << b.filename;
            for (const artset::TownAnimation& a : t.animations)
                EXPECT_TRUE(fs::is_regular_file(root + "download/Town/animation/" + folder + a.name + "/" + a.name + ".ssbp"))
                    << a.name;
            if (!map) continue;
            // Along every connection lies road: sandy or stone pixels, not grass (most of
            // five places along it; an edge of a square may cross one).
            for (const auto& [a, b] : t.connections) {
                int road = 0;
                for (float f : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) {
                    const float mx = t.points[a].first + (t.points[b].first - t.points[a].first) * f;
                    const float my = t.height - (t.points[a].second + (t.points[b].second - t.points[a].second) * f);
                    const unsigned char* px = &map->rgba[(size_t(my) * map->width + size_t(mx)) * 4];
                    if (px[0] > 180 && px[0] + 40 > px[1] && px[2] > 100) ++road;
                }
                EXPECT_GE(road, 4) << "connection " << a << "-" << b;
            }
            // And well away from every road and point the picture is no road.
            const unsigned char* corner = &map->rgba[(size_t(40) * map->width + 40) * 4];
            EXPECT_LT(int(corner[0]), 180) << "the corner of the map";
        }
        for (const artset::TownThread& b : t.threads)
            EXPECT_TRUE(fs::is_regular_file(root + "download/Town/category/subcategory" + std::to_string(b.id) + ".png"));
    }
}

TEST_F(ArtSetPictures, EveryStampIsThereUnderItsPackage) {
    for (const artset::StampPackage& p : stamps) {
        const std::string dir = "download/stamp/" + std::to_string(p.id) + "/";
        for (size_t i = 1; i <= p.stamps.size(); ++i) {
            const std::string path = dir + std::to_string(i) + ".png";
            expectPicture(path, 280, 280);
            // The chat reads the package from the path's third piece.
            std::stringstream pieces(path);
            std::string piece;
            for (int k = 0; k < 3; ++k) std::getline(pieces, piece, '/');
            EXPECT_EQ(piece, std::to_string(p.id));
        }
        expectPicture(dir + "thumbnail.png", 120, 120);
        expectPicture(dir + "thumbnail_gray.png", 120, 120);
        expectPicture(dir + "preview.png", 240, 240);
    }
}

}  // namespace
