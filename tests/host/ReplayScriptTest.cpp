// The replay script: what each line parses to, the lines refused with their number, and a
// script played by the run loop against a small scene (touches at design points, typed
// text, waits for a node and a scene, screenshots, a failed wait ending the run with 1).
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "ReplayScript.h"
#include "RunLoop.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/EditBox.h"

using namespace quillmoor::host;
using namespace vantor;
using K = ScriptCommand::Kind;

TEST(ReplayScript, EachCommandParses) {
    const ScriptParse p = parseReplayScript(
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "tap 360 640   # trailing comment\n"
        "down 1 2\nmove 3 4\nup 5 6\n"
        "text さくら 1\n"
        "key return\n"
        "screenshot title-1\n"
        "until scene TitleScene\n"
        "until node TermsYesNoLayer 10\n"
        "mark signup\r\n"
        "await b-ready\n"
        "await b-gone 30\n"
        "quit\n");
    ASSERT_TRUE(p.ok) << p.error;
    // One row per expected command, in script order. Fields a command does not use must stay at 0,
    // Vec2() and "". The rows without a limit in the script show the defaults: 60 seconds for
    // until, 300 for await; a written limit such as "10" or "30" replaces them.
    const struct {
        K kind;
        int line;
        float seconds;
        Vec2 point;
        std::string text;
    } want[] = {
        {K::Wait, 3, 1.5f, Vec2(), ""},           {K::Tap, 4, 0, Vec2(360, 640), ""},
        {K::Down, 5, 0, Vec2(1, 2), ""},          {K::Move, 6, 0, Vec2(3, 4), ""},
        {K::Up, 7, 0, Vec2(5, 6), ""},            {K::Text, 8, 0, Vec2(), "さくら 1"},
        {K::Key, 9, 0, Vec2(), "return"},         {K::Screenshot, 10, 0, Vec2(), "title-1"},
        {K::UntilScene, 11, 60.f, Vec2(), "TitleScene"}, {K::UntilNode, 12, 10.f, Vec2(), "TermsYesNoLayer"},
        {K::Mark, 13, 0, Vec2(), "signup"},       {K::Await, 14, 300.f, Vec2(), "b-ready"},
        {K::Await, 15, 30.f, Vec2(), "b-gone"},   {K::Quit, 16, 0, Vec2(), ""},
    };
    // Has to stop the test on a mismatch, because the loop below runs over p.commands and indexes
    // want with the same i; a surplus command would read past the table.
    ASSERT_EQ(p.commands.size(), std::size(want));
    for (size_t i = 0; i < p.commands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.commands[i].kind, want[i].kind);
        EXPECT_EQ(p.commands[i].line, want[i].line);
        EXPECT_FLOAT_EQ(p.commands[i].seconds, want[i].seconds);
        EXPECT_EQ(p.commands[i].point, want[i].point);
        EXPECT_EQ(p.commands[i].text, want[i].text);
    }
}

// Each script goes through the parser alone, and the message is compared in full, so a changed
// wording or line number shows up here. Names for screenshot, mark and await are refused when they
// hold a slash, which keeps a script from naming a file outside its folder.
TEST(ReplayScript, BadLinesAreRefusedWithTheirNumber) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait\n", "line 1: wait needs seconds"},
        {"wait -1\n", "line 1: wait needs seconds"},
        {"wait 2\ntap 3\n", "line 2: tap needs X Y"},
        {"tap x 4\n", "line 1: tap needs X Y"},
        {"text\n", "line 1: text needs something to type"},
        {"key enter\n", "line 1: key needs return, backspace or close"},
        {"screenshot ../../etc/x\n", "line 1: screenshot needs a NAME of [A-Za-z0-9_.-]"},
        {"screenshot a/b\n", "line 1: screenshot needs a NAME of [A-Za-z0-9_.-]"},
        {"until scene\n", "line 1: until needs scene|node|gone|moved NAME [SECONDS]"},
        {"until far x\n", "line 1: until needs scene|node|gone|moved NAME [SECONDS]"},
        {"until node X 0\n", "line 1: until: the limit must be a positive number of seconds"},
        {"mark a b\n", "line 1: mark needs one LABEL of [A-Za-z0-9_.-]"},
        {"mark ../x\n", "line 1: mark needs one LABEL of [A-Za-z0-9_.-]"},
        {"await\n", "line 1: await needs a LABEL of [A-Za-z0-9_.-] [SECONDS]"},
        {"await a/b\n", "line 1: await needs a LABEL of [A-Za-z0-9_.-] [SECONDS]"},
        {"await x 0\n", "line 1: await: the limit must be a positive number of seconds"},
        {"jump 1\n", "line 1: unknown command 'jump'"},
    };
    for (const auto& c : cases) {
        const ScriptParse p = parseReplayScript(c.script);
        EXPECT_FALSE(p.ok) << c.script;
        EXPECT_EQ(p.error, c.error);
        EXPECT_TRUE(p.commands.empty());
    }
}

