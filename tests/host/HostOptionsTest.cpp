// The host's command line: defaults, each option, and bad values refused with a message.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HostOptions.h"

using quillmoor::host::HostOptions;
using quillmoor::host::parseHostOptions;
using quillmoor::host::ParseResult;

namespace {

using Env = std::map<std::string, std::string>;

// Runs the parser on a made-up environment, so no result depends on the variables of the machine
// running the tests. With no env given, HOME is the one variable set, which is enough to derive
// the default writable folder.
ParseResult parse(const std::vector<std::string>& args, const Env& env = {{"HOME", "/home/tester"}}) {
    // The lambda keeps its own copy of env, so the c_str() pointers it hands out point into that
    // copy and stay valid as long as the lambda does. A missing name gives nullptr, as getenv
    // does, which keeps an unset variable distinct from one that is set.
    return parseHostOptions(args, [env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

} // namespace

// Pins what a bare command line gives. The parse must succeed before any field is looked at, hence
// the ASSERT, which ends the test and prints the parser's message.
TEST(HostOptions, DefaultsWithoutArguments) {
    ParseResult r = parse({});
    ASSERT_TRUE(r.ok) << r.error;
    const HostOptions& o = r.options;
    EXPECT_FALSE(r.help);
    EXPECT_EQ(o.serverUrl, "");
    // Derived from HOME, since XDG_DATA_HOME is not in the default environment of parse. The
    // derived path ends with a slash, while a folder given with --writable is kept as typed.
    EXPECT_EQ(o.writablePath, "/home/tester/.local/share/quillmoor/");
    // The expected folder is a macro, so the build that compiles this test has to define it in
    // step with the host's own default.
    EXPECT_EQ(o.assetsPath, QM_EXPECTED_ASSETS_DIR);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.windowScale, 0.f);  // fit the display
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.screenshotEvery, 0);
    EXPECT_EQ(o.screenshotDir, "");
    EXPECT_FALSE(o.demo);
    EXPECT_EQ(o.viewerDir, "");
}

// Covers the two settings that can come from the environment, the server URL and the writable
// folder, and which source wins when several are present.
TEST(HostOptions, EnvironmentFallbacks) {
    struct Case {
        Env env;
        std::vector<std::string> args;
        std::string server, writable;
    };
    const std::vector<Case> cases = {
        {{{"HOME", "/h"}, {"QUILLMOOR_SERVER_URL", "http://127.0.0.1:5000"}}, {}, "http://127.0.0.1:5000/", "/h/.local/share/quillmoor/"},
        {{{"HOME", "/h"}, {"QUILLMOOR_SERVER_URL", "http://env/"}}, {"--server", "http://flag/"}, "http://flag/", "/h/.local/share/quillmoor/"},
        {{{"HOME", "/h"}, {"QUILLMOOR_SERVER_URL", ""}}, {}, "", "/h/.local/share/quillmoor/"},
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", "/xdg"}}, {}, "", "/xdg/quillmoor/"},
        {{{"XDG_DATA_HOME", "/xdg"}}, {"--writable", "/w"}, "", "/w"},
        {{}, {}, "", "quillmoor-data/"},
    };
    for (const Case& c : cases) {
        ParseResult r = parse(c.args, c.env);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.options.serverUrl, c.server);
        EXPECT_EQ(r.options.writablePath, c.writable);
    }
}

