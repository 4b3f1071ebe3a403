// The sign-up scene: the avatar list request, the step table with its slides, the busy
// flag and the back moves, the record's start values and the preview per step.
#include <gtest/gtest.h>

#include "RegistrationTestSupport.h"
#include "Scene/AllTown/AllTownScene.h"
#include "Scene/SignUp/Layer/RegistrationChoiceGachaLayer.h"
#include "Scene/SignUp/Layer/RegistrationConfirmLayer.h"
#include "Scene/SignUp/Layer/RegistrationFinishLayer.h"
#include "base/Log.h"
#include "Scene/SignUp/Layer/RegistrationGachaAnimationLayer.h"
#include "Scene/SignUp/Layer/RegistrationSelectAvatarLayer.h"
#include "Tools/Helpers.h"
#include "mesh2d_app/Mesh2DAppModel.h"

using registrationtest::RegistrationTest;
using vantor::Vec2;

namespace {

// Where the four sliding steps stand, in visible widths.
std::vector<float> slots(RegistrationScene* s, float width) {
    // The steps must already be built, because the children are dereferenced without a check.
    // Dividing by the visible width makes the result independent of the frame: a step at x = -720
    // with a width of 720 gives -1, one place left of the current step.
    std::vector<float> out;
    for (int tag = 101; tag <= 104; ++tag) out.push_back(s->getChildByTag(tag)->getPosition().x / width);
    return out;
}

} // namespace

TEST_F(RegistrationTest, RecordStartsFromTheStoredAccount) {
    struct Case {
        const char* stored;
        int id;
    };
    for (const Case& c : {Case{"12345", 12345}, Case{"", 0}, Case{"x9", 0}}) {
        // Stored before the scene is created, so that the new record starts from this value. Text
        // that is empty or does not start with a digit ends up as id 0.
        SaveData::saveString("user_master_id", c.stored);
        vantor::RefPtr<RegistrationScene> s(RegistrationScene::create());
        EXPECT_EQ(s->getUserMasterId(), c.id) << c.stored;
        EXPECT_EQ(s->getUserName(), "");
        EXPECT_EQ(s->getSex(), -1);
        // A fresh record has no sex yet, which is written as -1. Comparing the whole line also
        // pins the order and the separators of the logged text.
        EXPECT_EQ(s->recordLine(), "user_data:id=" + std::to_string(c.id) + ",name=,sex=-1,avatar=1,1,1 0,0,0");
        EXPECT_EQ(s->getSetBodyFlg(), 0);
        EXPECT_EQ(s->getName(), "RegistrationScene");
    }
}