namespace {

// A scene whose layer counts the touches that reach it at their design points, holds an
// edit box that is being edited, and after 0.5 s adds a node named "late".
struct Probe {
    std::vector<std::string> touches;
    // Filled in when the start runs, so it is null before that. The box belongs to the run's
    // scene, so it is for use during the run; after runLoop the tests read typed instead.
    EditBox* box = nullptr;
    std::string typed;  // the box's text, copied each frame
};

// Gives a start that builds the scene anew at each call and writes into *probe from the listener
// and the frame step. It holds only the pointer, so the probe has to outlive the run.
AppStart probeStart(Probe* probe) {
    return [probe](const HostOptions&) {
        Director* director = Director::getInstance();
        Scene* scene = Scene::create();
        Layer* layer = Layer::create();
        layer->setName("ProbeLayer");
        scene->addChild(layer);
        auto* listener = EventListenerTouchOneByOne::create();
        // Writes entries such as "began 100 200", with the coordinates cut to whole numbers so
        // they compare as plain strings. The callbacks below capture this lambda by value, since
        // the local is gone by the time touches arrive.
        auto note = [probe](const char* what, Touch* t) {
            probe->touches.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t->getLocation().x)) + " " +
                                     std::to_string(static_cast<int>(t->getLocation().y)));
        };
        // Returning true claims the touch; without it the moved and ended callbacks would not be
        // called for that touch.
        listener->onTouchBegan = [note](Touch* t, Event*) {
            note("began", t);
            return true;
        };
        listener->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
        listener->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        probe->box = EditBox::create(Size(200, 40));
        layer->addChild(probe->box);
        // "walker" goes right 100 units a second and leaves after 1 s.
        Node* walker = Node::create();
        walker->setName("walker");
        layer->addChild(walker);
        director->runWithScene(scene);
        // Lives on the heap because the step runs long after this start has returned. The step's
        // lambda holds a copy of the pointer, which also keeps the address passed as the first
        // argument valid.
        auto elapsed = std::make_shared<float>(0.f);
        director->addFrameStep(elapsed.get(), [elapsed, layer, probe](float dt) {
            probe->typed = probe->box->getText();
            *elapsed += dt;
            // Once the walker has been removed the lookup gives null and this block is skipped.
            // Until then its place follows from the elapsed time: at 0.5 s it stands at x = 50.
            if (Node* w = layer->getChildByName("walker")) {
                w->setPositionX(*elapsed * 100.f);
                if (*elapsed >= 1.0f) w->removeFromParent();
            }
            // The lookup by name keeps this from adding another "late" on each frame after 0.5 s.
            if (*elapsed >= 0.5f && !layer->getChildByName("late")) {
                Node* late = Node::create();
                late->setName("late");
                layer->addChild(late);
            }
        });
        return true;
    };
}

std::string writeScript(const std::string& dir, const std::string& text) {
    const std::string path = dir + "/script.txt";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // script is complete on disk before the path is returned.
    std::ofstream(path) << text;
    return path;
}

// Keeps everything a run reads or writes under dir, so runs with their own TempDir do not see each
// other's files. It sets neither a frame limit nor a marks folder; tests that need one set it on
// the result.
HostOptions scripted(const std::string& dir, const std::string& script) {
    HostOptions o;
    o.headless = true;
    o.writablePath = dir + "/w";
    o.assetsPath = dir;
    o.scriptPath = writeScript(dir, script);
    o.screenshotDir = dir + "/shots";
    return o;
}

} // namespace