// Each row gives a command line that must be accepted, with a check of just the fields it sets.
TEST(HostOptions, EachOption) {
    struct Case {
        std::vector<std::string> args;
        std::function<void(const HostOptions&)> check;
    };
    const std::vector<Case> cases = {
        {{"--server", "http://127.0.0.1:8080/"}, [](auto& o) { EXPECT_EQ(o.serverUrl, "http://127.0.0.1:8080/"); }},
        {{"--server", "https://game.example/api"}, [](auto& o) { EXPECT_EQ(o.serverUrl, "https://game.example/api/"); }},
        {{"--server=http://h:1"}, [](auto& o) { EXPECT_EQ(o.serverUrl, "http://h:1/"); }},
        {{"--web-site", "https://quillmoor.example"}, [](auto& o) { EXPECT_EQ(o.webSiteUrl, "https://quillmoor.example"); }},
        {{"--web-site=http://127.0.0.1:9/top?a=1"}, [](auto& o) { EXPECT_EQ(o.webSiteUrl, "http://127.0.0.1:9/top?a=1"); }},
        {{"--writable", "/tmp/w"}, [](auto& o) { EXPECT_EQ(o.writablePath, "/tmp/w"); }},
        {{"--assets", "/opt/assets"}, [](auto& o) { EXPECT_EQ(o.assetsPath, "/opt/assets"); }},
        {{"--size", "960x1280"}, [](auto& o) { EXPECT_EQ(o.width, 960); EXPECT_EQ(o.height, 1280); }},
        {{"--size=1x8192"}, [](auto& o) { EXPECT_EQ(o.width, 1); EXPECT_EQ(o.height, 8192); }},
        {{"--scale", "0.5"}, [](auto& o) { EXPECT_FLOAT_EQ(o.windowScale, 0.5f); }},
        {{"--scale=0.1"}, [](auto& o) { EXPECT_FLOAT_EQ(o.windowScale, 0.1f); }},
        {{"--scale", "4"}, [](auto& o) { EXPECT_FLOAT_EQ(o.windowScale, 4.f); }},
        {{"--scale", "0.75", "--scale", "fit"}, [](auto& o) { EXPECT_EQ(o.windowScale, 0.f); }},
        {{"--headless"}, [](auto& o) { EXPECT_TRUE(o.headless); }},
        {{"--frames", "600"}, [](auto& o) { EXPECT_EQ(o.frames, 600); }},
        {{"--screenshot-every", "60", "--screenshot-dir", "shots"},
         [](auto& o) { EXPECT_EQ(o.screenshotEvery, 60); EXPECT_EQ(o.screenshotDir, "shots"); }},
        {{"--script", "s.txt", "--marks", "m"}, [](auto& o) { EXPECT_EQ(o.scriptPath, "s.txt"); EXPECT_EQ(o.marksDir, "m"); }},
        {{"--demo"}, [](auto& o) { EXPECT_TRUE(o.demo); }},
        {{"--viewer", "sets/one"}, [](auto& o) { EXPECT_EQ(o.viewerDir, "sets/one"); EXPECT_FALSE(o.demo); }},
        {{"--viewer=/m/set", "--headless"}, [](auto& o) { EXPECT_EQ(o.viewerDir, "/m/set"); EXPECT_TRUE(o.headless); }},
        {{"--viewer", "a", "--viewer", "b"}, [](auto& o) { EXPECT_EQ(o.viewerDir, "b"); }},
        {{"--frames", "5", "--frames", "7"}, [](auto& o) { EXPECT_EQ(o.frames, 7); }},
        {{"--headless", "--frames", "3", "--demo", "--writable", "w"},
         [](auto& o) { EXPECT_TRUE(o.headless); EXPECT_TRUE(o.demo); EXPECT_EQ(o.frames, 3); EXPECT_EQ(o.writablePath, "w"); }},
    };
    for (const Case& c : cases) {
        // The rows share the same assertion lines, so the trace with the arguments is what tells
        // which row failed.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseResult r = parse(c.args);
        // A refused row ends the whole test here, because checking the options of a failed parse
        // would only add misleading failures.
        ASSERT_TRUE(r.ok) << r.error;
        c.check(r.options);
    }
}

// Asking for help counts as success, with both ok and help set. Parsing ends at the option: in the
// last row --bogus comes after --help and is not refused, though alone it would be an unknown
// option.
TEST(HostOptions, HelpStopsParsing) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--frames", "2", "--help", "--bogus"}}) {
        ParseResult r = parse(args);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.help);
    }
}

