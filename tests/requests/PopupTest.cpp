// The popup family: what each tap does (outside the frame, on the frame, on the buttons,
// while the frame grows), the order of sounds and callbacks, self-closing, and that no
// touch gets past a popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "Common/AllTapDisableLayer.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Common/DebugPopupOk.h"
#include "Common/PopupBranchLayer.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Common/PopupStay.h"
#include "Common/PopupStayButtonLayer.h"
#include "Common/popupChangePageLayer.h"
#include "RequestsTestSupport.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "audio/AudioEngine.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "platform/FileUtils.h"
#include "text/Fonts.h"
#include "ui/Widget.h"

using requeststest::RequestsTest;
using vantor::AudioEngine;
using vantor::Node;
using vantor::RefPtr;
using vantor::Vec2;

namespace {

// Shared ground for the popup tests: one running scene, a counter of touches that reach it, and a
// log that recorded callbacks append to. The popups go into this scene, so a test that loops over
// several must take the last one out first.
class PopupTest : public RequestsTest {
public:
    void SetUp() override {
        RequestsTest::SetUp();
        // Fonts is a singleton, so this setting outlives the fixture until TearDown resets it. It
        // is set before a popup is built, because labels get their lines and sizes then.
        vantor::Fonts::instance().setFakeMetrics(true);
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
        // A screen below the popups that claims every touch it is offered.
        addTouchCounter(scene, touchesBelow);
        frame();
    }
    void TearDown() override {
        vantor::Fonts::instance().reset();
        RequestsTest::TearDown();
    }

    /// The effects played since the last clearCalls, by file name.
    static std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& c : AudioEngine::instance().calls()) {
            // Keeps what follows the last slash. For a path without a slash rfind gives npos, and
            // npos + 1 wraps to 0, so the whole name is kept.
            if (c.op == "playEffect") out.push_back(c.path.substr(c.path.rfind('/') + 1));
        }
        return out;
    }
    /// A callback that records name (and the sounds played so far).
    std::function<void()> record(const std::string& name) {
        // The name is copied into the callback, so a temporary may be passed. The fixture itself
        // is held by pointer, so the callback must not run after the test ends.
        return [this, name] { log.push_back(name); };
    }

    vantor::Scene* scene = nullptr;
    // Stays 0 as long as a popup swallows the touches. The PopupStay test first raises it to 1
    // with no popup in the scene, which shows that the counter does work.
    int touchesBelow = 0;
    // Names in the order the callbacks ran; a callback that runs twice appears twice.
    std::vector<std::string> log;
};

// The buttons (menu items and widgets) under node, in child order, depth first.
void collectButtons(Node* node, std::vector<Node*>& out) {
    // Appends to out without clearing it, so callers pass an empty vector. The order found here is
    // what gives Button1 and Button2 their meaning.
    for (Node* child : node->getChildren()) {
        // A button is not searched further, so a widget inside another button is not counted as a
        // button of its own.
        if (dynamic_cast<vantor::MenuItem*>(child) || dynamic_cast<vantor::Widget*>(child)) {
            out.push_back(child);
        } else {
            collectButtons(child, out);
        }
    }
}