// Plays one script from start to end and checks the results only after runLoop has returned 0. The
// wait for scene "ProbeLayer" is met although that name is on the layer and not on the scene
// itself.
TEST(ReplayScript, ARunPlaysTouchesTextWaitsAndScreenshotsThenEnds) {
    test::TempDir tmp;
    Probe probe;
    const HostOptions o = scripted(tmp.path,
                                   "until scene ProbeLayer 1\n"
                                   "tap 100 200\n"
                                   "down 300 400\nmove 320 420\nup 340 440\n"
                                   "until node late 2\n"
                                   "screenshot after-late\n");
    // The box is edited from the first frame on, so text can be typed into it.
    AppStart start = [&probe, inner = probeStart(&probe)](const HostOptions& opts) {
        const bool ok = inner(opts);
        probe.box->openKeyboard();
        return ok;
    };
    // Opened for appending, because scripted() has already written the first commands and a plain
    // open would wipe them. These lines therefore play last, after the screenshot.
    std::ofstream(o.scriptPath, std::ios::app) << "text ab12\nkey backspace\n";
    EXPECT_EQ(runLoop(o, start), 0);
    // A tap is a began and an ended at the same point with no moved between them, while down, move
    // and up give one entry each.
    EXPECT_EQ(probe.touches, (std::vector<std::string>{"began 100 200", "ended 100 200", "began 300 400", "moved 320 420",
                                                        "ended 340 440"}));
    EXPECT_EQ(test::filesIn(o.screenshotDir), std::vector<std::string>{o.screenshotDir + "/after-late.png"});
    // "ab12" is typed and the backspace takes the last character, leaving "ab1".
    EXPECT_EQ(probe.typed, "ab1");
}

// Checks the order by looking for the first file at the moment the tap's touch begins. The two
// screenshots in a row at the end must each still give their own file.
TEST(ReplayScript, TheCommandAfterAScreenshotActsOnlyOnceItIsWritten) {
    test::TempDir tmp;
    Probe probe;
    const HostOptions o = scripted(tmp.path,
                                   "until scene ProbeLayer 1\n"
                                   "screenshot first\n"
                                   "tap 100 200\n"
                                   "screenshot second\n"
                                   "screenshot third\n");
    // Whether each file is there when the touch that follows it begins, and when the
    // frame after the second screenshot steps.
    std::vector<bool> firstAtTouch;
    AppStart start = [&](const HostOptions& opts) {
        const bool ok = probeStart(&probe)(opts);
        auto* listener = EventListenerTouchOneByOne::create();
        // Returning false leaves the touch unclaimed, so it goes on to the probe's layer, which
        // still has to record the tap.
        listener->onTouchBegan = [&](Touch*, Event*) {
            firstAtTouch.push_back(std::filesystem::exists(o.screenshotDir + "/first.png"));
            return false;
        };
        // A negative fixed priority is served before scene graph listeners, so this one sees the
        // touch before the probe's layer claims it.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        return ok;
    };
    EXPECT_EQ(runLoop(o, start), 0);
    // Comparing the whole vector also proves that exactly one touch began; a missing or second one
    // would fail as well.
    EXPECT_EQ(firstAtTouch, std::vector<bool>{true}) << "the tap waited for the first screenshot";
    EXPECT_EQ(probe.touches, (std::vector<std::string>{"began 100 200", "ended 100 200"}));
    EXPECT_EQ(test::filesIn(o.screenshotDir), (std::vector<std::string>{o.screenshotDir + "/first.png",
                                                                         o.screenshotDir + "/second.png",
                                                                         o.screenshotDir + "/third.png"}));
}

// The first two scripts wait for names that do not appear within 0.2 s. The third types while no
// box is being edited, because probeStart makes the box but does not open its keyboard.
TEST(ReplayScript, AWaitThatRunsOutOrTextWithoutAFieldEndsTheRunWithOne) {
    const char* scripts[] = {"until node never 0.2\n", "until scene Elsewhere 0.2\n", "text x\n"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        test::TempDir tmp;
        Probe probe;
        EXPECT_EQ(runLoop(scripted(tmp.path, script), probeStart(&probe)), 1);
    }
    test::TempDir tmp;
    HostOptions o = scripted(tmp.path, "wait 5\n");
    // Waiting 5 s takes about 300 frames of 1/60 s, so 10 frames end the run with the wait still
    // open, and an unfinished script counts as a failure.
    o.frames = 10;  // the run is cut before the script is over
    Probe probe;
    EXPECT_EQ(runLoop(o, probeStart(&probe)), 1);
}