TEST_F(RegistrationTest, NothingShowsUntilTheListArrivesAndAFailedListKeepsTheSceneEmpty) {
    director()->replaceScene(RegistrationScene::createScene());
    frame();
    auto* s = dynamic_cast<RegistrationScene*>(director()->getRunningScene()->getChildByName("RegistrationScene"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSteps().size(), 0);
    // Finding the call by its full address checks the query too, and the single match shows that
    // opening the scene asks for the list once.
    const auto calls = callsTo(std::string(kHost) + "user/get_avatar_list.php?a=a&resource_version=7&application_version=1.01&os=android");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(http->call(calls[0]).method, vantor::HttpRequest::Type::GET);
    ASSERT_TRUE(http->respond(calls[0], 500, ""));
    frame();
    // Still zero, as before the reply: a failed list builds no step, so no step name is set
    // either.
    EXPECT_EQ(s->getSteps().size(), 0);
    EXPECT_EQ(s->getLayerName(), "");
}

TEST_F(RegistrationTest, AReplyWithoutAListStillOpensTheFirstStep) {
    ASSERT_NE(startSignUp("{\"other\":1}"), nullptr);
    EXPECT_EQ(signUp->getLayerName(), "name_layer");
    EXPECT_EQ(signUp->getSteps().size(), 7);
    // The list stays a JSON object even when the reply has none, and the face step then opens with
    // an empty strip.
    EXPECT_TRUE(signUp->getAvatarList().is_object());
    moveTo("avatar_layer");
    EXPECT_EQ(step<RegistrationSelectAvatarLayer>(1)->getThumbnails().size(), 0);
}

TEST_F(RegistrationTest, StepTableSlidesBusyFlagAndBackMoves) {
    ASSERT_NE(startDefault(), nullptr);
    for (int i = 0; i < 7; ++i) {
        vantor::Node* layer = signUp->getChildByTag(101 + i);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLocalZOrder(), 101);
        EXPECT_EQ(layer, signUp->getSteps()[i]);
        // The first four steps are the sliding ones and are visible from the start, side by side.
        // The later three stay hidden until a move reaches them.
        EXPECT_EQ(layer->isVisible(), i < 4) << i;
    }
    struct Move {
        char op;  // n: moveNext, p: movePrevious
        const char* name;
        std::vector<float> slots;
        bool preview;  // the preview is shown 0.25 s after the move
    };
    // The current step stands at 0 and its neighbours one width apart, so at confirm_layer the
    // four stand at -2, -1, 0 and 1. The move to animation_layer pushes the whole row once more,
    // which leaves choice_layer at -1 and no sliding step in view.
    const std::vector<Move> moves = {
        {'n', "avatar_layer", {-1, 0, 1, 2}, true},  {'p', "name_layer", {0, 1, 2, 3}, false},
        {'n', "avatar_layer", {-1, 0, 1, 2}, true},  {'n', "confirm_layer", {-2, -1, 0, 1}, true},
        {'p', "avatar_layer", {-1, 0, 1, 2}, true},  {'n', "confirm_layer", {-2, -1, 0, 1}, true},
        {'n', "choice_layer", {-3, -2, -1, 0}, false}, {'n', "animation_layer", {-4, -3, -2, -1}, false},
    };
    EXPECT_EQ(slots(signUp, 720), (std::vector<float>{0, 1, 2, 3}));
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        m.op == 'n' ? signUp->moveNext() : signUp->movePrevious();
        EXPECT_EQ(signUp->getLayerName(), m.name);
        // The name changes at once while the slide still runs. The three waits of 0.1 s add up: at
        // 0.1 s moves are dropped, at 0.2 s the slide is over, and at 0.3 s the preview delay of
        // 0.25 s has passed.
        EXPECT_TRUE(signUp->isBusy());
        // A second move during the slide is dropped, not queued.
        advance(0.1f);
        signUp->moveNext();
        signUp->movePrevious();
        EXPECT_EQ(signUp->getLayerName(), m.name);
        advance(0.1f);
        EXPECT_FALSE(signUp->isBusy());
        EXPECT_EQ(slots(signUp, 720), m.slots);
        advance(0.1f);
        EXPECT_EQ(signUp->getPreviewModel() != nullptr, m.preview);
    }
    EXPECT_TRUE(signUp->getChildByTag(105)->isVisible());
    // The row of moves ended on the fifth step, so the sixth has not been reached and must still
    // be hidden.
    EXPECT_FALSE(signUp->getChildByTag(106)->isVisible());
}

TEST_F(RegistrationTest, ABackMoveKeepsTheFaceStepAsItWasLeft) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("avatar_layer");
    auto* face = step<RegistrationSelectAvatarLayer>(1);
    // The pointer is kept to compare identity after the way back; equal contents in a new strip
    // would not satisfy the test.
    vantor::Node* strip = face->getChildByTag(RegistrationSelectAvatarLayer::kStripTag);
    moveTo("confirm_layer");
    signUp->movePrevious();
    advance(0.2f);
    EXPECT_EQ(signUp->getLayerName(), "avatar_layer");
    EXPECT_EQ(face->getChildByTag(RegistrationSelectAvatarLayer::kStripTag), strip);  // not rebuilt
}

