/*
 * Checks the labels that QELFontUtil builds from a text, a font name and a size: the values they
 * store and the size they take from their text. The fixture turns fake metrics on around each
 * test, so the width checks rest on those metrics and not on an installed font.
 */
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "ClassesTestSupport.h"
#include "Tools/QELFontUtil.h"
#include "text/Fonts.h"

using classestest::GameTest;

namespace {

class QELFontUtilTest : public GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        vantor::Fonts::instance().setFakeMetrics(true);
    }
    void TearDown() override {
        vantor::Fonts::instance().setFakeMetrics(false);
        GameTest::TearDown();
    }
};

TEST_F(QELFontUtilTest, LabelsAreAsWideAsTheirTextAlignedLeftAndTop) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument("短い\n長いほうの行です", "Helvetica", 27.3f);
    // ASSERT and not EXPECT, because the lines after it dereference the label.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "短い\n長いほうの行です");
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 27.3f);
    EXPECT_EQ(label->getDimensions(), vantor::Size(0, 0));
    EXPECT_EQ(label->getHorizontalAlignment(), vantor::TextHAlignment::Left);
    EXPECT_EQ(label->getVerticalAlignment(), vantor::TextVAlignment::Top);
    EXPECT_EQ(label->getStringNumLines(), 2);  // breaks only at "\n"

    // The width follows the longer line; a text twice as long is twice as wide.
    vantor::Label* one = QELFontUtil::createWithTTFBySystemFontArgument("あいう", "Helvetica", 30);
    vantor::Label* two = QELFontUtil::createWithTTFBySystemFontArgument("あいうあいう", "Helvetica", 30);
    EXPECT_GT(one->getContentSize().width, 0.f);
    // Six characters against three: the factor is 2 only if nothing is added per label, such as a
    // margin.
    EXPECT_FLOAT_EQ(two->getContentSize().width, 2.f * one->getContentSize().width);
    EXPECT_EQ(QELFontUtil::createWithTTFBySystemFontArgument("", "Helvetica", 30)->getContentSize(), vantor::Size(0, 0));
}

} // namespace