// Plays each script in a fresh scene, where the walker moves from the first frame and is removed
// at 1 s, while "late" appears at 0.5 s and stands still.
TEST(ReplayScript, UntilMovedAndUntilGoneFollowANode) {
    struct Case {
        const char* script;
        int status;
    };
    // The walker's first case passes since it moves at once and is gone well within 2 s; with a
    // limit of 0.5 s the same wait runs out before it leaves at 1 s. A node that is not there,
    // like "nobody", does not count as moved.
    const Case cases[] = {
        {"until moved walker 2\nuntil gone walker 2\n", 0},
        {"until gone walker 0.5\n", 1},
        // "late" comes at 0.5 s and stays where it is.
        {"until moved late 1.5\n", 1},
        {"until moved nobody 0.2\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        test::TempDir tmp;
        Probe probe;
        EXPECT_EQ(runLoop(scripted(tmp.path, c.script), probeStart(&probe)), c.status);
    }
}

// Counts the steps of a headless run instead of measuring real time, so the result does not depend
// on how fast the machine is.
TEST(ReplayScript, WaitsCountGameTime) {
    test::TempDir tmp;
    Probe probe;
    int frames = 0;
    AppStart start = [&](const HostOptions& opts) {
        probeStart(&probe)(opts);
        Director::getInstance()->addFrameStep(&frames, [&frames](float) { ++frames; });
        return true;
    };
    EXPECT_EQ(runLoop(scripted(tmp.path, "wait 0.5\n"), start), 0);
    // 30 frames of 1/60 s of waiting, and the frame after the last command.
    EXPECT_NEAR(frames, 31, 1);
}

// Two games of one run pace each other by marks: what one marks, the other awaits, and the
// command after an await acts only once the mark is there, however long that takes.
TEST(ReplayScript, AnAwaitHoldsTheScriptUntilAnotherRunMarks) {
    test::TempDir tmp;
    const std::string marks = tmp.path + "/marks";
    std::filesystem::create_directories(marks);

    // Another game's mark comes at frame 40; the tap after the await follows it.
    Probe probe;
    int frames = 0;
    // Stays at -1 if no touch arrives, which then fails the check against 40.
    int frameAtTouch = -1;
    AppStart start = [&](const HostOptions& opts) {
        probeStart(&probe)(opts);
        Director::getInstance()->addFrameStep(&frames, [&](float) {
            // Written from inside the run's own frame step, so the mark appears at a known frame
            // while the script is already waiting for it.
            if (++frames == 40) std::ofstream(marks + "/other-ready") << "1\n";
        });
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](Touch*, Event*) {
            frameAtTouch = frames;
            return false;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
        return true;
    };
    HostOptions o = scripted(tmp.path, "await other-ready 300\ntap 100 200\nmark done\n");
    o.marksDir = marks;
    EXPECT_EQ(runLoop(o, start), 0);
    // At least 40 and not exactly 40, because the script may notice the mark and send the touch in
    // a later frame.
    EXPECT_GE(frameAtTouch, 40);
    EXPECT_EQ(probe.touches, (std::vector<std::string>{"began 100 200", "ended 100 200"}));
    EXPECT_TRUE(std::filesystem::exists(marks + "/done")) << "the mark is left for the others";
    // Only the finished mark may stay in the folder; a leftover under the .part name would fail
    // here.
    EXPECT_FALSE(std::filesystem::exists(marks + "/done.part"));

    // The next game awaits what the first marked, and finds it at once.
    test::TempDir tmp2;
    Probe probe2;
    // This run has its own folder for script and data and shares only the marks folder, so "done"
    // can have come only from the first run.
    HostOptions o2 = scripted(tmp2.path, "until scene ProbeLayer 1\nawait done 300\ntap 300 400\n");
    o2.marksDir = marks;
    EXPECT_EQ(runLoop(o2, probeStart(&probe2)), 0);
    EXPECT_EQ(probe2.touches, (std::vector<std::string>{"began 300 400", "ended 300 400"}));
}

// The first run has no marks folder set, so its await ends with 1. The second has an empty folder,
// so its await of 0.2 s runs out.
TEST(ReplayScript, AnAwaitWithoutAMarksFolderOrPastItsLimitEndsTheRunWithOne) {
    test::TempDir tmp;
    Probe probe;
    EXPECT_EQ(runLoop(scripted(tmp.path, "await x\n"), probeStart(&probe)), 1);

    test::TempDir tmp2;
    std::filesystem::create_directories(tmp2.path + "/marks");
    HostOptions o = scripted(tmp2.path, "await never 0.2\n");
    o.marksDir = tmp2.path + "/marks";
    Probe probe2;
    EXPECT_EQ(runLoop(o, probeStart(&probe2)), 1);
}
