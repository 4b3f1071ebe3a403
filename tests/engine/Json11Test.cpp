/*
 * Runs Json through tables of cases: text parsed and dumped again, values built in code and
 * dumped, typed reads of a parsed reply, and comparisons of pairs. A row holds an input and its
 * expected result, and one loop per table applies the checks, so a new case is usually a new row.
 * Expected dumps are compared as whole strings, which fixes the spacing and the ascending key
 * order as well as the values. The last test compares addresses instead, to show that copies share
 * storage. No state passes from one test to another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "json11.hpp"

using json11::Json;

namespace {

// The use of expected depends on ok: a full dump to match exactly, or a fragment that must occur
// somewhere in the error text, so the rest of a message can be reworded freely.
struct ParseCase {
    const char* name;
    std::string input;
    bool ok;
    std::string expected;  // the dump when ok, some words of the error text otherwise
};

// Puts inner between depth copies of open and of close: nested("[", "]", 2, "1") gives [[1]]. An
// empty inner is not valid inside {"k":}, yet the 300-deep object row still expects the depth
// error, because level 257 is reached before the missing value.
std::string nested(const char* open, const char* close, int depth, const char* inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

} // namespace

// Parse then dump: what reaches the game from the server and what goes back out.
TEST(Json11, ParseAndDumpTable) {
    const std::vector<ParseCase> cases = {
        {"keys come out ascending", R"({"b":2,"a":1,"B":0})", true, R"({"B": 0, "a": 1, "b": 2})"},
        {"separators and all scalars", " [1,2.5,\"x\",true,false,null] \n", true, R"([1, 2.5, "x", true, false, null])"},
        {"empty containers", R"({"a":[],"o":{}})", true, R"({"a": [], "o": {}})"},
        {"bare empty array", "[]", true, "[]"},
        {"bare empty object", "{}", true, "{}"},
        {"integral double prints as integer", "5.0", true, "5"},
        {"exponent that is integral", "1e2", true, "100"},
        {"negative zero", "-0", true, "0"},
        {"large id", "1234567890123", true, "1234567890123"},
        {"fraction shortest form", "0.1", true, "0.1"},
        {"negative fraction", "-2.75", true, "-2.75"},
        {"huge number", "1e300", true, "1e+300"},
        {"escapes written back", R"("q\" b\\ s\/ \b\f\n\r\t")", true, R"("q\" b\\ s/ \b\f\n\r\t")"},
        {"other controls as \\u00xx", R"("\u0001\u001f\u0000")", true, R"("\u0001\u001f\u0000")"},
        {"escaped kana comes out raw", R"("\u3042\u3044")", true, "\"\xE3\x81\x82\xE3\x81\x84\""},
        {"raw UTF-8 stays raw", "\"\xE3\x83\x81\xE3\x83\xA3\"", true, "\"\xE3\x83\x81\xE3\x83\xA3\""},
        {"surrogate pair", R"("\ud83d\ude00")", true, "\"\xF0\x9F\x98\x80\""},
        {"duplicate key keeps the last", R"({"a":1,"a":2})", true, R"({"a": 2})"},
        {"number sent as text stays text", R"({"count":"5"})", true, R"({"count": "5"})"},
        {"deep but allowed", nested("[", "]", 256), true, nested("[", "]", 256)},
        {"empty input", "", false, "unexpected end of input"},
        {"blank input", "   ", false, "unexpected end of input"},
        {"unclosed object", "{", false, "line 1, column 2"},
        {"trailing comma", "[1,]", false, "syntax error"},
        {"trailing text", R"({"a":1} x)", false, "syntax error"},
        {"single quotes", "'a'", false, "syntax error"},
        {"bare key", "{a:1}", false, "syntax error"},
        {"missing comma", "[1 2]", false, "syntax error"},
        {"truncated literal", "nul", false, "syntax error"},
        {"leading zero", "01", false, "syntax error"},
        {"NaN is not JSON", "NaN", false, "syntax error"},
        {"raw control in string", "\"a\x01\"", false, "syntax error"},
        {"truncated reply", R"({"list":{"0":{"id":"1"},"1":{"id")", false, "unexpected end of input"},
        {"too deep", nested("[", "]", 257), false, "nesting deeper than 256 levels"},
        {"too deep objects", nested("{\"k\":", "}", 300), false, "nesting deeper than 256 levels"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-empty, so a successful parse has to clear err itself; one that set it just on
        // failure would leave "stale" here.
        std::string err = "stale";
        Json j = Json::parse(c.input, err);
        if (c.ok) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(j.dump(), c.expected);
        } else {
            // Failure yields null even when a good value came first, as in {"a":1} x, where the
            // object is complete before the stray x.
            EXPECT_TRUE(j.is_null());
            EXPECT_NE(err.find(c.expected), std::string::npos) << "error text: " << err;
            // nlohmann::json starts its exception messages with this tag, so such a message may
            // not be passed on as it is.
            EXPECT_EQ(err.find("[json.exception"), std::string::npos) << err;
        }
    }
}

// Values the game builds itself and dumps into socket payloads and stored lists.
TEST(Json11, DumpOfBuiltValuesTable) {
    const std::map<std::string, std::string> form = {{"user_master_id", "12"}, {"search_text", "a\"b"}};
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json(), "null"},
        {Json(nullptr), "null"},
        {Json(static_cast<const char*>(nullptr)), "null"},
        {Json(true), "true"},
        {Json(false), "false"},
        {Json(0), "0"},
        {Json(-42), "-42"},
        {Json(INT_MIN), "-2147483648"},
        {Json(3.0), "3"},
        {Json(-2.5), "-2.5"},
        {Json(1e18), "1000000000000000000"},
        {Json(NAN), "null"},
        {Json(INFINITY), "null"},
        {Json(""), "\"\""},
        {Json(std::string("a\x1f\x7f" "b", 4)), "\"a\\u001f\x7f" "b\""},
        {Json(std::string("nul\0in", 6)), "\"nul\\u0000in\""},
        {Json(Json::array{}), "[]"},
        {Json(Json::object{}), "{}"},
        {Json(Json::object{{"text", "x"}, {"command", "walk:1,2"}, {"area", 3}}),
         R"({"area": 3, "command": "walk:1,2", "text": "x"})"},
        {Json(Json::array{1, "two", Json::array{}, Json::object{{"k", nullptr}}}), R"([1, "two", [], {"k": null}])"},
        {Json(form), R"({"search_text": "a\"b", "user_master_id": "12"})"},
        {Json(std::vector<std::string>{"1", "2"}), R"(["1", "2"])"},
        {Json(std::vector<int>{3, 1}), "[3, 1]"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].second);
        EXPECT_EQ(cases[i].first.dump(), cases[i].second);
        // dump(out) appends.
        std::string out = "<";
        // The "<" must still be there afterwards, so a dump that assigned to out would fail even
        // with the right text.
        cases[i].first.dump(out);
        EXPECT_EQ(out, "<" + cases[i].second);
        // What we write reads back to an equal value (NaN and infinity excepted: they become null).
        std::string err;
        Json back = Json::parse(cases[i].second, err);
        EXPECT_EQ(err, "");
        // Placed after the parse, so the null written for NaN must still be readable; just the
        // equality is skipped, since null does not equal a number.
        if (cases[i].first.is_number() && !std::isfinite(cases[i].first.number_value())) continue;
        // Equality goes by value: 3.0 is written as 3 and must still equal 3.0 when read back.
        EXPECT_EQ(back, cases[i].first);
    }
}

// How the screens read replies: lookups that miss, wrong kinds, numbers sent as text.
TEST(Json11, GettersAndLookupsTable) {
    std::string err;
    const Json reply = Json::parse(R"({"id": "5", "n": 7.9, "neg": -7.9, "big": 1e20, "small": -1e20,
        "flag": true, "s": "x", "list": [1, 2], "obj": {"k": "v"}, "nul": null, "zero": 0})", err);
    ASSERT_EQ(err, "");

    // Expected answers of the getters for one lookup. They do not convert between kinds: the
    // string "5" has number 0 and integer 0, and a number has empty text and empty containers.
    struct Row {
        const char* name;
        // The lambdas spell out const Json& because a deduced return type would be a copy, leaving
        // a dangling reference and a meaningless address check. They read reply when called, so it
        // must outlive the rows.
        std::function<const Json&()> get;
        Json::Type type;
        double number;
        int integer;
        bool boolean;
        std::string text;
        size_t arraySize;
        size_t objectSize;
    };
    const std::vector<Row> rows = {
        {"number sent as text", [&]() -> const Json& { return reply["id"]; }, Json::STRING, 0, 0, false, "5", 0, 0},
        {"double truncates", [&]() -> const Json& { return reply["n"]; }, Json::NUMBER, 7.9, 7, false, "", 0, 0},
        {"negative truncates toward zero", [&]() -> const Json& { return reply["neg"]; }, Json::NUMBER, -7.9, -7,
         false, "", 0, 0},
        {"too big clamps", [&]() -> const Json& { return reply["big"]; }, Json::NUMBER, 1e20, INT_MAX, false, "", 0, 0},
        {"too small clamps", [&]() -> const Json& { return reply["small"]; }, Json::NUMBER, -1e20, INT_MIN, false, "",
         0, 0},
        {"zero", [&]() -> const Json& { return reply["zero"]; }, Json::NUMBER, 0, 0, false, "", 0, 0},
        {"bool", [&]() -> const Json& { return reply["flag"]; }, Json::BOOL, 0, 0, true, "", 0, 0},
        {"string", [&]() -> const Json& { return reply["s"]; }, Json::STRING, 0, 0, false, "x", 0, 0},
        {"array", [&]() -> const Json& { return reply["list"]; }, Json::ARRAY, 0, 0, false, "", 2, 0},
        {"array item", [&]() -> const Json& { return reply["list"][1]; }, Json::NUMBER, 2, 2, false, "", 0, 0},
        {"object", [&]() -> const Json& { return reply["obj"]; }, Json::OBJECT, 0, 0, false, "", 0, 1},
        {"member of member", [&]() -> const Json& { return reply["obj"]["k"]; }, Json::STRING, 0, 0, false, "v", 0, 0},
        {"explicit null", [&]() -> const Json& { return reply["nul"]; }, Json::NUL, 0, 0, false, "", 0, 0},
        {"missing key", [&]() -> const Json& { return reply["missing"]; }, Json::NUL, 0, 0, false, "", 0, 0},
        {"missing under missing", [&]() -> const Json& { return reply["a"]["b"][3]["c"]; }, Json::NUL, 0, 0, false, "",
         0, 0},
        {"key on a string", [&]() -> const Json& { return reply["s"]["k"]; }, Json::NUL, 0, 0, false, "", 0, 0},
        {"key on an array", [&]() -> const Json& { return reply["list"]["0"]; }, Json::NUL, 0, 0, false, "", 0, 0},
        {"index on an object", [&]() -> const Json& { return reply[0]; }, Json::NUL, 0, 0, false, "", 0, 0},
        {"index past the end", [&]() -> const Json& { return reply["list"][2]; }, Json::NUL, 0, 0, false, "", 0, 0},
        {"index on null", [&]() -> const Json& { return reply["nul"][0]; }, Json::NUL, 0, 0, false, "", 0, 0},
    };
    const Json& sharedNull = reply["never"];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Json& v = r.get();
        EXPECT_EQ(v.type(), r.type);
        // Exactly one of these six predicates may hold for a value, the one that matches its type.
        EXPECT_EQ(v.is_null(), r.type == Json::NUL);
        EXPECT_EQ(v.is_number(), r.type == Json::NUMBER);
        EXPECT_EQ(v.is_bool(), r.type == Json::BOOL);
        EXPECT_EQ(v.is_string(), r.type == Json::STRING);
        EXPECT_EQ(v.is_array(), r.type == Json::ARRAY);
        EXPECT_EQ(v.is_object(), r.type == Json::OBJECT);
        EXPECT_DOUBLE_EQ(v.number_value(), r.number);
        EXPECT_EQ(v.int_value(), r.integer);
        EXPECT_EQ(v.bool_value(), r.boolean);
        EXPECT_EQ(v.string_value(), r.text);
        EXPECT_EQ(v.array_items().size(), r.arraySize);
        EXPECT_EQ(v.object_items().size(), r.objectSize);
        // A miss hands out the one shared null value, never a temporary.
        if (r.type == Json::NUL && std::string(r.name) != "explicit null") {
            // A null stored in the reply is a value of its own, and its row is left out by name,
            // so renaming that row would bring it under this check. Chained lookups rest on the
            // shared null: after reply["a"] misses, the later steps look up in that null and get
            // it back.
            EXPECT_EQ(&v, &sharedNull);
        }
    }
}

// Across kinds, the kind decides before the value: null sorts below false, 5 below "5", and 1
// below true.
TEST(Json11, EqualityAndOrderingTable) {
    std::string err;
    // Parses afresh on each call, so two documents of the same text are separate values and a
    // comparison has to look inside them. EXPECT is used because ASSERT returns no value and would
    // not compile in a lambda that returns Json.
    auto doc = [](const std::string& text) {
        std::string parseErr;
        Json j = Json::parse(text, parseErr);
        EXPECT_EQ(parseErr, "") << text;
        return j;
    };
    // Just == and < are given; the loop derives the other four operators from them. That holds for
    // a total order, so NaN does not belong in this table.
    struct Pair {
        const char* name;
        Json a, b;
        bool equal;
        bool less;  // a < b
    };
    // Depths stay below the parser's limit of 256. In the sibling row a level opens with [[[0],
    // 7], so equal elements are passed 120 times before 1 against 0 decides at the bottom.
    const std::vector<Pair> pairs = {
        {"int equals double", Json(5), Json(5.0), true, false},
        {"number is not its text", Json(5), Json("5"), false, true},
        {"text sorts after number", Json("5"), Json(5), false, false},
        {"nulls", Json(), Json(nullptr), true, false},
        {"null before everything", Json(), Json(false), false, true},
        {"bool is not a number", Json(true), Json(1), false, false},
        {"numbers by value", Json(1), Json(2.5), false, true},
        {"strings by bytes", Json("a"), Json("b"), false, true},
        {"arrays element by element", Json(Json::array{1, 2}), Json(Json::array{1, 3}), false, true},
        {"prefix array first", Json(Json::array{1}), Json(Json::array{1, 0}), false, true},
        {"objects compare members", Json(Json::object{{"a", 1}}), Json(Json::object{{"a", 1.0}}), true, false},
        {"objects differ by value", Json(Json::object{{"a", 1}}), Json(Json::object{{"a", 2}}), false, true},
        {"parsed equals built", Json::parse(R"({"b":[1,"x"],"a":null})", err),
         Json(Json::object{{"a", nullptr}, {"b", Json::array{1, "x"}}}), true, false},
        // Nested 250 deep, two separately parsed documents: each comparison must walk the
        // pair once (a walk that doubles per level would not end in this test's lifetime).
        {"deep equal arrays", doc(nested("[", "]", 250)), doc(nested("[", "]", 250)), true, false},
        {"deep arrays differ at the bottom", doc(nested("[", "]", 250, "1")), doc(nested("[", "]", 250, "2")), false,
         true},
        {"deep arrays with equal siblings first", doc(nested("[[[0], 7], ", "]", 120, "1")),
         doc(nested("[[[0], 7], ", "]", 120, "0")), false, false},
        {"deep equal objects", doc(nested(R"({"k": )", "}", 250, "null")),
         doc(nested(R"({"k": )", "}", 250, "null")), true, false},
        {"deep objects differ at the bottom", doc(nested(R"({"k": )", "}", 250, "false")),
         doc(nested(R"({"k": )", "}", 250, "true")), false, true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.a == p.b, p.equal);
        EXPECT_EQ(p.a != p.b, !p.equal);
        EXPECT_EQ(p.a < p.b, p.less);
        // Neither equal nor less means greater: for "5" against 5 both flags are false, so > and
        // >= hold and <= does not.
        EXPECT_EQ(p.a > p.b, !p.equal && !p.less);
        EXPECT_EQ(p.a <= p.b, p.equal || p.less);
        EXPECT_EQ(p.a >= p.b, !p.less);
    }
}

TEST(Json11, CopiesShareStorage) {
    std::string err;
    Json reply = Json::parse(R"({"talk_list": {"0": {"message": "こんにちは"}}})", err);
    Json copy = reply;
    Json item = reply["talk_list"]["0"];
    EXPECT_EQ(copy, reply);
    // Compares addresses, not contents: equal pointers mean that both lookups end at the same
    // std::string object.
    EXPECT_EQ(&copy["talk_list"]["0"]["message"].string_value(), &reply["talk_list"]["0"]["message"].string_value());
    EXPECT_EQ(&item["message"].string_value(), &reply["talk_list"]["0"]["message"].string_value());
    // Replacing the copy leaves the original as it was.
    copy = Json(1);
    // Assignment re-points copy alone. Had it written through the shared storage, reply would now
    // be the number 1 and this lookup would give an empty string.
    EXPECT_EQ(reply["talk_list"]["0"]["message"].string_value(), "こんにちは");
}
