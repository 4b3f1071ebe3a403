// The avatar texture cache without GL: the folder of an id, the setting text, the hair
// rule and the layer pictures, and prepare's cache decisions (a hit writes only the time
// stamp and composes nothing; a miss writes the setting and both textures and answers
// once, after the back texture).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AvatarFixture.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "base/Log.h"
#include "mesh2d_app/AvatarComposition.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_app/Mesh2DAppNpcModel.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;
using namespace AvatarComposition;

namespace {

// The order of the numbers carries the meaning: hair, eye, mouth, head, upper body, lower body.
// The tests below rely on it, for example when they take the fourth number as the head.
AvatarPartList parts(std::vector<int> numbers) {
    AvatarPartList list;
    for (int n : numbers) list.insert(n);
    return list;
}

// A file that cannot be opened gives an empty string, so a comparison with the expected text fails
// without an exception. Binary mode keeps line endings as they are on disk.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AvatarCompositionFolder, PathOfAnId) {
    struct Case {
        int id;
        const char* path;
    };
    // The group folder is the id divided by 10000 and cut toward zero: 123456 gives 12, -1 gives 0
    // and -10001 gives -1. The cases sit on both sides of the step from 9999 to 10000.
    const std::vector<Case> cases = {
        {9999, "Resources/Mesh2D/0/9999/"},   {10000, "Resources/Mesh2D/1/10000/"},
        {123456, "Resources/Mesh2D/12/123456/"}, {0, "Resources/Mesh2D/0/0/"},
        {-1, "Resources/Mesh2D/0/-1/"},        {-10001, "Resources/Mesh2D/-1/-10001/"},
    };
    for (const Case& c : cases) EXPECT_EQ(folderPath(kUserBase, c.id), c.path) << c.id;
    EXPECT_EQ(folderPath(kNpcBase, 20005), "Resources/Mesh2D/npc/2/20005/");
}

TEST(AvatarCompositionFolder, SettingTextKeepsTheNumbersAsGiven) {
    // The sex comes first, then the six part numbers in list order. The cache compares looks
    // through this text, so a change in its form would make folders written earlier miss.
    EXPECT_EQ(settingText(1, parts({3, 1, 2, 0, 10, 11})), "1,3,1,2,0,10,11");
    // The hair rule changes the picture, never the recorded number.
    EXPECT_EQ(settingText(2, parts({31, 1, 2, 5, 10, 11})), "2,31,1,2,5,10,11");
    EXPECT_EQ(settingText(0, parts({-1, 0, 0, 0, 0, 0})), "0,-1,0,0,0,0,0");
}

