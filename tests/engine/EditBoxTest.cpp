// The edit box through its keyboard hooks: notifications and their order, the length
// limit in code points (Japanese text included), input modes, focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "EngineTestSupport.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "text/Fonts.h"
#include "ui/EditBox.h"

using namespace vantor;

namespace {

// Writes the notifications as text with the box's name in front. One delegate can thus serve two
// boxes and still show the order between them.
struct RecordingDelegate : EditBoxDelegate {
    std::vector<std::string> events;
    // Optional; left empty, a return is just recorded.
    std::function<void(EditBox*)> onReturn;
    void editBoxEditingDidBegin(EditBox* box) override { events.push_back("begin:" + box->getName()); }
    void editBoxEditingDidEnd(EditBox* box) override { events.push_back("end:" + box->getName()); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        events.push_back("changed:" + box->getName() + ":" + text);
    }
    void editBoxReturn(EditBox* box) override {
        events.push_back("return:" + box->getName());
        // Runs after the line is recorded and as the last step, because the callback may remove
        // the box.
        if (onReturn) onReturn(box);
    }
};

class EditBoxTest : public enginetest::FakeFontsTest {
protected:
    // The box is autoreleased, and its name is what tells its notifications apart in the recorded
    // events.
    EditBox* makeBox(const std::string& name, RecordingDelegate* delegate) {
        EditBox* box = EditBox::create(Size(400.f, 80.f));
        box->setName(name);
        box->setDelegate(delegate);
        return box;
    }
};

// The inputs are typed one after another into the same box. A limit of 0 means none. There are
// fewer expected events than inputs when an input leaves the text as it was.
struct TypingCase {
    const char* name;
    int maxLength;
    EditBox::InputMode mode;
    std::vector<std::string> inputs;
    std::string expectedText;
    std::vector<std::string> expectedEvents;  // text-changed texts, in order
};

TEST_F(EditBoxTest, TypingHonoursTheLimitAndTheModeAndReportsEachChange) {
    // With a limit of 3, "ab" leaves room for one more, so "cd" adds just "c" and "e" adds nothing
    // and reports nothing. Numeric mode turns "12a3" into "123", ignores "x" and takes "45" from
    // "4-5". The mixed case ends with 4 code points in 9 bytes (1 + 3 + 4 + 1), which shows that
    // the limit does not count bytes.
    const std::vector<TypingCase> cases = {
        {"no limit", 0, EditBox::InputMode::ANY, {"ab", "c"}, "abc", {"ab", "abc"}},
        {"ascii cut at the limit", 3, EditBox::InputMode::ANY, {"ab", "cd", "e"}, "abc", {"ab", "abc"}},
        {"japanese counts code points", 8, EditBox::InputMode::ANY, {"こんにちは世界です"}, "こんにちは世界で",
         {"こんにちは世界で"}},
        {"japanese over several inputs", 5, EditBox::InputMode::ANY, {"あいう", "えおか", "き"}, "あいうえお",
         {"あいう", "あいうえお"}},
        {"mixed widths", 4, EditBox::InputMode::SINGLE_LINE, {"aあ", "😀bc"}, "aあ😀b", {"aあ", "aあ😀b"}},
        {"numeric keeps digits", 12, EditBox::InputMode::NUMERIC, {"12a3", "x", "4-5"}, "12345", {"123", "12345"}},
        {"single line drops breaks", 0, EditBox::InputMode::SINGLE_LINE, {"a\nb", "\n"}, "ab", {"ab"}},
        {"multi line keeps breaks", 0, EditBox::InputMode::ANY, {"a\nb"}, "a\nb", {"a\nb"}},
        {"empty input is no change", 0, EditBox::InputMode::ANY, {"", "a"}, "a", {"a"}},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        EditBox* box = makeBox("box", &delegate);
        box->setMaxLength(c.maxLength);
        box->setInputMode(c.mode);
        ASSERT_TRUE(box->openKeyboard());
        // Drops the "begin" line, so the comparison below holds text changes alone.
        delegate.events.clear();
        for (const std::string& input : c.inputs) box->typeText(input);
        EXPECT_EQ(box->getText(), c.expectedText);
        std::vector<std::string> expected;
        // A change reports the whole text after it, not the piece that was typed.
        for (const std::string& t : c.expectedEvents) expected.push_back("changed:box:" + t);
        EXPECT_EQ(delegate.events, expected);
        // Ends the editing while this case's delegate still exists. The box itself stays in the
        // pool past the loop body, and left focused it would have to end when the next case opens
        // its keyboard.
        box->closeKeyboard();
    }
}

TEST_F(EditBoxTest, NotificationsComeInKeyboardOrder) {
    RecordingDelegate delegate;
    EditBox* box = makeBox("a", &delegate);

    // Without an open keyboard, typing and return are refused, and closing is silent.
    EXPECT_FALSE(box->typeText("x")) << "typing needs an open keyboard";
    EXPECT_FALSE(box->pressReturn());
    box->closeKeyboard();
    EXPECT_TRUE(delegate.events.empty());

    EXPECT_TRUE(box->openKeyboard());
    EXPECT_TRUE(box->openKeyboard()) << "opening again while editing changes nothing";
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(EditBox::getFocusedEditBox(), box);
    box->typeText("検索");
    // Takes away one whole code point, here the three bytes of the second character.
    EXPECT_TRUE(box->deleteBackward());
    EXPECT_TRUE(box->pressReturn());
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(EditBox::getFocusedEditBox(), nullptr);
    // Return is reported before the end, and pressing it closes the keyboard by itself. There is a
    // single "begin" although the keyboard was opened twice.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin:a", "changed:a:検索", "changed:a:検", "return:a",
                                                         "end:a"}));

    delegate.events.clear();
    box->openKeyboard();
    box->closeKeyboard();
    // A second close finds nothing to end, so no second "end" is reported.
    box->closeKeyboard();
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin:a", "end:a"}));
}

