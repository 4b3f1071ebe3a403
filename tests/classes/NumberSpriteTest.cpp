/*
 * Builds number sprites from small pictures and reads them back as text. SetUp writes the pictures
 * below the writable path, where the helpers under test find them by a name pattern with the digit
 * filled in. pieces() then turns the widths of a sprite's children back into characters and checks
 * their layout on the way, so a test can compare a whole sprite with a string.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "ClassesTestSupport.h"
#include "Tools/Utility.h"
#include "image/Image.h"

using classestest::GameTest;

namespace {

// Digit pictures whose widths tell them apart: digit d is 10 + d wide and 20 high, the
// separator 5 wide and 30 high. A sprite's width therefore names its picture.
class NumberSpriteTest : public GameTest {
public:
    void SetUp() override {
        // Sets the writable path, so it has to run before any picture is written.
        GameTest::SetUp();
        std::filesystem::create_directories(writable() + "num");
        for (int d = 0; d <= 9; ++d) writePicture("num/d" + std::to_string(d) + ".png", 10 + d, 20);
        writePicture("num/sep.png", 5, 30);
    }
    void writePicture(const std::string& name, int w, int h) {
        // Four bytes per pixel; the colour does not matter, only the size is read back.
        std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 200);
        vantor::RefPtr<vantor::Image> image(new vantor::Image());
        // The new image starts with a count of its own and RefPtr adds another. Dropping the first
        // leaves RefPtr as the only owner; releasing before RefPtr holds it would destroy the
        // image.
        image->release();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), rgba.size(), w, h, false));
        ASSERT_TRUE(image->saveToFile(writable() + name, false));
    }
    /// The container's pieces as text: digits by their width, "," for the separator;
    /// also checks that they sit side by side from x = 0 on the base line.
    static std::string pieces(vantor::Sprite* container) {
        std::string out;
        // Sum of the widths so far. "1,000" has pieces 11, 5, 10, 10 and 10 wide, so they start at
        // 0, 11, 16, 26 and 36, and the container is 46 wide.
        float x = 0.f;
        for (vantor::Node* child : container->getChildren()) {
            EXPECT_EQ(child->getAnchorPoint(), vantor::Vec2(0, 0));
            EXPECT_EQ(child->getPosition(), vantor::Vec2(x, 0));
            const float w = child->getContentSize().width;
            out += w == 5.f ? std::string(",") : std::to_string(static_cast<int>(w) - 10);
            x += w;
        }
        EXPECT_EQ(container->getContentSize().width, x);
        return out;
    }
};

TEST_F(NumberSpriteTest, DigitsHighestFirstWithoutSignAndWithSeparators) {
    struct Case {
        int n;
        bool separators;
        std::string shown;
    };
    // 999 and 1000 lie on either side of the first separator. INT_MIN has no positive counterpart
    // in int, so its digits cannot come from simply negating it.
    const std::vector<Case> cases = {
        {0, false, "0"},
        {7, false, "7"},
        {-25, false, "25"},
        {1234567, false, "1234567"},
        {999, true, "999"},
        {1000, true, "1,000"},
        {1234567, true, "1,234,567"},
        {-1000000, true, "1,000,000"},
        {INT_MAX, true, "2,147,483,647"},
        {INT_MIN, true, "2,147,483,648"},
        {INT_MIN, false, "2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        vantor::Sprite* sprite = c.separators ? Utility::makeNumberSpriteWithComma("num/d%d.png", c.n, "num/sep.png")
                                              : Utility::makeNumberSprite("num/d%d.png", c.n);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(pieces(sprite), c.shown);
        // The container is as high as its tallest piece: 30 with a separator, else 20.
        EXPECT_EQ(sprite->getContentSize().height, c.shown.find(',') != std::string::npos ? 30.f : 20.f);
    }
}

TEST_F(NumberSpriteTest, PicturesThatDoNotLoadAreLeftOut) {
    vantor::LogCapture capture;
    vantor::Sprite* none = Utility::makeNumberSprite("num/missing%d.png", 42);
    // The caller still gets a sprite, empty and of size 0 by 0, not a null pointer.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->getChildrenCount(), 0u);
    EXPECT_EQ(none->getContentSize(), vantor::Size(0, 0));
    vantor::Sprite* noSeparator = Utility::makeNumberSpriteWithComma("num/d%d.png", 12345, "num/nothing.png");
    // pieces() also proves that a missing separator leaves no gap between the digits.
    EXPECT_EQ(pieces(noSeparator), "12345");
}

} // namespace