TEST_F(RegistrationTest, TheFinishStepStoresTheTutorialAndTheLastMoveLeavesForTheMap) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("result_layer");
    EXPECT_EQ(SaveData::loadInt("tutorialStatus"), 0);
    signUp->moveNext();
    EXPECT_EQ(signUp->getLayerName(), "finish_layer");
    EXPECT_TRUE(signUp->getChildByTag(107)->isVisible());
    // The status is stored by the move itself, since no time has been advanced between the two
    // checks.
    EXPECT_EQ(SaveData::loadInt("tutorialStatus"), 1);
    advance(0.4f);
    ASSERT_NE(signUp->getPreviewModel(), nullptr);

    // The last move replaces the running scene, which would drop its reference to this one. The
    // extra reference keeps signUp valid for the checks after the fade.
    vantor::RefPtr<RegistrationScene> keep(signUp);
    signUp->moveNext();
    EXPECT_EQ(signUp->getPreviewModel(), nullptr);  // gone at once
    EXPECT_EQ(signUp->getChildByTag(0), nullptr);
    signUp->moveNext();  // during the fade: nothing
    advance(1.2f);
    // The busy flag stays set once the scene has been left, so a late move finds it closed.
    EXPECT_TRUE(signUp->isBusy());
    vantor::Scene* running = director()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(running->getChildByName("AllTownScene"), nullptr);
}

TEST_F(RegistrationTest, PreviewPlaceAndScalePerStepOnATallAndAWideFrame) {
    struct Frame {
        const char* title;
        float w, h;
        float margin;  // getVisibleSpaceWidth()
        float window;  // the window's width in design units
    };
    struct Step {
        const char* name;
        float y, scale;
    };
    // The design height is 1280. The wide frame is therefore 1080 / 1440 * 1280 = 960 units
    // across, and the 720 of the layout leave (960 - 720) / 2 = 120 on each side.
    const std::vector<Frame> frames = {{"9:16", 720, 1280, 0, 720}, {"wide 1080x1440", 1080, 1440, 120, 960}};
    const std::vector<Step> stepsWithPreview = {{"avatar_layer", 710, 0.9f}, {"confirm_layer", 430, 1.0f}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.title);
        // The frame size is set before the scene is built, because the margin, the scene's
        // position and the side bars depend on it.
        director()->setFrameSize(f.w, f.h);
        ASSERT_NE(startDefault(), nullptr);
        EXPECT_FLOAT_EQ(getVisibleSpaceWidth(), f.margin);
        EXPECT_FLOAT_EQ(signUp->getPosition().x, f.window / 2 - 360);
        EXPECT_EQ(signUp->getChildByName("left_sprite") != nullptr, f.margin > 0);  // the side bars
        for (const Step& st : stepsWithPreview) {
            SCOPED_TRACE(st.name);
            moveTo(st.name);
            advance(0.1f);
            Mesh2DAppModel* model = signUp->getPreviewModel();
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->getLocalZOrder(), RegistrationScene::kPreviewZ);
            EXPECT_EQ(signUp->getPreviewPosition(), Vec2(f.margin + 360, st.y));
            EXPECT_FLOAT_EQ(signUp->getPreviewScale(), st.scale);
            // (2 p / window - 1) / scale, less 1 across and plus 1 up.
            const float x = (2 * (f.margin + 360) / f.window - 1) / st.scale - 1;
            // Worked through for confirm_layer: 2 * 430 / 1280 - 1 = -0.328, divided by 1.0 and
            // plus 1, gives 0.672. Across, the preview is centred in both frames, so the first
            // term is 0 and x is -1.
            const float y = (2 * st.y / 1280 - 1) / st.scale + 1;
            EXPECT_NEAR(model->getNowPoint().x, x, 1e-5);
            EXPECT_NEAR(model->getNowPoint().y, y, 1e-5);
            EXPECT_FLOAT_EQ(model->getScale(), st.scale);
        }
        // The slides keep one visible width between the steps.
        EXPECT_EQ(slots(signUp, f.window), (std::vector<float>{-2, -1, 0, 1}));
        moveTo("choice_layer");
        advance(0.3f);
        EXPECT_EQ(signUp->getPreviewModel(), nullptr);
    }
}

