// Labels: sizes and alignment through the label's own settings (fake metrics), the
// letter nodes with their world rectangles and colours, what the draw hook queues, and
// one measurement with the real Japanese face.
#include <functional>

#include "EngineTestSupport.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "input/HitTest.h"
#include "renderer/TrianglesCommand.h"
#include "text/Fonts.h"

using namespace vantor;
using namespace enginetest;

namespace {

// Fake metrics at size 10: ASCII letters 5 wide, others 10, lines 12 high.
class LabelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Fonts::instance().setFakeMetrics(true);
    }
    void TearDown() override {
        EngineTest::TearDown();
        Fonts::instance().reset();
    }
    static Label* make(const std::string& text) { return Label::createWithSystemFont(text, "Helvetica", 10.f); }

    /// Queues root's subtree and returns the label's commands.
    std::vector<const QuadCommand*> drawn(Node* root, Label* label) {
        Renderer& r = Renderer::instance();
        r.beginFrame();
        root->visit(&r, Mat4(), 0);
        auto commands = label->getRenderCommands();
        EXPECT_EQ(r.queuedCount(), commands.size());
        r.endFrame();
        return commands;
    }
};

Rect quadRect(const std::vector<Vertex>& v, size_t quad) {
    const Vertex& bl = v[quad * 4];
    const Vertex& tr = v[quad * 4 + 3];
    return Rect(bl.x, bl.y, tr.x - bl.x, tr.y - bl.y);
}

} // namespace

TEST_F(LabelTest, FactoryDefaultsAndContentSizeFollowEveryChange) {
    Label* label = make("abc");
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(label->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(label->getDimensions(), Size(0, 0));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Left);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::Top);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 10.f);

    struct Case {
        const char* title;
        std::function<void(Label*)> change;
        Size size;
        int lines;
    };
    const std::vector<Case> cases = {
        {"as wide as the text", [](Label*) {}, Size(15, 12), 1},
        {"new text", [](Label* l) { l->setString("あいう"); }, Size(30, 12), 1},
        {"empty text", [](Label* l) { l->setString(""); }, Size(0, 0), 0},
        {"breaks only at newlines", [](Label* l) { l->setString("ab\nabcd"); }, Size(20, 24), 2},
        {"server line marks are letters", [](Label* l) { l->setString("a¥nb"); }, Size(25, 12), 1},
        {"font size", [](Label* l) { l->setSystemFontSize(20.f); }, Size(30, 24), 1},
        {"width wraps Japanese anywhere",
         [](Label* l) {
             l->setString("あいうえお");
             l->setWidth(25);
         },
         Size(25, 36), 3},
        {"dimensions with a height fix both",
         [](Label* l) {
             l->setString("あいうえお");
             l->setDimensions(25, 20);
         },
         Size(25, 20), 3},
        {"maximum line width: as wide as the widest line",
         [](Label* l) {
             l->setString("あいうえお");
             l->setMaxLineWidth(25);
         },
         Size(20, 36), 3},
        {"line height",
         [](Label* l) {
             l->setString("ab\nabcd");
             l->setLineHeight(10);
         },
         Size(20, 20), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Label* l = make("abc");
        c.change(l);
        EXPECT_EQ(l->getContentSize(), c.size);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
    }

    // The game's pattern: a maximum width, and a fixed width when still wider (never here).
    Label* bubble = make("あいうえおかきくけこ");
    bubble->setMaxLineWidth(45);
    if (bubble->getContentSize().width > 45) bubble->setWidth(45);
    EXPECT_EQ(bubble->getContentSize(), Size(40, 36));
    EXPECT_EQ(bubble->getStringLength(), 10);
}

