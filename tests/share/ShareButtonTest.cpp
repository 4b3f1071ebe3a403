// The four share buttons against the stand-in Java side in a real VM: what each create
// variant sends to which Java method with which arguments, the tap rules (precondition,
// 30 points, touch off and on, capture first, a failed capture, a re-entered button), the
// town event a Facebook or Twitter share clears, and the Facebook plug-in's listener.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/PopupOk.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareOtherButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "ShareTestSupport.h"
#include "2d/Label.h"

using sharetest::Strings;
using vantor::Vec2;

namespace {

// Ends in a four-byte UTF-8 sequence, a form that JNI's modified UTF-8 does not have. The expected
// lists use the same constant, so a text damaged on its way to Java fails the comparison.
const std::string kText = "町の写真\xF0\x9F\x98\x80";
const std::string kLink = "http://game.test/web/list.php?id=9";
// The space inside the file name must reach Java as it stands, since arguments are compared as
// whole strings.
const std::string kPicture = "/pictures/shot one.png";
constexpr const char* kFacebookImage = "init/Common/Share/110/bt3.png";
constexpr const char* kLineImage = "init/Common/Share/110/bt1.png";
constexpr const char* kTwitterImage = "init/Common/Share/110/bt4.png";
constexpr const char* kOtherImage = "init/Common/Share/110/bt2.png";
const Vec2 kAt(360, 640);

// Places a button at kAt and taps it there. Tests that go through several buttons remove one
// before they place the next, so that a touch at kAt meets a single button.
class ShareButtonTest : public sharetest::ShareTest {
public:
    /// The button placed at kAt on node (the test scene unless given).
    template <typename B>
    B* place(B* button, vantor::Node* parent = nullptr) {
        // A gtest ASSERT needs a function that returns void, so a missing button is recorded here
        // and null is handed back. Callers that go on to use the pointer in a loop assert it
        // themselves.
        EXPECT_NE(button, nullptr);
        if (button == nullptr) return nullptr;
        button->setPosition(kAt);
        (parent != nullptr ? parent : scene)->addChild(button, 10);
        return button;
    }
    /// A touch from kAt that ends at kAt + offset.
    void touch(const Vec2& offset) {
        // The offset counts from the start point: Vec2(0, 0) is a plain tap, while Vec2(30, 0)
        // ends at (390, 640).
        vantor::TouchInjector injector;
        injector.began(kAt);
        injector.ended(kAt + offset);
    }
    // The name is fixed, so a second capture has the same path as the first. Tests tell captures
    // apart by the number of recorder entries, not by path.
    std::string capturePath() const { return writable() + ShareButton::kCaptureFileName; }
    PopupOk* popupOnScene() {
        // Looks at the direct children of the running scene and returns the first popup, or null
        // when there is none.
        vantor::Scene* running = director()->getRunningScene();
        for (vantor::Node* child : running->getChildren())
            if (auto* popup = dynamic_cast<PopupOk*>(child)) return popup;
        return nullptr;
    }
};

// --- what each create variant sends ---

struct Variant {
    const char* name;
    // A function rather than a finished button, so that the button is made inside the test loop,
    // after the recorders have been cleared.
    std::function<ShareButton*()> make;
    Strings expected;      // method and arguments; "<capture>" stands for the capture's full path
    // True when the tap must take a screenshot first, which delays the share by some frames.
    bool captures;
};

std::vector<Variant> variants() {
    // Allows the tap whatever the point. The table's lambdas copy it, because they run after this
    // function has returned.
    auto yes = [](Vec2) { return true; };
    // Twitter's text gets a space and the tag appended. The empty-text row shows that the space
    // stays even then: "" becomes " #クイルモア".
    const std::string hashTagged = kText + " #クイルモア";
    // A picture of one space stands for no picture: it is passed on to Java as " " and starts no
    // capture. The rows marked true are the createWithScreenShot ones, whose picture argument is
    // the path of the capture just taken.
    return {
        {"Facebook createWithImage", [] { return ShareFacebookButton::createWithImage("thread_posting", kText, kLink, kPicture, kFacebookImage); },
         {"openFaceBookWithImage", kText, kLink, kPicture}, false},
        {"Facebook createWithImage of no picture", [] { return ShareFacebookButton::createWithImage("thread_posting", kText, kLink, " ", kFacebookImage); },
         {"openFaceBookWithImage", kText, kLink, " "}, false},
        {"Facebook createWithScreenShot", [] { return ShareFacebookButton::createWithScreenShot("thread_posting", kText, kLink, kFacebookImage); },
         {"openFaceBookWithImage", kText, kLink, "<capture>"}, true},
        {"Facebook createWithLink", [] { return ShareFacebookButton::createWithLink("thread_posting", kText, kLink, kFacebookImage); },
         {"openFaceBookWithLink", kText, kLink, " "}, false},
        {"Facebook createWithLink and precondition",
         [yes] { return ShareFacebookButton::createWithLink("thread_posting", kText, kLink, yes, kFacebookImage); },
         {"openFaceBookWithLink", kText, kLink, " "}, false},
        {"LINE createWithImage: the picture only", [] { return ShareLineButton::createWithImage("screenshot_posting", kPicture, kLineImage); },
         {"openLineWithImage", kPicture}, false},
        {"LINE createWithScreenShot", [] { return ShareLineButton::createWithScreenShot("screenshot_posting", kLineImage); },
         {"openLineWithImage", "<capture>"}, true},
        {"LINE createWithText", [] { return ShareLineButton::createWithText("thread_posting", kText, kLink, kLineImage); },
         {"openLineWithText", kText, kLink}, false},
        {"LINE createWithText and precondition", [yes] { return ShareLineButton::createWithText("thread_posting", kText, kLink, yes, kLineImage); },
         {"openLineWithText", kText, kLink}, false},
        {"Twitter create", [] { return ShareTwitterButton::create("screenshot_posting", kText, kLink, kPicture, kTwitterImage); },
         {"openTwitter", hashTagged, kLink, kPicture}, false},
        {"Twitter createWithScreenShot", [] { return ShareTwitterButton::createWithScreenShot("thread_posting", kText, kLink, kTwitterImage); },
         {"openTwitter", hashTagged, kLink, "<capture>"}, true},
        {"Twitter create and precondition", [yes] { return ShareTwitterButton::create("thread_posting", kText, kLink, yes, kTwitterImage); },
         {"openTwitter", hashTagged, kLink, " "}, false},
        {"Twitter create of an empty text", [] { return ShareTwitterButton::create("thread_posting", "", kLink, " ", kTwitterImage); },
         {"openTwitter", " #クイルモア", kLink, " "}, false},
        {"Other create", [] { return ShareOtherButton::create(kText, kLink, kPicture, kOtherImage); },
         {"openOther", kText, kLink, kPicture}, false},
        {"Other createWithScreenShot", [] { return ShareOtherButton::createWithScreenShot(kText, kLink, kOtherImage); },
         {"openOther", kText, kLink, "<capture>"}, true},
        {"Other create and precondition", [yes] { return ShareOtherButton::create(kText, kLink, yes, kOtherImage); },
         {"openOther", kText, kLink, " "}, false},
    };
}

// Runs the whole table through real touches. A variant passes when its tap leads to exactly one
// Java call, with the method and arguments in the listed order.
TEST_F(ShareButtonTest, EachCreateVariantSendsItsJavaCallWithItsArgumentsInOrder) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        // The three recorders outlive a pass, so they are emptied here. Otherwise the counts below
        // would include the previous variant's calls, captures and sounds.
        qmtest::clearRecorded(env);
        vantor::CaptureRecorder::clear();
        clearSounds();
        ShareButton* button = place(v.make());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getContentSize(), vantor::Size(110, 110)) << "sized by its picture";
        touch(Vec2(0, 0));
        // Checked before a frame has run: the sound belongs to the tap itself and does not wait
        // for a capture.
        EXPECT_EQ(sounds(), Strings{"button.mp3"});
        // Works on a copy because the table entry is const. The capture's full path depends on the
        // writable directory, so it is filled in at run time.
        Strings expected = v.expected;
        for (std::string& arg : expected)
            if (arg == "<capture>") arg = capturePath();
        // The checks before settle() see the button between tap and capture, when nothing has been
        // shared and touch is off. Moving settle() up would lose that state.
        if (v.captures) {
            EXPECT_TRUE(shares().empty()) << "the share waits for the capture";
            EXPECT_FALSE(button->isTouchEnabled()) << "no second tap while the capture is taken";
            settle();
            // An ASSERT, because the next line reads the first entry.
            ASSERT_EQ(vantor::CaptureRecorder::entries().size(), 1u);
            EXPECT_EQ(vantor::CaptureRecorder::entries()[0].fullPath, capturePath());
            EXPECT_EQ(button->getShareImagePath(), capturePath());
        } else {
            // The frames run here as well, so that an unwanted late capture or a second share
            // would show up in the checks.
            settle();
            EXPECT_TRUE(vantor::CaptureRecorder::entries().empty()) << "a picture or none: nothing is captured";
        }
        // Comparing the complete list also catches a duplicate call, not just a wrong argument.
        EXPECT_EQ(shares(), std::vector<Strings>{expected});
        EXPECT_TRUE(button->isTouchEnabled());
        button->removeFromParentAndCleanup(true);
    }
}