TEST_F(EditBoxTest, SetTextIsQuietAndUnlimitedAndDeleteStopsAtEmpty) {
    RecordingDelegate delegate;
    EditBox* box = makeBox("a", &delegate);
    box->setMaxLength(2);
    // Four code points against a limit of 2: the limit applies to typing, not to text set by code.
    box->setText("あいうえ");
    EXPECT_EQ(box->getText(), "あいうえ");
    EXPECT_TRUE(delegate.events.empty());

    box->openKeyboard();
    EXPECT_FALSE(box->typeText("お")) << "already past the limit";
    // Empties the box without a notification even while it is being edited, so the delete below
    // has nothing to take.
    box->setText("");
    EXPECT_FALSE(box->deleteBackward());
    // The refused input, the quiet change and the delete on empty text all leave no trace.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin:a"}));
}

TEST_F(EditBoxTest, OneBoxIsFocusedAtATime) {
    RecordingDelegate delegate;
    EditBox* a = makeBox("a", &delegate);
    EditBox* b = makeBox("b", &delegate);
    a->openKeyboard();
    b->openKeyboard();
    EXPECT_FALSE(a->isEditing());
    EXPECT_EQ(EditBox::getFocusedEditBox(), b);
    // Opening the second box ends the first one before its own "begin", so the two never edit at
    // once.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin:a", "end:a", "begin:b"}));

    // A focused box that dies leaves no focus behind.
    b->retain();
    // The drain takes away the pool's count and leaves the one just added, so the release below is
    // the one that destroys the box.
    AutoreleasePool::instance().drain();
    // The box is still being edited when it dies, so its delegate is taken off first.
    b->setDelegate(nullptr);
    b->release();
    EXPECT_EQ(EditBox::getFocusedEditBox(), nullptr);
}

TEST_F(EditBoxTest, DisabledHiddenAndLeavingBoxes) {
    RecordingDelegate delegate;
    auto* scene = runScene();
    EditBox* box = makeBox("a", &delegate);
    scene->addChild(box);

    box->setEnabled(false);
    // The refusal comes before any notification, so the delegate hears neither a begin nor an end.
    EXPECT_FALSE(box->openKeyboard());
    EXPECT_TRUE(delegate.events.empty());

    box->setEnabled(true);
    box->openKeyboard();
    box->setVisible(false);
    EXPECT_FALSE(box->isEditing()) << "a hidden field takes its keyboard away, quietly";
    EXPECT_EQ(EditBox::getFocusedEditBox(), nullptr);
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin:a"}));

    box->setVisible(true);
    box->openKeyboard();
    delegate.events.clear();
    box->removeFromParent();  // leaves the scene while editing: no notification
    // No frame has run since the box was made, so the pool still holds it and it can be read after
    // leaving its parent.
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(EditBox::getFocusedEditBox(), nullptr);
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(EditBoxTest, ADelegateMayRemoveTheBoxOnReturn) {
    RecordingDelegate delegate;
    auto* scene = runScene();
    EditBox* box = makeBox("a", &delegate);
    scene->addChild(box);
    WeakRef<EditBox> weak(box);
    // Removing the box drops its last count in the middle of pressReturn, the hardest moment for
    // the box to die.
    delegate.onReturn = [](EditBox* b) { b->removeFromParent(); };
    box->openKeyboard();
    frames(1);  // the create's autorelease is drained: the scene holds the only count
    // The call has to finish and report true although the callback took the box out of the scene.
    // The pointer is dead afterwards, so the check below goes through the weak reference.
    EXPECT_TRUE(box->pressReturn());
    EXPECT_FALSE(weak.alive());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"begin:a", "return:a"}))
        << "the box left the scene inside the return, so editing ended silently";
}