TEST_F(LabelTest, AlignmentPlacesLettersInTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        Rect firstLetter;
    };
    // "ab" in a 40x36 box: 10 wide, 12 high.
    const std::vector<Case> cases = {
        {TextHAlignment::Left, TextVAlignment::Top, Rect(0, 24, 5, 12)},
        {TextHAlignment::Center, TextVAlignment::Top, Rect(15, 24, 5, 12)},
        {TextHAlignment::Right, TextVAlignment::Top, Rect(30, 24, 5, 12)},
        {TextHAlignment::Center, TextVAlignment::Center, Rect(15, 12, 5, 12)},
        {TextHAlignment::Right, TextVAlignment::Bottom, Rect(30, 0, 5, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        Label* l = Label::createWithSystemFont("ab", "", 10.f, Size(40, 36), c.h, c.v);
        EXPECT_EQ(l->getContentSize(), Size(40, 36));
        EXPECT_EQ(l->getTextLayout().letters[0].rect, c.firstLetter);
        // Changing the alignment later gives the same layout.
        Label* later = Label::createWithSystemFont("ab", "", 10.f, Size(40, 36));
        later->setAlignment(c.h, c.v);
        EXPECT_EQ(later->getTextLayout().letters[0].rect, c.firstLetter);
    }
    // Lines of a label without a width are aligned within the widest line.
    Label* centred = make("a\nabc");
    centred->setHorizontalAlignment(TextHAlignment::Center);
    EXPECT_EQ(centred->getTextLayout().letters[0].rect.origin.x, 5.f);
}

TEST_F(LabelTest, LettersAreNodesWithWorldRectsForLinkTaps) {
    Scene* scene = runScene();
    Node* row = Node::create();
    row->setPosition(100, 200);
    row->setScale(2.f);
    scene->addChild(row);
    // "see http" : letters 4..7 are the link.
    Label* label = make("see http");
    label->setAnchorPoint(Vec2(0, 0));
    row->addChild(label);
    EXPECT_EQ(label->getStringLength(), 8);
    EXPECT_EQ(label->getLetter(8), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);

    Sprite* h = label->getLetter(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getParent(), label);                       // linked to the label...
    EXPECT_FALSE(label->getChildren().contains(h));          // ...but not one of its children
    EXPECT_EQ(label->getLetter(4), h);                       // one node per letter
    EXPECT_EQ(worldContentRect(h), Rect(140, 200, 10, 24));  // x 20..25 in the label, scaled by 2

    // The tap rule of the message rows: the first letter whose world rect holds the point.
    auto tapped = [&](const Vec2& p) {
        for (int i = 0; i < label->getStringLength(); ++i)
            if (isPointInContentBox(label->getLetter(i), p)) return i;
        return -1;
    };
    EXPECT_EQ(tapped(Vec2(141, 210)), 4);
    EXPECT_EQ(tapped(Vec2(175, 210)), 7);
    EXPECT_EQ(tapped(Vec2(181, 210)), -1);
    EXPECT_EQ(tapped(Vec2(141, 230)), -1);

    // A new text makes new letters.
    label->setString("x");
    EXPECT_EQ(h->getParent(), nullptr);
    EXPECT_EQ(label->getLetter(4), nullptr);
}

TEST_F(LabelTest, DrawQueuesLetterQuadsInTheirColours) {
    Scene* scene = runScene();
    Label* label = make("ab c");
    label->setAnchorPoint(Vec2(0, 0));
    label->setGlobalZOrder(1.f);
    label->setTextColor(Color4B(0, 0, 0, 255));
    scene->addChild(label);

    auto commands = drawn(scene, label);
    ASSERT_EQ(commands.size(), 1u);  // fake metrics: one command of letter boxes
    EXPECT_EQ(commands[0]->getGlobalZ(), 1.f);
    ASSERT_EQ(commands[0]->getQuadCount(), 3u);  // the blank is not drawn
    EXPECT_EQ(quadRect(commands[0]->getVertices(), 2), Rect(15, 0, 5, 12));
    EXPECT_EQ(commands[0]->getVertices()[0].color, Color4B(0, 0, 0, 255));

    // Link colouring: every letter black, then the range blue; one letter hidden.
    for (int i = 0; i < label->getStringLength(); ++i) label->getLetter(i)->setColor(Color3B::BLACK);
    label->getLetter(3)->setColor(Color3B::BLUE);
    label->getLetter(1)->setVisible(false);
    commands = drawn(scene, label);
    ASSERT_EQ(commands[0]->getQuadCount(), 2u);
    EXPECT_EQ(commands[0]->getVertices()[0].color, Color4B(0, 0, 0, 255));
    EXPECT_EQ(commands[0]->getVertices()[4].color, Color4B(0, 0, 255, 255));

    // The node's colour and opacity tint the text colour; the text colour resets letters.
    label->getLetter(1)->setVisible(true);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setColor(Color3B(166, 166, 166));
    label->setOpacity(51);
    commands = drawn(scene, label);
    ASSERT_EQ(commands[0]->getQuadCount(), 3u);
    const uint8_t grey = static_cast<uint8_t>((166 * 51 + 127) / 255);  // premultiplied
    EXPECT_EQ(commands[0]->getVertices()[8].color, Color4B(grey, grey, grey, 51));

    label->setString("");
    EXPECT_TRUE(drawn(scene, label).empty());
}

TEST_F(LabelTest, OutlineAndShadowSettings) {
    Label* label = make("text");
    EXPECT_FALSE(label->isOutlineEnabled());
    label->enableOutline(Color4B(255, 255, 255, 255), 1);
    EXPECT_TRUE(label->isOutlineEnabled());
    EXPECT_FLOAT_EQ(label->getOutlineSize(), 1.f);
    label->enableOutline(Color4B::WHITE, 0);  // width 0: no visible outline
    EXPECT_FALSE(label->isOutlineEnabled());
    label->enableShadow(Color4B::BLACK, Size(2, -2), 2);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset(), Size(2, -2));
    EXPECT_FLOAT_EQ(label->getShadowBlurRadius(), 2.f);
    EXPECT_EQ(label->getContentSize(), Size(20, 12));  // effects do not change the size
    label->disableEffect();
    EXPECT_FALSE(label->isShadowEnabled());
}