// --- taps ---

TEST_F(ShareButtonTest, APreconditionIsAskedFirstWithTheTouchBeganPosition) {
    // The refused pass and the allowed pass differ in the precondition's answer alone, so the
    // differences in sound and share come from it.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        qmtest::clearRecorded(env);
        clearSounds();
        std::vector<Vec2> asked;
        auto* button = place(ShareTwitterButton::create(
            "thread_posting", kText, kLink,
            [&](Vec2 p) {
                // The lambda refers to locals of this pass, so the button has to leave the scene
                // before the pass ends.
                asked.push_back(p);
                EXPECT_TRUE(shares().empty()) << "asked before the share";
                return allowed;
            },
            kTwitterImage));
        vantor::TouchInjector injector;
        injector.began(kAt);
        // Ends about 7 points from the start, which still counts as a tap. The precondition must
        // nevertheless get (360, 640), where the touch began, and not (365, 645).
        injector.ended(kAt + Vec2(5, 5));
        EXPECT_EQ(asked, std::vector<Vec2>{kAt});
        // A refusal is silent: neither the button sound nor a share follows, and the button can
        // still be touched.
        EXPECT_EQ(sounds().size(), allowed ? 1u : 0u);
        EXPECT_EQ(shares().size(), allowed ? 1u : 0u);
        EXPECT_TRUE(button->isTouchEnabled());
        button->removeFromParentAndCleanup(true);
    }
}