TEST_F(RegistrationTest, APreviewAskedForAStepThatWasLeftNeverShows) {
    ASSERT_NE(startDefault(), nullptr);
    moveTo("confirm_layer");
    advance(0.1f);
    ASSERT_NE(signUp->getPreviewModel(), nullptr);
    // Counted from here, the face preview is due at 0.25 s. The next move comes at 0.16 s, when
    // the slide is over, and sets the confirm preview for 0.41 s; the last one comes at 0.32 s.
    // The final wait runs past both due times, so a stale request would show itself.
    signUp->movePrevious();  // back to the face step: its preview comes 0.25 s later
    advance(0.16f);
    signUp->moveNext();  // confirm again before the face preview appeared
    advance(0.16f);
    signUp->moveNext();  // and on to the costume step before the confirm preview appeared
    advance(0.5f);
    EXPECT_EQ(signUp->getLayerName(), "choice_layer");
    EXPECT_EQ(signUp->getPreviewModel(), nullptr);
    // Counting the children also finds a model that was added to the scene but is no longer the
    // one getPreviewModel() returns.
    int models = 0;
    for (vantor::Node* child : signUp->getChildren()) models += dynamic_cast<Mesh2DAppModel*>(child) != nullptr;
    EXPECT_EQ(models, 0);
}

TEST_F(RegistrationTest, ASecondListReplyDoesNotBuildTheStepsAgain) {
    ASSERT_NE(startDefault(), nullptr);
    signUp->userCheckRequest();
    // The first list request is in the log of calls as well, so the latest one is answered here.
    reply(callsTo(std::string(kHost) + "user/get_avatar_list.php?a=a&resource_version=7&application_version=1.01&os=android").back(),
          registrationtest::avatarList(kHair, {1}, {1}, {1}));
    EXPECT_EQ(signUp->getSteps().size(), 7);
    // The children are counted by their z-order, because a second set of layers could be added
    // without showing in getSteps().
    int layers = 0;
    for (vantor::Node* child : signUp->getChildren()) layers += child->getLocalZOrder() == RegistrationScene::kStepZ;
    EXPECT_EQ(layers, 7);
    EXPECT_EQ(signUp->getLayerName(), "name_layer");
}

TEST_F(RegistrationTest, TheRecordIsLoggedEveryFiveSecondsAndThePasswordNever) {
    QelConsoleUtil::setVisibleLog(true);
    // The capture starts before the scene does, so the password search at the end covers the
    // start-up lines too.
    vantor::LogCapture log;
    ASSERT_NE(startDefault(), nullptr);
    signUp->setUserName("たろう");
    signUp->setSex(2);
    auto records = [&] {
        // A line counts when it equals the whole record, which means the name and sex set above
        // must be in it.
        int n = 0;
        for (const std::string& line : log.texts(vantor::LogSink::Platform))
            n += line == "user_data:id=12345,name=たろう,sex=2,avatar=1,1,1 0,0,0";
        return n;
    };
    advance(4.6f);  // 4.8 s since the list arrived
    EXPECT_EQ(records(), 0);
    advance(0.4f);
    EXPECT_EQ(records(), 1);  // 5 s after the list arrived, then every 5 s
    advance(5.f);
    EXPECT_EQ(records(), 2);

    // The two requests that carry the password, and their replies.
    moveTo("choice_layer");
    static_cast<RegistrationChoiceGachaLayer*>(signUp->getChildByTag(104))->sendDataRequest();
    reply(callsTo(std::string(kHost) + "user/update_registration_data.php").back(), "{\"error_message\":\"\",\"set_body_flg\":false}");
    moveTo("finish_layer");
    tap(static_cast<RegistrationFinishLayer*>(signUp->getChildByTag(107))->getTownButton());
    ASSERT_EQ(bodiesTo("user/finish_registration_data.php").size(), 1u);
    // The password really was sent in this body. Without this check, its absence from the log
    // would prove little.
    EXPECT_NE(bodiesTo("user/finish_registration_data.php")[0].find(kPassword), std::string::npos);
    for (const std::string& line : log.texts(vantor::LogSink::Platform)) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    QelConsoleUtil::setVisibleLog(false);
}