TEST(AvatarCompositionFolder, HairRule) {
    struct Case {
        int sex;
        int hair, head;
        int picture;
    };
    // Sex 2 with head 5 takes picture 270 + hair % 30: 31 gives 271, 29 and 59 both give 299, and
    // 0 and 30 both give 270. With another sex or another head the hair number stays as it is, as
    // in the rows that expect 31.
    const std::vector<Case> cases = {
        {2, 31, 5, 271}, {2, 31, 4, 31}, {1, 31, 5, 31}, {0, 31, 5, 31},
        {2, 0, 5, 270},  {2, 29, 5, 299}, {2, 30, 5, 270}, {2, 59, 5, 299},
    };
    for (const Case& c : cases) {
        const AvatarPartList p = parts({c.hair, 1, 1, c.head, 1, 1});
        EXPECT_EQ(hairPictureNumber(c.sex, p), c.picture) << c.sex << " " << c.hair << " " << c.head;
        // Guards the loop below: if the hair layer (index 5) were missing, the comparison inside
        // would not run and the case would pass unnoticed.
        bool found = false;
        for (const Layer& l : layers("forward", c.sex, p, true)) {
            if (l.index == 5) {
                EXPECT_EQ(l.picture, "hair/" + sexWord(c.sex) + "/" + std::to_string(c.picture) + ".png");
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
    // Non-player characters have no such rule.
    for (const Layer& l : layers("forward", 2, parts({31, 1, 1, 5, 1, 1}), false)) {
        if (l.index == 5) {
            EXPECT_EQ(l.picture, "hair/woman/31.png");
        }
    }
}

TEST(AvatarCompositionFolder, LayersOfBothViews) {
    // Six different numbers, so a part read from the wrong position shows up as a wrong path.
    const AvatarPartList p = parts({3, 4, 5, 6, 7, 8});
    const std::vector<std::string> forward = {"body.png",        "clothes/man/8/lower_body.png",
                                              "clothes/man/7/upper_body.png", "eye/man/4.png",
                                              "mouth/man/5.png", "hair/man/3.png",
                                              "clothes/man/6/head.png"};
    std::vector<std::string> got;
    std::vector<int> indexes;
    for (const Layer& l : layers("forward", 1, p, true)) {
        got.push_back(l.picture);
        indexes.push_back(l.index);
    }
    EXPECT_EQ(got, forward);
    // The index names the layer and is not a running count: the back view below leaves out eye and
    // mouth (3 and 4), and its hair and head keep 5 and 6.
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    got.clear();
    indexes.clear();
    for (const Layer& l : layers("back", 2, p, true)) {
        got.push_back(l.picture);
        indexes.push_back(l.index);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"body.png", "clothes/woman/8/lower_body.png",
                                             "clothes/woman/7/upper_body.png", "hair/woman/3.png",
                                             "clothes/woman/6/head.png"}));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 5, 6}));
    EXPECT_EQ(maskPicture(2, p), "clothes/woman/6/mask.png");
}

// prepare on the engine without GL: the files, the answer and the callback.
class PrepareTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log switch is static and outlives the test, so TearDown turns it off again. The
        // tests that read log lines need it on.
        QelConsoleUtil::setVisibleLog(true);
        for (const char* view : {"forward", "back"}) {
            const std::string dir = env.pictureFolder(view);
            avatar_fixture::writeSolidPng(dir + "body.png", 8, 8, {200, 150, 120, 255});
        }
    }
    void TearDown() override { QelConsoleUtil::setVisibleLog(false); }

    std::string folder(int id) const { return env.writable() + folderPath(kUserBase, id); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    }
    /// prepare, then enough frames for the saves and their callbacks; the callbacks' paths.
    bool prepareAndWait(int id, int sex, const AvatarPartList& p, std::vector<std::string>* calls) {
        // The callback runs during the frames below, not inside prepare, so the vector behind
        // calls must outlive this whole method.
        const bool hit = Mesh2DAppModel::prepare(id, sex, p, [calls, this, id](vantor::RenderTexture* rt, const std::string& path) {
            EXPECT_NE(rt, nullptr);
            // Both files are there when the answer comes.
            EXPECT_TRUE(fs::exists(folder(id) + kForwardTexture));
            EXPECT_TRUE(fs::exists(folder(id) + kBackTexture));
            calls->push_back(path);
        });
        frames(3);
        return hit;
    }

    avatar_fixture::AvatarEnvironment env;
};

