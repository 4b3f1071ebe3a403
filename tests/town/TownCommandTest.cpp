// The town command text and what the town layer does with commands that are cut short,
// name things that do not exist or are not commands at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TownTestSupport.h"

using towntest::kOwn;
using towntest::TownTest;

namespace {

TEST(TownCommandTextTest, FormatAndWirePayload) {
    EXPECT_EQ(TownCommand::format("move", {"12345", "2", "17", "1"}), "move:12345,2,17,1");
    EXPECT_EQ(TownCommand::format("live", {}), "live:");
    EXPECT_EQ(TownCommand::toPayload("enter:1,2,3,4"), "{\"command\": \"enter:1,2,3,4\"}");
    std::string text;
    ASSERT_TRUE(TownCommand::fromPayload("{\"command\": \"leave:5,2\"}", text));
    EXPECT_EQ(text, "leave:5,2");
    for (const char* bad : {"", "leave:5,2", "[]", "{\"command\": 5}", "{\"cmd\": \"leave:5\"}", "{\"command\": "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TownCommand::fromPayload(bad, text));
    }
}

TEST(TownCommandTextTest, ParseCutsAtTheFirstColonAndThenAtCommas) {
    struct Case {
        const char* text;
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"move:12345,2,17,1", "move", {"12345", "2", "17", "1"}},
        {"live:", "live", {}},
        {"live", "live", {}},
        {"enter:5,2,7", "enter", {"5", "2", "7"}},
        {"motion:5,2,wave:extra", "motion", {"5", "2", "wave"}},  // text after a second colon is not read
        {"leave:5,,2", "leave", {"5", "", "2"}},
        {":5", "", {"5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TownCommand command = TownCommand::parse(c.text);
        EXPECT_EQ(command.getName(), c.name);
        EXPECT_EQ(command.getArgs(), c.args);
    }
    // The look keeps every colon and comma of its JSON.
    const std::string look = "avatar_data:{\"user_name\": \"a:b,c\", \"user_master_id\": 7}";
    EXPECT_EQ(TownCommand::parse(look).getRest(), look.substr(TownCommand::kAvatarDataPrefix));
}

TEST(TownCommandTextTest, ReadIntTakesPlainDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"17", true, 17},   {"-3", true, -3}, {"0", true, 0},  {"", false, 0},
                          {"1a", false, 0},   {" 1", false, 0}, {"-", false, 0}, {"2147483648", false, 0},
                          {"2147483647", true, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(TownCommand::readInt(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

class TownCommandRunTest : public TownTest {};

// Each malformed command is dropped with one log line and changes nothing: no request
// for a look, no model, nothing indexed outside the town.
TEST_F(TownCommandRunTest, MalformedCommandsAreIgnoredWithOneLogLine) {
    struct Case {
        const char* payload;
        const char* logged;  // "" when the command is dropped silently
    };
    const Case cases[] = {
        {"not json", "not a command"},
        {"{\"other\": \"enter:5,2,1\"}", "not a command"},
        {"{\"command\": \"enter:5,2\"}", "missing or bad arguments"},
        {"{\"command\": \"enter:x,2,1\"}", "missing or bad arguments"},
        {"{\"command\": \"enter:5,2,one\"}", "missing or bad arguments"},
        {"{\"command\": \"move:5,2\"}", "missing or bad arguments"},
        {"{\"command\": \"move:5,2,99,1\"}", "is not in the town"},
        {"{\"command\": \"move:5,2,-1,1\"}", "is not in the town"},
        {"{\"command\": \"motion:5\"}", "missing or bad arguments"},
        {"{\"command\": \"leave:\"}", "missing or bad arguments"},
        {"{\"command\": \"avatar:\"}", "missing or bad arguments"},
        {"{\"command\": \"avatar_data:\"}", "not JSON"},
        {"{\"command\": \"avatar_data:{broken\"}", "not JSON"},
        {"{\"command\": \"avatar_data:{\\\"user_master_id\\\": 5, \\\"start_index\\\": \\\"99\\\"}\"}",
         "not a place in the town"},
        {"{\"command\": \"avatar_data:{\\\"user_master_id\\\": 5, \\\"start_index\\\": 2}\"}", "not a place in the town"},
        {"{\"command\": \"avatar_data:{\\\"start_index\\\": \\\"2\\\"}\"}", "not a place in the town"},
        {"{\"command\": \"live:\"}", ""},
        {"{\"command\": \"dance:5,2\"}", ""},
    };
    SaveData::saveInt("max_player_count_index_on_map", 2);
    TownLayer* layer = makeLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        towntest::Logged log;
        layer->receiveTownCommand(c.payload);
        layer->execCommand();
        EXPECT_TRUE(layer->getIncomingCommands().empty());
        EXPECT_EQ(log.count("ignored"), c.logged[0] != '\0' ? 1 : 0);
        if (c.logged[0] != '\0') {
            EXPECT_EQ(log.count(c.logged), 1);
        }
        EXPECT_TRUE(layer->getOutgoingCommands().empty()) << layer->getOutgoingCommands().front();
        EXPECT_EQ(layer->getCreatedModelCount(), 0);
        EXPECT_EQ(layer->getPlayerModels().size(), 0);
    }
}

TEST_F(TownCommandRunTest, WellFormedCommandsReachTheirRows) {
    TownLayer* layer = makeLayer();
    // "enter" reads the user first and the point third and asks for the look there.
    layer->receiveTownCommand(TownCommand::toPayload("enter:5,2,3"));
    layer->execCommand();
    ASSERT_EQ(layer->getOutgoingCommands().size(), 1u);
    EXPECT_EQ(layer->getOutgoingCommands().front(), "avatar_data:5,3");
    EXPECT_EQ(layer->getCreatedModelCount(), 1);
    // Moves, motions and look changes of users who are not shown do nothing.
    towntest::Logged log;
    for (const char* text : {"move:6,2,1,1", "motion:6,2,wave", "avatar:6,2", "comment:6"}) {
        layer->receiveTownCommand(TownCommand::toPayload(text));
        layer->execCommand();
    }
    EXPECT_EQ(log.count("moveModel:user is not found"), 1);
    EXPECT_EQ(layer->getOutgoingCommands().size(), 1u);
}

} // namespace