// The limit is the straight-line distance between the touch's start and end, and exactly 30 still
// counts. One button serves all the cases, so a tap that works after a refused one shows that the
// refusal left nothing behind.
TEST_F(ShareButtonTest, ATouchThatEndsMoreThanThirtyPointsAwayDoesNothingAndTheNextTapWorks) {
    struct Case {
        Vec2 offset;
        bool shares;
    };
    auto* button = place(ShareOtherButton::create(kText, kLink, kPicture, kOtherImage));
    // (18, 24) is exactly 30 away, as 324 + 576 = 900, and shares. (18, 24.02) is about 30.02 away
    // and does not, although both parts are below 30, so a check per axis would fail here. The
    // negative offset shows that direction does not matter.
    for (const Case& c : {Case{Vec2(30, 0), true}, Case{Vec2(30.01f, 0), false}, Case{Vec2(0, -30.01f), false},
                          Case{Vec2(18, 24), true}, Case{Vec2(18, 24.02f), false}, Case{Vec2(0, 0), true}}) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        qmtest::clearRecorded(env);
        clearSounds();
        touch(c.offset);
        // Read without running a frame, which works because this button has its picture and needs
        // no capture.
        EXPECT_EQ(shares().size(), c.shares ? 1u : 0u);
        EXPECT_EQ(sounds().size(), c.shares ? 1u : 0u);
        EXPECT_TRUE(button->isTouchEnabled());
    }
}