// Works from the node's own space: for a 200 x 100 button it converts (100, 50). The parents'
// scale and position enter through the conversion, so the point is right even while the frame is
// still growing.
Vec2 centreOf(Node* node) {
    const auto& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

// The frame: the popup's child of the highest z (the shade lies below it).
Node* frameOf(Node* popup) {
    // Looks at direct children that are sprites. With >= the later of two children of equal z
    // wins, and a popup that has not built its content yet gives null, which callers must check.
    Node* best = nullptr;
    for (Node* child : popup->getChildren()) {
        if (dynamic_cast<vantor::Sprite*>(child) && (!best || child->getLocalZOrder() >= best->getLocalZOrder()))
            best = child;
    }
    return best;
}

// A new kind needs a name in nameOf, a case in PopupTapTest::make and rows in kTaps; without rows
// the tap test never makes it.
enum class Kind { Ok, NoYes, Branch, Stay, StayButton, ChangePage, DebugOk, ChatNoYes, AllTapDisable };
// Outside is a fixed screen point, Frame a point near the frame's top left corner, and the buttons
// are the first and second that collectButtons finds.
enum class Where { Outside, Frame, Button1, Button2 };

// There is no default case, so a compiler that checks enum switches can point out a kind without a
// name. The return after the switch covers values outside the enum.
const char* nameOf(Kind k) {
    switch (k) {
    case Kind::Ok: return "PopupOk";
    case Kind::NoYes: return "PopupNoYes";
    case Kind::Branch: return "PopupBranchLayer";
    case Kind::Stay: return "PopupStay";
    case Kind::StayButton: return "PopupStayButtonLayer";
    case Kind::ChangePage: return "popupChangePageLayer";
    case Kind::DebugOk: return "DebugPopupOk";
    case Kind::ChatNoYes: return "ChatAndThreadPopupNoYesLayer";
    case Kind::AllTapDisable: return "AllTapDisableLayer";
    }
    return "";
}
const char* nameOf(Where w) {
    switch (w) {
    case Where::Outside: return "outside";
    case Where::Frame: return "frame";
    case Where::Button1: return "button 1";
    case Where::Button2: return "button 2";
    }
    return "";
}

// One tap on a fresh popup and its outcome. The opening rows separate popups that ignore an
// outside tap while growing (PopupOk, PopupNoYes, PopupStay) from those that close on it even then
// (PopupBranchLayer, popupChangePageLayer, ChatAndThreadPopupNoYesLayer).
struct TapCase {
    Kind kind;
    bool opening;      // tapped 0.05 s after the popup opened, while its frame grows
    Where where;
    std::string want;  // the callbacks that ran, joined by ","
    // Whether the popup has lost its parent half a second after the tap, not whether it left at
    // once.
    bool removed;
};

// Button 1 and 2 in the order the popup lays them out (left first).
const std::vector<TapCase> kTaps = {
    {Kind::Ok, true, Where::Outside, "", false},
    {Kind::Ok, true, Where::Button1, "ok", true},
    {Kind::Ok, false, Where::Outside, "ok", true},
    {Kind::Ok, false, Where::Frame, "", false},
    {Kind::Ok, false, Where::Button1, "ok", true},
    {Kind::NoYes, true, Where::Outside, "", false},
    {Kind::NoYes, true, Where::Button2, "yes", true},
    {Kind::NoYes, false, Where::Outside, "no", true},
    {Kind::NoYes, false, Where::Frame, "", false},
    {Kind::NoYes, false, Where::Button1, "no", true},
    {Kind::NoYes, false, Where::Button2, "yes", true},
    {Kind::Branch, true, Where::Outside, "", true},
    {Kind::Branch, false, Where::Outside, "", true},
    {Kind::Branch, false, Where::Frame, "", false},
    {Kind::Branch, false, Where::Button1, "left", true},
    {Kind::Branch, false, Where::Button2, "right", true},
    {Kind::Stay, true, Where::Outside, "", false},
    {Kind::Stay, false, Where::Outside, "", false},
    {Kind::Stay, false, Where::Frame, "", false},
    {Kind::StayButton, false, Where::Outside, "", false},
    {Kind::StayButton, false, Where::Frame, "", false},
    {Kind::StayButton, false, Where::Button1, "yes", false},
    {Kind::StayButton, false, Where::Button2, "no", true},
    {Kind::ChangePage, true, Where::Outside, "", true},
    {Kind::ChangePage, false, Where::Outside, "", true},
    {Kind::ChangePage, false, Where::Frame, "", true},
    {Kind::DebugOk, false, Where::Outside, "", false},
    {Kind::DebugOk, false, Where::Frame, "", false},
    {Kind::DebugOk, false, Where::Button1, "", true},
    {Kind::ChatNoYes, true, Where::Outside, "no", true},
    {Kind::ChatNoYes, false, Where::Outside, "no", true},
    {Kind::ChatNoYes, false, Where::Frame, "", false},
    {Kind::ChatNoYes, false, Where::Button1, "no", true},
    {Kind::ChatNoYes, false, Where::Button2, "yes", true},
    {Kind::AllTapDisable, false, Where::Outside, "", false},
};

// Adds the factory that turns a Kind into a popup, so the table can stay plain data.
class PopupTapTest : public PopupTest {
public:
    // Makes a popup of kind whose callbacks are recorded, ready to be added.
    Node* make(Kind kind) {
        // The argument orders differ between the popups, so the recorded names, not the positions,
        // tie a callback to the table. The caller must take a reference to the result.
        switch (kind) {
        case Kind::Ok: {
            auto* p = PopupOk::create();
            p->setPopup("お知らせ\n二行目", record("ok"), false);
            return p;
        }
        case Kind::NoYes: {
            auto* p = PopupNoYes::create();
            p->setPopup("よろしいですか？", record("no"), record("yes"));
            return p;
        }
        case Kind::Branch: {
            auto* p = PopupBranchLayer::create();
            // The left picture and callback come first, then the right ones; the names match the
            // side of the button.
            p->setPopup("ガチャ", "init/Common/bt_no.png", "init/Common/bt_yes.png", record("left"), record("right"));
            return p;
        }
        case Kind::Stay:
            return PopupStay::create("ストアで更新してください");
        case Kind::StayButton:
            // Yes comes before no here, and the buttons lie the same way: button 1 answers yes and
            // button 2 no, the reverse of PopupNoYes.
            return PopupStayButtonLayer::create(record("yes"), record("no"), "このユーザーデータは破棄されますが、\nよろしいですか？");
        case Kind::ChangePage:
            // Takes no callback, so its rows in the table expect an empty log and differ in
            // removal alone.
            return popupChangePageLayer::create("引き継ぎに失敗しました", "title", popupChangePageLayer::SIZE_620_300);
        case Kind::DebugOk:
            return DebugPopupOk::create("{\"debug\": 1}");
        case Kind::ChatNoYes: {
            auto* p = ChatAndThreadPopupNoYesLayer::create();
            // The buttons' texts are handed over as ready labels, the no label first, followed by
            // the callbacks in the same order.
            p->setPopup("ブロックしますか？", QELFontUtil::createWithTTFBySystemFontArgument("キャンセル", "Helvetica", 28),
                        QELFontUtil::createWithTTFBySystemFontArgument("ブロックする", "Helvetica", 28), record("no"),
                        record("yes"));
            return p;
        }
        case Kind::AllTapDisable: {
            // Built with new, so init and autorelease are called by hand. Autorelease gives up the
            // reference that new created, which leaves the caller's RefPtr as the one that keeps
            // the layer alive.
            auto* p = new AllTapDisableLayer();
            p->init();
            p->autorelease();
            return p;
        }
        }
        return nullptr;
    }
};

// Runs the rows one after another in the same scene. For example, PopupNoYes, open, outside: wait
// 0.15 s, tap (40, 40), wait 0.5 s, then the log must read "no" and the popup must have no parent.
TEST_F(PopupTapTest, EachTapAgainstTheCallbacksAndRemovalOfEachPopup) {
    for (const TapCase& c : kTaps) {
        SCOPED_TRACE(std::string(nameOf(c.kind)) + (c.opening ? ", opening, " : ", open, ") + nameOf(c.where));
        // The log and the counter belong to the fixture and would otherwise carry over from the
        // row before.
        log.clear();
        touchesBelow = 0;
        // This reference keeps the popup alive after it has removed itself, so that its parent can
        // still be asked for below.
        RefPtr<Node> popup(make(c.kind));
        ASSERT_NE(popup.get(), nullptr);
        scene->addChild(popup.get(), 100000);
        // Popups that build on entry grow after their entry; the page-change popup waits 0.1 s first.
        const float openTime = c.kind == Kind::ChangePage ? 0.25f : 0.15f;
        // The page-change popup gets its 0.1 s wait on top: 0.1 + 0.05 = 0.15 s lands in its
        // growth and 0.1 + 0.15 = 0.25 s after it, matching 0.05 s and 0.15 s for the others.
        advance(c.opening ? (c.kind == Kind::ChangePage ? 0.15f : 0.05f) : openTime);

        // A frame 620 wide and centred at x = 360 starts at x = 50, so x = 40 misses it.
        Vec2 at(40, 40);
        if (c.where == Where::Frame) {
            Node* frame = frameOf(popup.get());
            ASSERT_NE(frame, nullptr);
            // Node space starts at the lower left, so this is 10 in from the left and 10 below the
            // top: (10, 290) for a frame 300 high. That keeps the tap clear of buttons near the
            // bottom edge.
            at = frame->convertToWorldSpace(Vec2(10, frame->getContentSize().height - 10));
        } else if (c.where == Where::Button1 || c.where == Where::Button2) {
            std::vector<Node*> buttons;
            collectButtons(popup.get(), buttons);
            const size_t index = c.where == Where::Button1 ? 0 : 1;
            // Stops the test before the index is used if the popup has fewer buttons than the row
            // needs.
            ASSERT_GT(buttons.size(), index);
            at = centreOf(buttons[index]);
        }
        vantor::TouchInjector().tap(at);
        // Long enough for the delayed endings, such as PopupOk's callback after 0.15 s and the
        // stay-button popup's removal after 0.2 s.
        advance(0.5f);

        std::string got;
        // Joining the names also catches extra calls: two runs of "ok" give "ok,ok", which matches
        // no row.
        for (const auto& s : log) got += (got.empty() ? "" : ",") + s;
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(popup->getParent() == nullptr, c.removed);
        EXPECT_EQ(touchesBelow, 0) << "the popup swallows every touch";
        // A popup that stayed open would swallow the tap meant for the next row's popup.
        if (popup->getParent()) popup->removeFromParent();
    }
}

TEST_F(PopupTest, PopupOkRunsItsCallbackOnce015SecondsAfterOkAndBeforeItLeaves) {
    auto* popup = PopupOk::create();
    RefPtr<PopupOk> hold(popup);
    // Holds one entry per run, so it shows both how often the callback ran and whether the popup
    // still had its parent.
    std::vector<bool> parentedAtCallback;
    popup->setPopup("", [&] { parentedAtCallback.push_back(popup->getParent() != nullptr); }, false);
    scene->addChild(popup, 100000);
    // No time has passed since addChild, so the sound must not wait for a later frame.
    EXPECT_EQ(sounds(), std::vector<std::string>{"popup.mp3"}) << "as the frame starts to grow";
    advance(0.2f);
    EXPECT_FALSE(popup->isTouchLocked());

    std::vector<Node*> buttons;
    collectButtons(popup, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    vantor::TouchInjector().tap(centreOf(buttons[0]));
    advance(0.05f);
    vantor::TouchInjector().tap(Vec2(40, 40));  // a tap outside during the fade
    // 0.05 + 0.08 = 0.13 s after OK, just short of the callback; the next 0.03 s bring it to 0.16
    // s, just past it.
    advance(0.08f);
    EXPECT_TRUE(parentedAtCallback.empty());
    advance(0.03f);
    EXPECT_EQ(parentedAtCallback, std::vector<bool>{true}) << "0.15 s after OK, still on its parent";
    advance(0.5f);
    EXPECT_EQ(parentedAtCallback.size(), 1u);
    EXPECT_EQ(popup->getParent(), nullptr);
    // The second button sound belongs to the tap outside during the fade: it is heard, but it
    // neither runs the callback again nor delays it.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"popup.mp3", "button.mp3", "button.mp3"}));
}

TEST_F(PopupTest, PopupOkLayout) {
    struct Case {
        int size;
        std::string picture;
        float width, height;
    };
    // Size 42 stands for a number without a picture of its own, which falls back to the 620 x 300
    // frame.
    for (const Case& c : {Case{0, "init/Common/popup_620_200.png", 620, 200}, Case{1, "init/Common/popup_620_300.png", 620, 300},
                          Case{2, "init/Common/popup_620_400.png", 620, 400}, Case{7, "init/Common/popup_620_900.png", 620, 900},
                          Case{8, "init/Common/popup_720_650.png", 720, 650}, Case{9, "init/Common/popup_720_750.png", 720, 750},
                          Case{42, "init/Common/popup_620_300.png", 620, 300}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(PopupOk::framePicture(c.size), c.picture);
        auto* popup = PopupOk::create();
        // The popup is never added to the scene: setPopup alone must build the layout, and a null
        // callback is accepted.
        popup->setPopup("一行目\n二行目", nullptr, c.size, false);
        vantor::Sprite* frame = popup->getFrame();
        EXPECT_EQ(frame->getContentSize().width, c.width);
        EXPECT_EQ(frame->getContentSize().height, c.height);
        EXPECT_EQ(frame->getPosition(), Vec2(360, 640));
        // The frame starts at scale 0 because growing has not begun.
        EXPECT_EQ(frame->getScale(), 0.f);
        EXPECT_EQ(frame->getLocalZOrder(), 2);
        vantor::Label* label = nullptr;
        for (Node* child : frame->getChildren()) {
            if (auto* l = dynamic_cast<vantor::Label*>(child)) label = l;
        }
        ASSERT_NE(label, nullptr);
        // The text sits 40 above the middle to leave room for the button: (310, 140) in the 620 x
        // 200 frame.
        EXPECT_EQ(label->getPosition(), Vec2(c.width / 2, c.height / 2 + 40));
        EXPECT_EQ(label->getStringNumLines(), 2);
        std::vector<Node*> buttons;
        collectButtons(popup, buttons);
        ASSERT_EQ(buttons.size(), 1u);
        // The button's parent sits 15 above the frame's lower edge whatever the frame's height,
        // and the button's anchor at its bottom centre makes it stand on that point.
        EXPECT_EQ(buttons[0]->getParent()->getPosition(), Vec2(c.width / 2, 15));
        EXPECT_EQ(buttons[0]->getAnchorPoint(), Vec2(0.5f, 0.f));
    }
}

// The x must follow the screen width: 360 at 720 and 480 at 960. The third argument, true, selects
// this variant of the popup.
TEST_F(PopupTest, TheSocketErrorPopupIsCentredOnWiderScreens) {
    for (float width : {720.f, 960.f}) {
        director()->setFrameSize(width, 1280);
        auto* popup = PopupOk::create();
        popup->setPopup("x", nullptr, true);
        EXPECT_EQ(popup->getFrame()->getPosition(), Vec2(width / 2, 640));
    }
}

TEST_F(PopupTest, SoundsAroundTheCallbacks) {
    struct Case {
        std::string name;
        // A function rather than a finished popup, so that making it happens after the calls are
        // cleared and sounds played by setPopup or create would be noticed.
        std::function<Node*()> make;
        std::vector<std::string> atOpen;   // before the frame has grown
        std::vector<std::string> grown;    // once it has
    };
    const std::vector<Case> cases = {
        {"PopupNoYes", [&] { auto* p = PopupNoYes::create(); p->setPopup("q", [] {}, [] {}); return p; },
         {"popup.mp3"}, {"popup.mp3"}},
        {"PopupBranchLayer",
         [&] { auto* p = PopupBranchLayer::create(); p->setPopup("q", "init/Common/bt_no.png", "init/Common/bt_yes.png", [] {}, [] {}); return p; },
         {}, {"popup.mp3"}},
        {"ChatAndThreadPopupNoYesLayer",
         [&] {
             auto* p = ChatAndThreadPopupNoYesLayer::create();
             p->setPopup("q", QELFontUtil::createWithTTFBySystemFontArgument("a", "Helvetica", 28),
                         QELFontUtil::createWithTTFBySystemFontArgument("b", "Helvetica", 28), [] {}, [] {});
             return p;
         },
         {}, {"popup.mp3"}},
        {"PopupStay", [&] { return PopupStay::create("q"); }, {}, {}},
        {"PopupStayButtonLayer", [&] { return PopupStayButtonLayer::create([] {}, [] {}, "q"); }, {}, {}},
        {"DebugPopupOk", [&] { return DebugPopupOk::create("q"); }, {}, {}},
        {"popupChangePageLayer", [&] { return popupChangePageLayer::create("q", "p", popupChangePageLayer::SIZE_620_300); },
         {"popup.mp3"}, {"popup.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioEngine::instance().clearCalls();
        Node* popup = c.make();
        scene->addChild(popup, 100000);
        EXPECT_EQ(sounds(), c.atOpen);
        // Covers the slowest opening here, the page-change popup's 0.25 s.
        advance(0.3f);
        // The calls are not cleared in between, so this list includes the opening sounds: a popup
        // that played its sound again while growing would show two.
        EXPECT_EQ(sounds(), c.grown);
        popup->removeFromParent();
    }
}

TEST_F(PopupTest, PopupNoYesAndChatPopupRunTheirCallbackBeforeTheyLeave) {
    for (bool chat : {false, true}) {
        SCOPED_TRACE(chat ? "chat" : "no-yes");
        Node* popup = nullptr;
        std::vector<std::string> seen;
        auto answer = [&](const std::string& name) {
            // The popup is captured by reference because the callback is made before the variable
            // is set, further down. The name is copied, since the parameter is gone when the
            // callback runs.
            return [&, name] {
                seen.push_back(name + (popup->getParent() ? " on parent" : " gone") + " after " +
                               std::to_string(sounds().size()) + " sounds");
            };
        };
        if (chat) {
            auto* p = ChatAndThreadPopupNoYesLayer::create();
            p->setPopup("q", QELFontUtil::createWithTTFBySystemFontArgument("a", "Helvetica", 28),
                        QELFontUtil::createWithTTFBySystemFontArgument("b", "Helvetica", 28), answer("no"), answer("yes"));
            popup = p;
        } else {
            auto* p = PopupNoYes::create();
            p->setPopup("q", answer("no"), answer("yes"));
            popup = p;
        }
        RefPtr<Node> hold(popup);
        scene->addChild(popup, 100000);
        advance(0.2f);
        // Drops the opening sound, so that the count of 1 in the callback can mean just the button
        // sound.
        AudioEngine::instance().clearCalls();
        vantor::TouchInjector().tap(Vec2(40, 40));
        EXPECT_EQ(seen, std::vector<std::string>{"no on parent after 1 sounds"}) << "the button sound first";
        // No time is advanced after the tap, unlike with PopupOk, which fades before it leaves.
        EXPECT_EQ(popup->getParent(), nullptr) << "removed at once";
    }
}

TEST_F(PopupTest, PopupStayShowsNothingUntilItEntersAndIsBuiltThen) {
    RefPtr<PopupStay> popup(PopupStay::create("待機中"));
    EXPECT_EQ(popup->getChildrenCount(), 0u);
    vantor::TouchInjector().tap(Vec2(360, 640));
    EXPECT_EQ(touchesBelow, 1) << "not in the scene: blocks nothing";
    scene->addChild(popup.get(), 100000);
    Node* frame = frameOf(popup.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize().height, 400);
    advance(0.1f);
    EXPECT_EQ(frame->getScale(), 1.f);
    vantor::TouchInjector().tap(Vec2(360, 640));
    // The same tap as before the popup entered: the count stays at 1, so the popup took this one.
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(PopupTest, PopupStayButtonYesKeepsItOpenAndNoClosesItOnce) {
    int yes = 0, no = 0;
    RefPtr<PopupStayButtonLayer> popup(PopupStayButtonLayer::create([&] { ++yes; }, [&] { ++no; }, "q"));
    scene->addChild(popup.get(), 100000);
    advance(0.2f);
    std::vector<Node*> buttons;
    collectButtons(popup.get(), buttons);
    ASSERT_EQ(buttons.size(), 2u);
    for (int i = 0; i < 3; ++i) vantor::TouchInjector().tap(centreOf(buttons[0]));
    EXPECT_EQ(yes, 3);
    EXPECT_NE(popup->getParent(), nullptr);

    vantor::TouchInjector().tap(centreOf(buttons[1]));
    EXPECT_EQ(no, 1) << "at once, while the frame shrinks";
    advance(0.05f);
    vantor::TouchInjector().tap(centreOf(buttons[1]));  // again, within the 0.1 s
    EXPECT_EQ(no, 2);
    // 0.05 + 0.12 = 0.17 s after the first No, so still in place; the next 0.05 s reach 0.22 s. A
    // second No that restarted the 0.2 s would keep the popup until 0.25 s and fail the check.
    advance(0.12f);
    EXPECT_NE(popup->getParent(), nullptr);
    advance(0.05f);
    EXPECT_EQ(popup->getParent(), nullptr) << "removed 0.2 s after the first No";
    EXPECT_TRUE(sounds().empty()) << "this popup plays no sound";
}

TEST_F(PopupTest, PopupStayButtonGrowsToTheVisibleRatio) {
    // 720 x 1280 has the ratio 1; the narrower 648 x 1280 has 0.9.
    for (float width : {720.f, 648.f}) {
        director()->setFrameSize(width, 1280);
        SCOPED_TRACE(width);
        RefPtr<PopupStayButtonLayer> popup(PopupStayButtonLayer::create([] {}, [] {}, "q"));
        scene->addChild(popup.get(), 100000);
        advance(0.2f);
        const float ratio = popup->getRatio();
        EXPECT_NEAR(ratio, width / 720.f, 1e-4f);
        EXPECT_FLOAT_EQ(popup->getFrame()->getScale(), ratio);
        std::vector<Node*> buttons;
        collectButtons(popup.get(), buttons);
        ASSERT_EQ(buttons.size(), 2u);
        // The distance between the buttons less 200 must be 30 times the ratio: 30 at width 720
        // and 27 at 648. The space between them shrinks with the screen while the 200 does not.
        const float gap = buttons[1]->getPositionX() - buttons[0]->getPositionX() - 200;
        EXPECT_NEAR(gap, 30 * ratio, 0.01f);
        popup->removeFromParent();
    }
}

TEST_F(PopupTest, PageChangePopupClosesThreeSecondsAfterItEntersOrOnATap) {
    QelConsoleUtil::setVisibleLog(true);
    RefPtr<popupChangePageLayer> idle(popupChangePageLayer::create("引き継ぎに失敗しました", "p", popupChangePageLayer::SIZE_620_300));
    advance(5.0f);  // not in a scene yet: its close is held
    scene->addChild(idle.get(), 100000);
    // Opened before the popup closes, so it catches what is logged from here until the popup has
    // gone.
    vantor::LogCapture capture;
    advance(2.9f);
    EXPECT_NE(idle->getParent(), nullptr);
    // 2.9 + 0.15 = 3.05 s: closing began at 3 s and ends at about 3.1 s, and the next 0.2 s go
    // past that.
    advance(0.15f);
    EXPECT_NE(idle->getParent(), nullptr) << "closing: the frame shrinks for 0.1 s";
    advance(0.2f);
    EXPECT_EQ(idle->getParent(), nullptr);
    const auto lines = capture.texts(vantor::LogSink::Platform);
    // Must hold before the lines are read by index. The block opens and closes with a row of 53
    // signs, and its fifth line carries the text for "not implemented".
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], std::string(53, '#'));
    EXPECT_EQ(lines[4], "####################### 未実装 #######################");
    EXPECT_EQ(lines[9], std::string(53, '#'));

    // A tap at 1 s closes it at once, and nothing more happens at 3 s.
    RefPtr<popupChangePageLayer> tapped(popupChangePageLayer::create("x", "p", popupChangePageLayer::SIZE_620_300));
    scene->addChild(tapped.get(), 100000);
    advance(1.0f);
    AudioEngine::instance().clearCalls();
    vantor::TouchInjector().tap(Vec2(40, 40));
    advance(0.1f);
    vantor::TouchInjector().tap(Vec2(40, 40));  // during the close: the sound again, one removal
    advance(0.5f);
    EXPECT_EQ(tapped->getParent(), nullptr);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"button.mp3", "button.mp3"}));
    // Takes the time since entry to 1.0 + 0.1 + 0.5 + 3.0 = 4.6 s, well past the 3 s at which an
    // untouched popup closes itself.
    advance(3.0f);
    EXPECT_EQ(sounds().size(), 2u);
}

TEST_F(PopupTest, PageChangePopupFrameAndFontSize) {
    struct Case {
        int size;
        float height;
        std::string message;
        float font;
    };
    // The message of 30 characters gets font size 20 and those of 10 or fewer get 28; the cases
    // leave open where in between the change lies. Sizes 0, 1 and 4 share the height 300.
    const std::vector<Case> cases = {
        {0, 300, std::string(30, 'a'), 20}, {1, 300, "0123456789", 28}, {2, 400, "x", 28},
        {3, 500, "x", 28},                  {4, 300, "x", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RefPtr<popupChangePageLayer> popup(
            popupChangePageLayer::create(c.message, "p", static_cast<popupChangePageLayer::PopupSize>(c.size)));
        scene->addChild(popup.get(), 100000);
        vantor::Sprite* frame = popup->getFrame();
        EXPECT_EQ(frame->getContentSize().height, c.height);
        // The tags are part of what is checked: the frame carries 2500, and the message label is
        // found inside it by tag 2.
        EXPECT_EQ(frame->getTag(), 2500);
        auto* label = dynamic_cast<vantor::Label*>(frame->getChildByTag(2));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getSystemFontSize(), c.font);
        popup->removeFromParent();
    }
}

TEST_F(PopupTest, DebugPopupWrapsItsTextInsideTheTallFrame) {
    std::string text;
    // 40 pieces of 39 characters make 1560, far more than one line of the label can hold.
    for (int i = 0; i < 40; ++i) text += "a long line of debug output that wraps ";
    RefPtr<DebugPopupOk> popup(DebugPopupOk::create(text));
    scene->addChild(popup.get(), 100000);
    Node* frame = frameOf(popup.get());
    ASSERT_NE(frame, nullptr);
    vantor::Label* label = nullptr;
    for (Node* child : frame->getChildren()) {
        if (auto* l = dynamic_cast<vantor::Label*>(child)) label = l;
    }
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize().width, 580);
    EXPECT_GT(label->getStringNumLines(), 1);
    // Anchored at its top centre, the label spans x = 20 to 600 (310 less and plus half of 580),
    // and added lines extend it downwards from y = 886 instead of pushing its top up.
    EXPECT_EQ(label->getPosition(), Vec2(310, 886));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 1.f));
}

} // namespace