TEST_F(PrepareTest, FirstCallComposesBothTexturesAndAnswersOnceAfterTheBack) {
    std::vector<std::string> calls;
    vantor::LogCapture log;
    // Taken before the call, so the stamp can be bracketed between two readings of the clock
    // instead of compared with a fixed time.
    const int before = getNowTime();
    EXPECT_FALSE(prepareAndWait(9999, 1, parts({3, 1, 2, 0, 10, 11}), &calls));
    const std::string dir = folder(9999);
    EXPECT_EQ(dir, env.writable() + "Resources/Mesh2D/0/9999/");
    EXPECT_EQ(calls, (std::vector<std::string>{dir + kBackTexture}));
    EXPECT_EQ(readFile(dir + "setting.txt"), "1,3,1,2,0,10,11");
    // stoi stops at the first character that is not a digit and would accept a trailing newline;
    // the comparison with to_string further down catches that.
    const int stamp = std::stoi(readFile(dir + "time.txt"));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, getNowTime());
    EXPECT_EQ(readFile(dir + "time.txt"), std::to_string(stamp)) << "decimal digits, no newline";
    EXPECT_TRUE(log.contains("setting_text=1,3,1,2,0,10,11"));
    EXPECT_TRUE(log.contains("setting_text_old="));
    EXPECT_TRUE(log.contains("avatar composition:input_filename=download/Avatar/forward/eye/man/1.png"));
    EXPECT_TRUE(log.contains("avatar composition:output_filename=Resources/Mesh2D/0/9999/back1.512/texture_00.png"));
    // The back view must not even try to load an eye picture, which a look at the finished texture
    // alone could not tell.
    EXPECT_FALSE(log.contains("avatar composition:input_filename=download/Avatar/back/eye/"));
}