// Follows one button through a double tap, a later tap in the same visit and a tap after it has
// left the scene and come back. The kept capture path is shared without a new capture only after
// that return.
TEST_F(ShareButtonTest, AnEmptyPictureCapturesAtEveryTapAndAReenteredButtonSharesItsLastCapture) {
    auto* button = place(ShareFacebookButton::createWithScreenShot("thread_posting", kText, kLink, kFacebookImage));
    // A tint other than white, so that the check for white further down can pass only if the
    // button resets its colour itself.
    button->setColor(vantor::Color3B(10, 20, 30));
    touch(Vec2(0, 0));
    // No frame runs between the two taps, so the second one arrives while the first capture is
    // still pending.
    touch(Vec2(0, 0));
    settle();
    EXPECT_EQ(vantor::CaptureRecorder::entries().size(), 1u) << "a tap while the capture is taken is ignored";
    EXPECT_EQ(shares(), (std::vector<Strings>{{"openFaceBookWithImage", kText, kLink, capturePath()}}));
    EXPECT_EQ(button->getColor(), vantor::Color3B::WHITE);
    // In the same visit every tap captures again.
    touch(Vec2(0, 0));
    settle();
    // Captures and shares are totals for the test so far: one from the double tap and one from
    // this tap.
    EXPECT_EQ(vantor::CaptureRecorder::entries().size(), 2u);
    EXPECT_EQ(shares().size(), 2u);

    // After leaving and entering again it shares that capture at once, without capturing.
    vantor::RefPtr<ShareButton> held(button);
    // The held reference keeps the button alive while it has no parent, so the same object, with
    // its stored path, can be added again.
    button->removeFromParentAndCleanup(false);
    scene->addChild(button, 10);
    // Empties the Java calls but not the capture entries, which is why the capture count expected
    // at the end is still 2.
    qmtest::clearRecorded(env);
    touch(Vec2(0, 0));
    EXPECT_EQ(shares(), (std::vector<Strings>{{"openFaceBookWithImage", kText, kLink, capturePath()}}))
        << "shared in the same frame";
    // Gives an unwanted capture time to appear before the count is read again.
    settle();
    EXPECT_EQ(vantor::CaptureRecorder::entries().size(), 2u);
}

// The button leaves between the tap and the finished capture. Its pointer is not used after the
// removal, since the object may be gone by the time the capture reports.
TEST_F(ShareButtonTest, AButtonLetGoBeforeItsCaptureIsWrittenIsCalledBackSafely) {
    auto* button = place(ShareOtherButton::createWithScreenShot(kText, kLink, kOtherImage));
    touch(Vec2(0, 0));
    button->removeFromParentAndCleanup(true);
    // Drops references the autorelease pool may still hold, so that the pool does not keep the
    // button alive and hide a call into a destroyed one.
    vantor::AutoreleasePool::instance().drain();
    settle();  // under ASan a call into a destroyed button would stop the suite here
    EXPECT_EQ(vantor::CaptureRecorder::entries().size(), 1u);
    EXPECT_EQ(shares().size(), 1u) << "the share the player asked for still goes out";
}

// --- the town event ---

