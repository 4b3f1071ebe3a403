/*
 * Checks what a formatted log call really writes, by capturing the platform and console sinks. A
 * line passes a visibility switch, is formatted, has credentials masked and is cut to a maximum
 * length before both sinks get the same text. The stopwatch is tested through the same log, since
 * its results appear only there. The switch has to be on before anything can be captured, so each
 * test turns it on itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/TimeMeasure.h"

using classestest::GameTest;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

using ConsoleLogTest = GameTest;

TEST_F(ConsoleLogTest, SilentUntilSwitchedOnThenOneLineToPlatformLogAndConsole) {
    LogCapture capture;
    QelConsoleUtil::Log("before %d", 1);
    // The switch is still off here, so the call must reach neither sink.
    EXPECT_TRUE(capture.lines().empty());

    QelConsoleUtil::setVisibleLog(true);
    QelConsoleUtil::Log("after %d %s", 2, "x");
    const auto lines = capture.lines();
    // One call yields two captured lines, the platform one first and the console one second, with
    // equal text.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].sink, LogSink::Platform);
    EXPECT_EQ(lines[0].tag, QelConsoleUtil::kTag);
    EXPECT_EQ(lines[0].text, "after 2 x");
    EXPECT_EQ(lines[1].sink, LogSink::Console);
    EXPECT_EQ(lines[1].text, "after 2 x");
}

TEST_F(ConsoleLogTest, LongLinesAreCutAt16380Bytes) {
    QelConsoleUtil::setVisibleLog(true);
    LogCapture capture;
    // 3620 bytes more than the limit, so the expected line keeps the first 16380 and drops the
    // rest without a marker or a second line.
    const std::string big(20000, 'a');
    QelConsoleUtil::Log("%s", big.c_str());
    const auto texts = capture.texts(LogSink::Platform);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(16380, 'a'));
}

// The mask is always four asterisks, so it does not reveal the length of the value. An empty value
// stays empty, as in "&password=&a=b". The text around the value, including quotes, blanks and
// separators, has to survive unchanged, which is why full lines are compared.
TEST_F(ConsoleLogTest, PasswordValuesAreMaskedAndOtherFieldsKept) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"user_master_id=12&password=s3cret&x=1", "user_master_id=12&password=****&x=1"},
        {"password=abc", "password=****"},
        {"http://h/user/check.php?password=abc&id=3", "http://h/user/check.php?password=****&id=3"},
        {"body: password=abc next", "body: password=**** next"},
        {"&password=&a=b", "&password=&a=b"},
        {"a=1&password=x&password=y", "a=1&password=****&password=****"},
        {R"({"password": "p\"w", "user_master_id": "7"})", R"({"password": "****", "user_master_id": "7"})"},
        {R"({"password":"abc"})", R"({"password":"****"})"},
        {R"({"password":"abc","user_master_id":"7"})", R"({"password":"****","user_master_id":"7"})"},
        {R"({"user_master_id": "7", "password": "abc"})", R"({"user_master_id": "7", "password": "****"})"},
        {R"({ "password" : "abc" })", R"({ "password" : "****" })"},
        {R"({"password":"abc)", R"({"password":"****)"},
        // The socket's connect packet and a reply that hands out the credential.
        {R"(40/room,{"password":"abc","user_master_id":"7"})", R"(40/room,{"password":"****","user_master_id":"7"})"},
        {R"(受信:{"check_error_message":"","password":"Xy12","user_master_id":"7"})",
         R"(受信:{"check_error_message":"","password":"****","user_master_id":"7"})"},
        // A JSON text inside a JSON string or a log field.
        {R"({"body":"{"password":"abc"}"})", R"({"body":"{"password":"****"}"})"},
        {R"(data={"password": "abc", "x": 1})", R"(data={"password": "****", "x": 1})"},
        // user_auth: [id, "pw"] with the id as a number or as text.
        {R"(["user_auth",[12,"abc"]])", R"(["user_auth",[12,"****"]])"},
        {R"(user_auth [12, "abc"])", R"(user_auth [12, "****"])"},
        {R"(42/room,["user_auth",["12","abc"]])", R"(42/room,["user_auth",["12","****"]])"},
        {R"([ 12 , "abc" ])", R"([ 12 , "****" ])"},
        // The Authorization header.
        {"Authorization: Basic MTI6YWJjZGVmZ2g=", "Authorization: Basic ****"},
        {"authorization: basic MTI6YWJjZGVmZ2g= next", "authorization: basic **** next"},
        // Other spellings of the field.
        {"Password=abc&x=1", "Password=****&x=1"},
        {"PASSWORD=abc", "PASSWORD=****"},
        {"password = abc", "password = ****"},
        {"password: abc", "password: ****"},
        {"password:abc,user:7", "password:****,user:7"},
        {"'password': 'abc'", "'password': '****'"},
        {"url=a%3Fpassword%3Dabc%26x%3D1", "url=a%3Fpassword%3D****%26x%3D1"},
        {"user_master_id=12&password=abc\tnext", "user_master_id=12&password=****\tnext"},
        // Only the field named exactly "password" is masked, and only its value.
        {"old_password_hint=keep&passwords=keep", "old_password_hint=keep&passwords=keep"},
        {"the password is set", "the password is set"},
        {"[12, 40] and [\"a\", \"b\"]", "[12, 40] and [\"a\", \"b\"]"},
        {"a basic idea", "a basic idea"},
        {R"({"talk_group_id":12,"comment":"hi"})", R"({"talk_group_id":12,"comment":"hi"})"},
    };
    QelConsoleUtil::setVisibleLog(true);
    for (const auto& c : cases) {
        // A new capture for every case, so exactly one platform line is expected each time.
        LogCapture capture;
        // Passed as an argument to "%s" and not as the format itself: inputs such as "%3D" contain
        // percent signs that would otherwise be read as conversions.
        QelConsoleUtil::Log("%s", c.in.c_str());
        const auto texts = capture.texts(LogSink::Platform);
        ASSERT_EQ(texts.size(), 1u) << c.in;
        EXPECT_EQ(texts[0], c.out) << c.in;
        // Masking has to happen before the line is split to the two sinks; otherwise the console
        // could still show the value.
        EXPECT_EQ(capture.texts(LogSink::Console), texts) << c.in;
    }
}

TEST_F(ConsoleLogTest, StopwatchLogsStartAndEndAndRefusesUnknownIds) {
    QelConsoleUtil::setVisibleLog(true);
    LogCapture capture;
    const int first = TimeMeasure::start();
    const int second = TimeMeasure::start();
    // Ids are handed out in steps of one, which lets second + 1 below stand for an id that was
    // never given out.
    EXPECT_EQ(second, first + 1);
    TimeMeasure::endAndPrint(first);
    TimeMeasure::endAndPrint(first);  // printed again: the entry stays
    TimeMeasure::endAndPrint(second + 1);
    TimeMeasure::endAndPrint(0);
    const auto texts = capture.texts(LogSink::Platform);
    // Two starts, two ends for the first id and two refusals make six lines. Entry 1, the start of
    // the second stopwatch, is covered by this count only.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "========= TimeMeasure start || id:" + std::to_string(first) + " ========= ");
    // rfind() with position 0 matches only at the very start, so this is a prefix check. The
    // elapsed time after it differs from run to run and is not compared.
    EXPECT_EQ(texts[2].rfind("========= TimeMeasure end || id:" + std::to_string(first) + " 秒:", 0), 0u);
    EXPECT_EQ(texts[3].rfind("========= TimeMeasure end || id:" + std::to_string(first) + " 秒:", 0), 0u);
    EXPECT_EQ(texts[4], "this unique_id(" + std::to_string(second + 1) + ") is not found");
    EXPECT_EQ(texts[5], "this unique_id(0) is not found");
}

} // namespace
