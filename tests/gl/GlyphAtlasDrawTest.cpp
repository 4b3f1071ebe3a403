// Labels drawn from glyph atlases that keep growing past their first page. A node may
// give a label new text while the scene is being drawn (an animation's caption changes
// with its frame), after other labels of the same size have already queued their glyphs:
// those labels must still draw exactly as they do from atlases that hold nothing but
// their own glyphs.
#include <set>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "2d/Label.h"
#include "2d/Node.h"
#include "base/Director.h"
#include "text/Fonts.h"
#include "text/Utf8.h"

namespace vantor::test {
namespace {

/// Gives its child label six ideographs it has never shown, each time it is drawn.
class Relabeller : public Node {
public:
    static Relabeller* make(float size, char32_t& next) {
        auto* node = new Relabeller(next);
        node->init();
        node->autorelease();
        node->label_ = Label::createWithSystemFont("", "Helvetica", size);
        node->label_->setPosition(80, 200);  // above the screen: drawn, never seen
        node->addChild(node->label_);
        return node;
    }
    void draw(Renderer*, const Mat4&, uint32_t) override {
        std::string text;
        for (int k = 0; k < 6; ++k) text += encodeUtf8(next_++);
        label_->setString(text);
    }
    Label* label() const { return label_; }

private:
    explicit Relabeller(char32_t& next) : next_(next) {}
    char32_t& next_;
    Label* label_ = nullptr;
};

class GlyphAtlasDrawTest : public OffscreenTest {
protected:
    GlyphAtlasDrawTest() : OffscreenTest(160) {}
    void SetUp() override {
        OffscreenTest::SetUp();
        Director::resetInstance();
        Director::getInstance()->setDesignResolutionSize(160, 160, ResolutionPolicy::FIXED_HEIGHT);
        Fonts::instance().reset();
    }
    void TearDown() override {
        Director::resetInstance();
        Fonts::instance().reset();
        OffscreenTest::TearDown();
    }

    PixelImage draw(Node* root) {
        return drawFrame([&](Renderer& r) { root->visit(&r, Mat4(), 0); });
    }

    struct Kind {
        float size;
        bool outlined;
    };

    static Label* probe(const Kind& kind) {
        Label* label = Label::createWithSystemFont("会話の一覧", "Helvetica", kind.size);
        label->setTextColor(Color4B(255, 255, 255, 255));
        if (kind.outlined) label->enableOutline(Color4B(40, 90, 255, 255), 2);
        label->setPosition(80, 80);
        return label;
    }
};

int differingPixels(const PixelImage& a, const PixelImage& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
                ++n;
        }
    return n;
}

int litPixels(const PixelImage& a) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y).r > 128 || a.at(x, y).b > 128) ++n;
    return n;
}

TEST_F(GlyphAtlasDrawTest, LabelsDrawnBeforeTheirAtlasGrowsInTheSameFrameStayLegible) {
    if (!Fonts::instance().face("Helvetica")) GTEST_SKIP() << "no Japanese face installed";
    const std::vector<Kind> kinds = {{22.f, false}, {28.f, true}, {34.f, false}, {40.f, false}};

    // Each kind's label from atlases of its own glyphs only (a new face object keys new
    // atlases).
    std::vector<PixelImage> references;
    for (const Kind& kind : kinds) {
        Fonts::instance().reset();
        RefPtr<Node> root(Node::create());
        root->addChild(probe(kind));
        references.push_back(draw(root.get()));
        ASSERT_GT(litPixels(references.back()), 150) << "size " << kind.size << " drew nearly nothing";
    }

    Fonts::instance().reset();
    std::vector<RefPtr<Label>> probes;
    std::vector<RefPtr<Relabeller>> relabellers;
    char32_t next = 0x4E00;
    for (const Kind& kind : kinds) {
        probes.emplace_back(probe(kind));
        relabellers.emplace_back(Relabeller::make(kind.size, next));
    }
    // 60 frames a kind: 360 new glyphs at each size, more than a page holds at 34 and 40.
    std::vector<std::set<uint32_t>> pagesSeen(kinds.size());
    for (int frame = 0; frame < 240; ++frame) {
        const size_t k = static_cast<size_t>(frame) % kinds.size();
        RefPtr<Node> root(Node::create());
        root->addChild(probes[k].get());
        root->addChild(relabellers[k].get());
        const PixelImage image = draw(root.get());
        for (const QuadCommand* command : relabellers[k]->label()->getRenderCommands())
            pagesSeen[k].insert(command->getTextureName());
        EXPECT_EQ(differingPixels(image, references[k], 8), 0)
            << "frame " << frame << ": the size " << kinds[k].size << " label drew otherwise";
        root->removeAllChildren();
        if (HasFailure()) break;
    }
    EXPECT_GT(pagesSeen[3].size(), 1u) << "the size 40 atlas never went past its first page";
}

} // namespace
} // namespace vantor::test