TEST_F(ShareButtonTest, AFailedCaptureShowsThePopupSharesNothingClearsNothingAndTheButtonStaysUsable) {
    TownLayer* layer = enterTownWithEvent("screenshot_posting");
    ASSERT_NE(layer, nullptr);
    // The running event matches the button's type and the button sits in the town, so the failed
    // capture is what keeps the event uncleared below.
    ASSERT_EQ(layer->getEventType(), "screenshot_posting");
    auto* button = place(ShareTwitterButton::createWithScreenShot("screenshot_posting", kText, kLink, kTwitterImage), townScene);
    // Must be set before the tap. It stays in force until it is lifted again further down.
    vantor::CaptureRecorder::setFailureForced(true);
    touch(Vec2(0, 0));
    settle();
    PopupOk* popup = popupOnScene();
    ASSERT_NE(popup, nullptr);
    bool messageShown = false;
    // Walks the popup's whole tree, as the label may sit at any depth. It is a std::function
    // because the lambda has to call itself by name, and |= keeps an earlier match when later
    // labels differ.
    std::function<void(vantor::Node*)> look = [&](vantor::Node* node) {
        if (auto* label = dynamic_cast<vantor::Label*>(node))
            messageShown |= label->getString() == "スクリーンショットの保存に失敗しました。\nもう一度お試し下さい。";
        for (vantor::Node* child : node->getChildren()) look(child);
    };
    look(popup);
    EXPECT_TRUE(messageShown);
    EXPECT_TRUE(shares().empty());
    EXPECT_FALSE(layer->isEventCleared());
    EXPECT_TRUE(button->isTouchEnabled());
    // A failed capture leaves no path behind that a later share could send.
    EXPECT_EQ(button->getShareImagePath(), "");

    vantor::CaptureRecorder::setFailureForced(false);
    // Takes the popup out of the way, so that the second tap meets the button without it.
    popup->removeFromParentAndCleanup(true);
    touch(Vec2(0, 0));
    settle();
    // The total for both taps: the failed one sent nothing, so this share is the first.
    EXPECT_EQ(shares().size(), 1u);
    EXPECT_TRUE(layer->isEventCleared());
}