TEST_F(EditBoxTest, SettingsAndTheDisplayedText) {
    EditBox* box = EditBox::create(Size(532.f, 46.f), "init/Profile/Edit/form.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentSize(), Size(532.f, 46.f));
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(box->getBackgroundFile(), "init/Profile/Edit/form.png");
    // A negative size is refused with a null pointer, so callers must check the result.
    EXPECT_EQ(EditBox::create(Size(-1.f, 10.f)), nullptr);

    box->setFont("Helvetica", 30.f);
    box->setFontColor(Color3B::BLACK);
    box->setPlaceHolder("コメントを入力");
    box->setPlaceholderFont("Helvetica", 27.f);
    box->setReturnType(EditBox::KeyboardReturnType::SEARCH);
    EXPECT_EQ(box->getFontName(), "Helvetica");
    EXPECT_EQ(box->getFontSize(), 30.f);
    // The colour was given without alpha and comes back fully opaque.
    EXPECT_EQ(box->getFontColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(box->getPlaceholderFontSize(), 27.f);
    EXPECT_EQ(box->getReturnType(), EditBox::KeyboardReturnType::SEARCH);

    // No text has been set yet, and an empty box shows its placeholder.
    EXPECT_TRUE(box->isShowingPlaceholder());
    EXPECT_EQ(box->getDisplayedText(), "コメントを入力");
    box->setText("秘密pw");
    EXPECT_EQ(box->getDisplayedText(), "秘密pw");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // One star for a code point: the text has four of them in 3 + 3 + 1 + 1 = 8 bytes.
    EXPECT_EQ(box->getDisplayedText(), "****");

    // A caller's background node is held as a child stretched over the box.
    Node* back = Node::create();
    EditBox* withBack = EditBox::create(Size(400.f, 80.f), back);
    EXPECT_EQ(withBack->getBackground(), back);
    EXPECT_EQ(back->getParent(), withBack);
    // The background has to follow later size changes too, not just the size given at creation.
    withBack->setContentSize(Size(435.f, 60.f));
    EXPECT_EQ(back->getContentSize(), Size(435.f, 60.f));
}

TEST_F(EditBoxTest, CodePointHelpersNeverSplitASequence) {
    // The count is that of the whole text, and first is what remains after keeping at most cut
    // code points. A cut beyond the end gives back the whole text, as in the empty case.
    struct Case {
        std::string text;
        size_t count;
        size_t cut;
        std::string first;
    };
    // Keeping 2 of "a😀b" takes 1 + 4 bytes. In the truncated case the "b" is joined on separately,
    // because a hex escape would swallow it as another digit. There the lead byte lacks its third
    // byte, so it and the one after it count singly: 1 + 1 + 1 + 1 = 4.
    const std::vector<Case> cases = {
        {"", 0, 3, ""},
        {"abc", 3, 2, "ab"},
        {"ニックネーム", 6, 3, "ニック"},
        {"a😀b", 3, 2, "a😀"},
        {std::string("a\xE3\x81") + "b", 4, 2, "a\xE3"},  // a truncated sequence counts byte by byte
        {std::string("\xFF") + "x", 2, 1, "\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EditBox::codePointCount(c.text), c.count);
        EXPECT_EQ(EditBox::firstCodePoints(c.text, c.cut), c.first);
    }
}

TEST_F(EditBoxTest, ATapOnTheBoxOpensItsKeyboard) {
    auto* scene = runScene();
    // A layer is as large as the window, so a touch anywhere in these cases can reach its
    // listener.
    auto* screen = Layer::create();
    scene->addChild(screen);
    int underneath = 0;
    auto* below = EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](Touch*, Event*) {
        ++underneath;
        // Claims the touch, as a screen full of controls would, and the counter shows when the box
        // let one through.
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, screen);

    RecordingDelegate delegate;
    // The box sits in a holder added after the layer, so it lies above it and hears a touch first.
    // The holder also lets a case hide an ancestor while the box itself stays visible.
    Node* holder = Node::create();
    scene->addChild(holder);
    EditBox* box = makeBox("a", &delegate);
    box->setPosition(360.f, 640.f);  // spans (160, 600) to (560, 680)
    holder->addChild(box);

    struct Case {
        const char* name;
        Vec2 down, up;
        bool enabled, visible;
        bool opens;
        int underneath;  // the listener below got the touch
    };
    // The edge case goes down on the top right corner and up on the bottom left, so both ends of
    // the span belong to the box. A touch released outside was still claimed by the box: nothing
    // opens, and the layer below hears nothing. A disabled or hidden box claims nothing, so the
    // touch falls through.
    const std::vector<Case> cases = {
        {"tap inside", Vec2(200.f, 610.f), Vec2(200.f, 610.f), true, true, true, 0},
        {"edges count", Vec2(560.f, 680.f), Vec2(160.f, 600.f), true, true, true, 0},
        {"tap outside", Vec2(100.f, 640.f), Vec2(100.f, 640.f), true, true, false, 1},
        {"released outside", Vec2(200.f, 640.f), Vec2(600.f, 640.f), true, true, false, 0},
        {"disabled", Vec2(200.f, 640.f), Vec2(200.f, 640.f), false, true, false, 1},
        {"hidden holder", Vec2(200.f, 640.f), Vec2(200.f, 640.f), true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        underneath = 0;
        // Both states are set for each case, so nothing carries over from the one before.
        box->setEnabled(c.enabled);
        holder->setVisible(c.visible);
        TouchInjector touch;
        touch.began(c.down);
        touch.ended(c.up);
        EXPECT_EQ(box->isEditing(), c.opens);
        EXPECT_EQ(underneath, c.underneath);
        // Leaves the box closed for the next case, and does nothing where the tap did not open it.
        box->closeKeyboard();
    }
}

TEST_F(EditBoxTest, TheLabelShowsTheTextOrThePlaceholder) {
    RecordingDelegate delegate;
    EditBox* box = makeBox("a", &delegate);
    box->setFont("Helvetica", 30.f);
    box->setFontColor(Color3B::BLACK);
    box->setPlaceHolder("返信内容を入力");
    box->setPlaceholderFont("Helvetica", 27.f);
    box->setPlaceholderFontColor(Color3B::GRAY);
    // The same label shows both the placeholder and the text, so the pointer can be kept while its
    // string, size and colour change.
    Label* label = box->getTextLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), box);
    EXPECT_EQ(label->getString(), "返信内容を入力");
    EXPECT_EQ(label->getSystemFontSize(), 27.f);
    EXPECT_EQ(label->getTextColor(), Color4B(166, 166, 166, 255));
    EXPECT_EQ(label->getPosition().y, 40.f) << "vertically centred in the 80 high box";

    box->openKeyboard();
    box->typeText("こんにちは");
    // The first typed text swaps the font size and colour along with the string.
    EXPECT_EQ(label->getString(), "こんにちは");
    EXPECT_EQ(label->getSystemFontSize(), 30.f);
    EXPECT_EQ(label->getTextColor(), Color4B(0, 0, 0, 255));
    // Wrapping leaves 10 of the 400 free.
    EXPECT_EQ(label->getMaxLineWidth(), 390.f) << "multi-line text wraps inside the box";
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    // A width of 0 switches wrapping off, so a single line is not broken.
    EXPECT_EQ(label->getMaxLineWidth(), 0.f);
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    EXPECT_EQ(label->getString(), "*****");
    box->setText("");
    // The password flag is still set, yet the placeholder is shown readable, because masking
    // applies to entered text.
    EXPECT_EQ(label->getString(), "返信内容を入力");
    box->setContentSize(Size(400.f, 126.f));
    // The label is centred again after a resize: 126 / 2 = 63.
    EXPECT_EQ(label->getPosition().y, 63.f);
}

} // namespace