// The real face: Japanese text measures about one em per letter, and the draw hook
// queues shadow, outline and fill glyphs from the atlases.
TEST(LabelRealFont, JapaneseTextMeasuresWithTheSystemFace) {
    Director::resetInstance();
    Fonts::instance().reset();
    if (!Fonts::instance().face("Helvetica")) GTEST_SKIP() << "no Japanese face installed";
    Label* label = Label::createWithSystemFont("こんにちは", "Helvetica", 30.f);
    EXPECT_NEAR(label->getContentSize().width, 150.f, 3.f);
    EXPECT_GT(label->getContentSize().height, 30.f);
    Label* ascii = Label::createWithSystemFont("ilil", "Helvetica", 30.f);
    EXPECT_LT(ascii->getContentSize().width, 4 * 30.f * 0.6f);
    Label* twoLines = Label::createWithSystemFont("あ\nい", "", 27.3f);
    EXPECT_NEAR(twoLines->getContentSize().height, 2 * label->getTextLayout().lineHeight * 27.3f / 30.f, 1.f);

    label->enableOutline(Color4B::WHITE, 2);
    label->enableShadow(Color4B::BLACK, Size(2, -2), 2);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    scene->addChild(label);
    Renderer& r = Renderer::instance();
    r.beginFrame();
    scene->visit(&r, Mat4(), 0);
    auto commands = label->getRenderCommands();
    r.endFrame();
    ASSERT_EQ(commands.size(), 3u);  // shadow, outline, fill: one atlas page each
    for (const QuadCommand* c : commands) {
        EXPECT_EQ(c->getQuadCount(), 5u);
        EXPECT_EQ(c->getShader(), ShaderKind::AlphaTexture);
    }
    // The outline's glyphs are bigger than the fill's; the shadow sits at its offset.
    Rect outline = quadRect(commands[1]->getVertices(), 0);
    Rect fill = quadRect(commands[2]->getVertices(), 0);
    EXPECT_GT(outline.size.width, fill.size.width + 3.f);
    EXPECT_EQ(commands[0]->getVertices()[0].color.a, 255);
    Director::resetInstance();
    Fonts::instance().reset();
}