// Crosses six kinds of button with seven event pairings, inside and outside the town, which makes
// 84 shares. All of them must go out, while the event is cleared only when kind, type and place
// all fit.
TEST_F(ShareButtonTest, FacebookAndTwitterClearAMatchingTownEventOnlyInsideTheTownScene) {
    struct Kind {
        const char* name;
        std::function<ShareButton*(const std::string&)> make;
        // Whether this kind of button can clear a town event at all. LINE and Other do not, even
        // when the type matches.
        bool clears;
    };
    const std::vector<Kind> kinds = {
        {"Facebook", [](const std::string& t) { return ShareFacebookButton::createWithLink(t, kText, kLink, kFacebookImage); }, true},
        {"Facebook picture", [](const std::string& t) { return ShareFacebookButton::createWithImage(t, kText, kLink, kPicture, kFacebookImage); }, true},
        {"Twitter", [](const std::string& t) { return ShareTwitterButton::create(t, kText, kLink, kPicture, kTwitterImage); }, true},
        {"LINE", [](const std::string& t) { return ShareLineButton::createWithText(t, kText, kLink, kLineImage); }, false},
        {"LINE picture", [](const std::string& t) { return ShareLineButton::createWithImage(t, kPicture, kLineImage); }, false},
        {"Other", [](const std::string&) { return ShareOtherButton::create(kText, kLink, kPicture, kOtherImage); }, false},
    };
    struct Event {
        const char* running;      // null: no event
        // A std::string, unlike running, because one entry carries a NUL byte that a C string
        // would cut off.
        std::string buttonType;
        bool matches;
    };
    // The type must match in full length. "screenshot_posting" has 18 characters, so the 19-byte
    // entry adds a trailing NUL that a C-string comparison would overlook. The entries with an
    // extra space and with the last letter missing rule out prefix matches in either direction.
    const std::vector<Event> events = {
        {"screenshot_posting", "screenshot_posting", true},
        {"thread_posting", "thread_posting", true},
        {"screenshot_posting", "thread_posting", false},
        {"screenshot_posting", "screenshot_posting ", false},
        {"screenshot_posting", "screenshot_postin", false},
        {"screenshot_posting", std::string("screenshot_posting\0", 19), false},
        {nullptr, "screenshot_posting", false},
    };
    for (const Event& e : events) {
        // The town is entered anew for each event, and its layer then serves all twelve
        // combinations of button and place.
        TownLayer* layer = enterTownWithEvent(e.running);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getEventType(), e.running != nullptr ? e.running : "") << "no event: an empty kind";
        for (const Kind& k : kinds) {
            for (bool inTown : {true, false}) {
                SCOPED_TRACE(testing::Message() << k.name << " / running " << (e.running ? e.running : "none") << " / button '"
                                                << e.buttonType << "' / " << (inTown ? "in the town" : "outside"));
                qmtest::clearRecorded(env);
                // This node is not added to a scene, so a button below it has no town scene above
                // it. The reference keeps the node alive for the pass.
                vantor::RefPtr<vantor::Node> elsewhere(vantor::Node::create());
                ShareButton* button = place(k.make(e.buttonType), inTown ? static_cast<vantor::Node*>(townScene) : elsewhere.get());
                ASSERT_NE(button, nullptr);
                // Called directly because the button outside the scene cannot be reached by a
                // touch. The first argument is 0 for a button that holds kPicture and 1 for the
                // others.
                button->openSns(button->getShareImagePath() == kPicture ? 0 : 1, kText, kLink);
                EXPECT_EQ(shares().size(), 1u) << "the share goes out in any case";
                // With a matching type, Facebook in the town gives true, Facebook outside gives
                // false, and LINE in the town gives false.
                EXPECT_EQ(layer->isEventCleared(), k.clears && e.matches && inTown);
                // Resets the cleared flag. Without this, one clearing share would make the
                // following passes on the same layer look cleared too.
                layer->checkEventClear();
                EXPECT_FALSE(layer->isEventCleared());
                button->removeFromParentAndCleanup(true);
            }
        }
    }
}

// A share only marks the event as cleared. The finish request goes out when the town next runs
// checkEventClear().
TEST_F(ShareButtonTest, ATappedShareInTheTownIsReportedAtTheNextCheck) {
    TownLayer* layer = enterTownWithEvent("thread_posting");
    ASSERT_NE(layer, nullptr);
    place(ShareFacebookButton::createWithLink("thread_posting", kText, kLink, kFacebookImage), townScene);
    touch(Vec2(0, 0));
    EXPECT_TRUE(layer->isEventCleared());
    EXPECT_TRUE(callsTo(std::string(kHost) + TownLayer::kFinishEventPath).empty()) << "nothing is sent by the share";
    layer->checkEventClear();
    const auto finishes = callsTo(std::string(kHost) + TownLayer::kFinishEventPath);
    // One request and no more. The ASSERT also guards the index used on the next line.
    ASSERT_EQ(finishes.size(), 1u);
    // 31 is the event_log_id that enterTownWithEvent() put in its reply, so the request names the
    // event the town was given.
    EXPECT_NE(http->call(finishes[0]).body.find("event_log_id=31"), std::string::npos);
}

// --- the Facebook plug-in ---