// A refusal has to say what was wrong, so each row pairs a command line with a piece of the
// expected error. Most rows use the same environment; one sets a bad server URL there to show that
// the message then names the variable and not the option.
TEST(HostOptions, BadValuesRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        Env env;
        std::string message;  // a part of the error text
    };
    const Env home = {{"HOME", "/h"}};
    // Numbers must match as a whole: 12x, 1e0 and 50% are refused even though they start with
    // digits, and a count of twenty nines is refused instead of wrapping round. Just outside the
    // accepted ranges, 0.05 and 4.5 fail for the scale and a width of 9000 fails for the size.
    // Options that depend on each other are tested from both sides, such as --screenshot-every
    // without its folder and the folder without the interval, and --demo with --viewer in either
    // order.
    const std::vector<Case> cases = {
        {{"--frames"}, home, "--frames needs a number"},
        {{"--frames", "0"}, home, "--frames: expected a positive whole number, got '0'"},
        {{"--frames", "-3"}, home, "got '-3'"},
        {{"--frames", "12x"}, home, "got '12x'"},
        {{"--frames", "99999999999999999999"}, home, "got '99999999999999999999'"},
        {{"--screenshot-every", "0", "--screenshot-dir", "d"}, home, "--screenshot-every: expected a positive"},
        {{"--screenshot-every", "10"}, home, "--screenshot-every and --screenshot-dir go together"},
        {{"--screenshot-dir", "d"}, home, "--screenshot-every and --screenshot-dir go together"},
        {{"--screenshot-dir", ""}, home, "--screenshot-dir needs a folder"},
        {{"--marks", "m"}, home, "--marks goes with --script"},
        {{"--script", "s", "--marks"}, home, "--marks needs a folder"},
        {{"--size", "720"}, home, "--size: expected WIDTHxHEIGHT"},
        {{"--size", "0x1280"}, home, "got '0x1280'"},
        {{"--size", "720x"}, home, "got '720x'"},
        {{"--size", "720x1280x2"}, home, "got '720x1280x2'"},
        {{"--size", "9000x1280"}, home, "got '9000x1280'"},
        {{"--size", " 720x1280"}, home, "got ' 720x1280'"},
        {{"--scale"}, home, "--scale needs a number or 'fit'"},
        {{"--scale", "0"}, home, "--scale: expected 'fit' or a number from 0.1 to 4, got '0'"},
        {{"--scale", "0.05"}, home, "got '0.05'"},
        {{"--scale", "4.5"}, home, "got '4.5'"},
        {{"--scale", "-1"}, home, "got '-1'"},
        {{"--scale", "1..5"}, home, "got '1..5'"},
        {{"--scale", "."}, home, "got '.'"},
        {{"--scale", "1e0"}, home, "got '1e0'"},
        {{"--scale", "50%"}, home, "got '50%'"},
        {{"--scale="}, home, "got ''"},
        {{"--scale", "FIT"}, home, "got 'FIT'"},
        {{"--server"}, home, "--server needs a URL"},
        {{"--server", "ftp://host/"}, home, "--server: not an http:// or https:// base URL: 'ftp://host/'"},
        {{"--server", "127.0.0.1:8080"}, home, "not an http:// or https:// base URL"},
        {{"--server", "http://"}, home, "not an http:// or https:// base URL"},
        {{"--server", "http:///path"}, home, "not an http:// or https:// base URL"},
        {{"--server", "http://a b/"}, home, "not an http:// or https:// base URL"},
        {{}, {{"HOME", "/h"}, {"QUILLMOOR_SERVER_URL", "localhost:80"}}, "QUILLMOOR_SERVER_URL: not an http://"},
        {{"--web-site"}, home, "--web-site needs a URL"},
        {{"--web-site", "quillmoor.example"}, home, "--web-site: not an http:// or https:// address: 'quillmoor.example'"},
        {{"--web-site", "https://a b"}, home, "not an http:// or https:// address"},
        {{"--writable"}, home, "--writable needs a folder"},
        {{"--assets="}, home, "--assets needs a folder"},
        {{"--headless=yes"}, home, "--headless takes no value"},
        {{"--demo=1"}, home, "--demo takes no value"},
        {{"--viewer"}, home, "--viewer needs the folder of a model set"},
        {{"--viewer="}, home, "--viewer needs the folder of a model set"},
        {{"--demo", "--viewer", "set"}, home, "--demo and --viewer each choose the first scene: give one"},
        {{"--viewer", "set", "--demo"}, home, "--demo and --viewer each choose the first scene"},
        {{"--fullscreen"}, home, "unknown option '--fullscreen'"},
        {{"-x"}, home, "unknown option '-x'"},
        {{"stray"}, home, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ParseResult r = parse(c.args, c.env);
        // These are EXPECTs, so one wrong row does not hide the results of the rows after it. A
        // refusal must also leave help unset, which keeps it apart from the successful result of
        // --help.
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.help);
        // A substring is enough, so wording around the quoted piece can change without breaking
        // the row.
        EXPECT_NE(r.error.find(c.message), std::string::npos) << "error: " << r.error;
    }
}

// An option listed here that is dropped from the usage text, or renamed there, fails with its name
// in the message.
TEST(HostOptions, UsageNamesEveryOption) {
    const std::string text = quillmoor::host::usage("quillmoor-host");
    // rfind with position 0 can match only at the very start, so this is a prefix test: the text
    // must open with the program name passed in.
    EXPECT_EQ(text.rfind("usage: quillmoor-host", 0), 0u);
    for (const char* option : {"--server", "--web-site", "--writable", "--assets", "--size", "--scale", "--headless", "--frames",
                               "--screenshot-every", "--screenshot-dir", "--demo", "--viewer", "--help"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}
