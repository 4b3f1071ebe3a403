// Window input handed to the engine: the mouse reaches touch listeners through the real
// dispatcher at design coordinates, and the keyboard types into the focused edit box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowInput.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/EditBox.h"

using namespace quillmoor::host;
using namespace vantor;
using Kind = ViewEvent::Kind;

namespace {

// The defaults let events without a position or text, such as FocusLost or Return, be written with
// their kind alone.
ViewEvent ev(Kind kind, float x = 0.f, float y = 0.f, const std::string& text = std::string()) {
    ViewEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.text = text;
    return e;
}

class WindowInputTest : public ::testing::Test {
protected:
    // The director is shared by the whole process, so it is reset here too, in case an earlier
    // test left one behind.
    void SetUp() override {
        Director::resetInstance();
        scene_ = Scene::create();
        Director::getInstance()->runWithScene(scene_.get());
    }
    // The fixture's own reference goes first, then the director with the running scene, and the
    // drain last, so that autoreleased objects are freed before the next test starts.
    void TearDown() override {
        scene_.reset();
        Director::resetInstance();
        AutoreleasePool::instance().drain();
    }

    // A full-screen listener that claims every touch and writes what it hears.
    void listen() {
        auto* layer = Layer::create();
        scene_->addChild(layer);
        auto* listener = EventListenerTouchOneByOne::create();
        // Captures this, so the listener must not hear touches after the fixture is gone; TearDown
        // removes the scene and the director before that. Entries read like "began 0 (100, 1080)",
        // where 0 is the touch's id.
        auto note = [this](const char* phase, Touch* t) {
            heard_.push_back(formatString("%s %d (%.0f, %.0f)", phase, t->getId(), t->getLocation().x, t->getLocation().y));
        };
        listener->onTouchBegan = [note](Touch* t, Event*) { note("began", t); return true; };
        listener->onTouchMoved = [note](Touch* t, Event*) { note("moved", t); };
        listener->onTouchEnded = [note](Touch* t, Event*) { note("ended", t); };
        listener->onTouchCancelled = [note](Touch* t, Event*) { note("cancelled", t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    }

    RefPtr<Scene> scene_;
    std::vector<std::string> heard_;
};

} // namespace

// Window points count y from the top, design points from the bottom. On the 360x640 window each
// unit is two design units, so (10, 10) becomes x = 20 and y = 1280 - 20 = 1260. After a lost
// focus the mouse-up is still accepted but gives no "ended", because the touch was already
// cancelled.
TEST_F(WindowInputTest, TheMouseReachesTouchListenersAsTouchZero) {
    listen();
    struct Case {
        const char* name;
        Size view;
        std::vector<ViewEvent> events;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"tap on a full-size window", {720, 1280},
         {ev(Kind::MouseDown, 100, 200), ev(Kind::MouseUp, 100, 200)},
         {"began 0 (100, 1080)", "ended 0 (100, 1080)"}},
        {"drag on a window scaled by half", {360, 640},
         {ev(Kind::MouseDown, 10, 10), ev(Kind::MouseMove, 20, 30), ev(Kind::MouseUp, 30, 50)},
         {"began 0 (20, 1260)", "moved 0 (40, 1220)", "ended 0 (60, 1180)"}},
        {"focus loss cancels the touch", {720, 1280},
         {ev(Kind::MouseDown, 360, 640), ev(Kind::FocusLost), ev(Kind::MouseUp, 360, 640)},
         {"began 0 (360, 640)", "cancelled 0 (360, 640)"}},
    };
    // One input serves all the cases, so a press left over from one would disturb the next.
    WindowInput input;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard_.clear();
        for (const ViewEvent& e : c.events) EXPECT_TRUE(input.handle(e, c.view));
        EXPECT_EQ(heard_, c.heard);
        EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getActiveTouchCount(), 0u);
    }
    // Quit is the one event here that handle answers with false, leaving it to the caller.
    EXPECT_FALSE(input.handle(ev(Kind::Quit), Size(720, 1280)));
}

TEST_F(WindowInputTest, TheKeyboardTypesIntoTheFocusedEditBox) {
    struct Recorder : EditBoxDelegate {
        std::vector<std::string> calls;
        void editBoxEditingDidBegin(EditBox*) override { calls.push_back("begin"); }
        void editBoxEditingDidEnd(EditBox*) override { calls.push_back("end"); }
        void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("text " + text); }
        void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    } recorder;
    EditBox* box = EditBox::create(Size(400, 60));
    ASSERT_NE(box, nullptr);
    // With a size of 400x60 around this point the box covers the middle of the view, where the
    // click below lands.
    box->setPosition(Vec2(360, 640));
    // The limit counts characters, not bytes: "あい" is six bytes in UTF-8 but uses up two of the
    // four.
    box->setMaxLength(4);
    box->setDelegate(&recorder);
    scene_->addChild(box);

    WindowInput input;
    const Size view(720, 1280);
    // No focused box: keys go nowhere.
    input.handle(ev(Kind::Text, 0, 0, "x"), view);
    EXPECT_EQ(box->getText(), "");

    // A click on the box opens its keyboard, as a tap does.
    input.handle(ev(Kind::MouseDown, 360, 640), view);
    input.handle(ev(Kind::MouseUp, 360, 640), view);
    // The rest depends on the focus, so there is no point in going on without it.
    ASSERT_EQ(EditBox::getFocusedEditBox(), box);

    for (const ViewEvent& e : {ev(Kind::Text, 0, 0, "あい"), ev(Kind::Text, 0, 0, "u"), ev(Kind::Backspace),
                               ev(Kind::Text, 0, 0, "kana"), ev(Kind::Return), ev(Kind::Text, 0, 0, "z")})
        input.handle(e, view);
    // "あい" and "u" make three characters and the backspace takes the "u" away. Of "kana" only "ka"
    // still fits, and the "z" after Return goes nowhere because the box has lost its focus.
    EXPECT_EQ(box->getText(), "あいka");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"begin", "text あい", "text あいu", "text あい", "text あいka",
                                                        "return", "end"}));
    EXPECT_EQ(EditBox::getFocusedEditBox(), nullptr);
    // The recorder is a local and dies at the end of this test, while the scene keeps the box
    // until TearDown; without this the box would hold a dangling delegate.
    box->setDelegate(nullptr);
}