TEST_F(ShareButtonTest, ALoginAsksForTheReadPermissionsThenThePublishPermission) {
    auto* button = place(ShareFacebookButton::createWithLink("thread_posting", kText, kLink, kFacebookImage));
    // Creating the button is enough to register it as listener. The cast gives the address of its
    // listener part, which is what the plug-in holds.
    ASSERT_EQ(sdkbox::PluginFacebook::getListener(), static_cast<sdkbox::FacebookListener*>(button));
    using Call = sdkbox::PluginFacebook::Call;
    // Keeps the calls whose name starts with "request", since rfind with position 0 can match only
    // at the start. Other plug-in calls do not disturb the comparison.
    auto requests = [] {
        std::vector<Call> out;
        for (const Call& c : sdkbox::PluginFacebook::calls())
            if (c.name.rfind("request", 0) == 0) out.push_back(c);
        return out;
    };
    // simulateLogin() returns true here although the login failed: its result tells that a
    // listener was there, as the last test shows by getting false without one.
    EXPECT_TRUE(sdkbox::PluginFacebook::simulateLogin(false, "cancelled"));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(sdkbox::PluginFacebook::simulateLogin(true, "ok"));
    // Both requests come from the one successful login, read permissions first. The failed login
    // before it added none.
    EXPECT_EQ(requests(), (std::vector<Call>{{"requestReadPermissions", {"public_profile", "user_friends"}},
                                             {"requestPublishPermissions", {"publish_actions"}}}));
    // The other callbacks only log: no request, no share.
    sdkbox::PluginFacebook::fireListener([](sdkbox::FacebookListener& l) {
        l.onSharedSuccess("a");
        l.onSharedFailed("b");
        l.onSharedCancel();
        l.onAPI("k", "{}");
        l.onPermission(true, "p");
        l.onFetchFriends(true, "f");
        l.onRequestInvitableFriends(sdkbox::FacebookInvitableFriends());
        l.onInviteFriendsWithInviteIdsResult(true, "i");
        l.onInviteFriendsResult(false, "r");
        l.onGetUserInfo(sdkbox::FacebookUser());
    });
    // Still the two from the login, so even the granted permission reported through onPermission()
    // leads to no further request.
    EXPECT_EQ(requests().size(), 2u);
    EXPECT_TRUE(shares().empty());
    for (const Call& c : sdkbox::PluginFacebook::calls()) EXPECT_NE(c.name, "login") << "the button never logs in itself";
}

// The plug-in holds one listener, and a newer button replaces the older. A button that goes may
// therefore unregister itself only, not its successor.
TEST_F(ShareButtonTest, OnlyTheLastFacebookButtonListensAndADestroyedOneIsNeverReached) {
    auto* first = place(ShareFacebookButton::createWithLink("thread_posting", kText, kLink, kFacebookImage));
    auto* second = ShareFacebookButton::createWithImage("screenshot_posting", kText, kLink, kPicture, kFacebookImage);
    scene->addChild(second);
    EXPECT_EQ(sdkbox::PluginFacebook::getListener(), static_cast<sdkbox::FacebookListener*>(second));

    // The first one going leaves the second one listening.
    first->removeFromParentAndCleanup(true);
    // Lets the first button really be destroyed, so that the next check covers its destructor as
    // well as its removal.
    vantor::AutoreleasePool::instance().drain();
    EXPECT_EQ(sdkbox::PluginFacebook::getListener(), static_cast<sdkbox::FacebookListener*>(second));

    // A callback queued for the main thread before the last one goes reaches nothing.
    sdkbox::PluginFacebook::postToListener([](sdkbox::FacebookListener& l) { l.onLogin(true, "late"); });
    // The order matters: the callback is already queued when its target goes, and frame() delivers
    // it only after the listener is null.
    second->removeFromParentAndCleanup(true);
    vantor::AutoreleasePool::instance().drain();
    EXPECT_EQ(sdkbox::PluginFacebook::getListener(), nullptr);
    frame();  // under ASan a call into the destroyed button would stop the suite here
    // The queued login reported success, so it would have left this request behind had it reached
    // a button.
    for (const auto& c : sdkbox::PluginFacebook::calls()) EXPECT_NE(c.name, "requestReadPermissions");
    EXPECT_FALSE(sdkbox::PluginFacebook::simulateLogin(true, "after"));
}

} // namespace