TEST_F(PrepareTest, CacheHitAndMiss) {
    const AvatarPartList look = parts({3, 1, 2, 0, 10, 11});
    struct Case {
        const char* title;
        // Damages the cached folder before the second prepare; a null function leaves it alone.
        std::function<void(const std::string& folder)> change;
        int sex;
        AvatarPartList parts;
        bool hit;
        const char* setting;
    };
    const std::vector<Case> cases = {
        {"same look, both pictures there", nullptr, 1, look, true, "1,3,1,2,0,10,11"},
        {"back picture deleted", [](const std::string& d) { fs::remove(d + kBackTexture); }, 1, look, false,
         "1,3,1,2,0,10,11"},
        {"front picture deleted", [](const std::string& d) { fs::remove(d + kForwardTexture); }, 1, look, false,
         "1,3,1,2,0,10,11"},
        {"sex changed", nullptr, 2, look, false, "2,3,1,2,0,10,11"},
        {"a part changed", nullptr, 1, parts({3, 1, 2, 0, 10, 12}), false, "1,3,1,2,0,10,12"},
        {"setting file gone", [](const std::string& d) { fs::remove(d + "setting.txt"); }, 1, look, false,
         "1,3,1,2,0,10,11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> calls;
        // Fills the cache with the base look. This must be a miss, so every case has to start
        // without the folder, which is why the loop removes it at its end.
        ASSERT_FALSE(prepareAndWait(42, 1, look, &calls));  // the cache holds the base look
        ASSERT_EQ(calls.size(), 1u);
        calls.clear();
        if (c.change) c.change(folder(42));
        // With the old stamp gone, finding the file afterwards proves that the second call wrote
        // it, even when that call was a hit.
        fs::remove(folder(42) + "time.txt");
        EXPECT_EQ(prepareAndWait(42, c.sex, c.parts, &calls), c.hit);
        // A hit is reported by the return value alone and the callback stays silent; a miss calls
        // it once.
        EXPECT_EQ(calls.size(), c.hit ? 0u : 1u);
        EXPECT_EQ(readFile(folder(42) + "setting.txt"), c.setting);
        EXPECT_TRUE(fs::exists(folder(42) + "time.txt")) << "rewritten on every call";
        EXPECT_TRUE(fs::exists(folder(42) + kForwardTexture));
        EXPECT_TRUE(fs::exists(folder(42) + kBackTexture));
        fs::remove_all(folder(42));
    }
}

TEST_F(PrepareTest, ALookAskedForAgainBeforeItIsWrittenIsComposedAgain) {
    // The first call already wrote the new setting text, but its pictures come with the
    // frame: a second call must not take the old pictures for the new look.
    std::vector<std::string> calls;
    // Leaves a complete folder of an older look behind, with both pictures present, so that file
    // existence alone could mislead the next calls.
    ASSERT_FALSE(prepareAndWait(44, 1, parts({1, 1, 1, 1, 1, 1}), &calls));
    auto record = [&](vantor::RenderTexture*, const std::string& path) { calls.push_back(path); };
    EXPECT_FALSE(Mesh2DAppModel::prepare(44, 1, parts({1, 1, 1, 1, 2, 1}), record));
    EXPECT_FALSE(Mesh2DAppModel::prepare(44, 1, parts({1, 1, 1, 1, 2, 1}), record));
    frames(3);
    // One answer from the first look and one from each of the two misses: neither request swallows
    // the other.
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_TRUE(Mesh2DAppModel::prepare(44, 1, parts({1, 1, 1, 1, 2, 1}), record)) << "written: a hit again";
}

TEST_F(PrepareTest, AnEmptyCallbackStillComposes) {
    EXPECT_FALSE(Mesh2DAppModel::prepare(7, 1, parts({1, 1, 1, 1, 1, 1}), nullptr));
    frames(3);
    EXPECT_TRUE(fs::exists(folder(7) + kForwardTexture));
    EXPECT_TRUE(fs::exists(folder(7) + kBackTexture));
}

TEST_F(PrepareTest, TheCallersListIsNotChanged) {
    // Sex 2 with head 5 triggers the hair rule, which draws picture 271 for hair 31. The caller's
    // list must still say 31 afterwards.
    AvatarPartList look = parts({31, 1, 1, 5, 1, 1});
    Mesh2DAppModel::prepare(8, 2, look, nullptr);
    EXPECT_EQ(look.at(0), 31);
    EXPECT_EQ(look.size(), 6);
    // Runs the frames in which the composition is written, while the fixture's folders still
    // exist.
    frames(3);
}

TEST_F(PrepareTest, AFolderWithThePauseBackMotionIsNotCreated) {
    // The marker file stands for a folder that comes ready-made: prepare makes none, so
    // the texture writes (which make their own folders) are what appears.
    const std::string dir = folder(5);
    fs::create_directories(dir + "motions");
    std::ofstream(dir + "motions/pause_back.mtn") << "";
    EXPECT_FALSE(Mesh2DAppModel::prepare(5, 1, parts({1, 1, 1, 1, 1, 1}), nullptr));
    // The time stamp is written inside the call itself, while the texture folders appear with the
    // frames.
    EXPECT_TRUE(fs::exists(dir + "time.txt"));
    EXPECT_FALSE(fs::exists(dir + "forward1.512")) << "nothing made before the frame";
    frames(3);
    EXPECT_TRUE(fs::exists(dir + kBackTexture));
}

TEST_F(PrepareTest, NonPlayerCharactersHaveTheirOwnFolderAndNoHairRule) {
    vantor::LogCapture log;
    std::vector<std::string> calls;
    // Hair 31 with sex 2 and head 5 is the very input that gives picture 271 for a player, so the
    // log lines below tell the two rules apart.
    EXPECT_FALSE(Mesh2DAppNpcModel::prepare(3, 2, parts({31, 1, 1, 5, 1, 1}),
                                            [&](vantor::RenderTexture*, const std::string& path) { calls.push_back(path); }));
    frames(3);
    const std::string dir = env.writable() + "Resources/Mesh2D/npc/0/3/";
    EXPECT_EQ(calls, (std::vector<std::string>{dir + kBackTexture}));
    EXPECT_EQ(readFile(dir + "setting.txt"), "2,31,1,1,5,1,1");
    EXPECT_TRUE(log.contains("base_dir=" + dir));
    EXPECT_TRUE(log.contains("input_filename=download/Avatar/forward/hair/woman/31.png"));
    EXPECT_FALSE(log.contains("hair/woman/271.png"));
    // The same id 3 used as a player would map to this other folder; sharing it would let the two
    // overwrite each other's look.
    EXPECT_FALSE(fs::exists(folder(3))) << "not the player's folder";
}

}  // namespace
