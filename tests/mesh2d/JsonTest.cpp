// The lenient JSON parser: inputs to a tree dump or to the error text with its line,
// lookups that never fail, and the text forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "json/Json.h"
#include "json/Value.h"
#include "memory/UtMemory.h"
#include "support/Runtime.h"

using namespace mesh2d;
using testsupport::LogCapture;

namespace {

// A compact dump of a tree: numbers with %g, strings quoted, containers in brackets.
std::string dump(Value& v) {
    // The cast relies on an error value being a String. A failed parse does not come through here:
    // its root is an ordinary string, so it is dumped in quotes, as parseError() expects.
    if (v.isError()) return "ERROR(" + std::string(static_cast<String&>(v).getText().c_str()) + ")";
    if (v.isNull()) return "null";
    if (v.isBool()) return v.toBoolean() ? "true" : "false";
    if (v.isDouble()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", v.toDouble());
        return buf;
    }
    // Built from the stored length, so a zero byte inside the text would not cut the dump short.
    if (v.isString()) return "\"" + std::string(static_cast<String&>(v).getText().c_str(), static_cast<String&>(v).getText().length()) + "\"";
    if (v.isArray()) {
        std::string out = "[";
        for (int i = 0; i < v.size(); ++i) out += (i ? "," : "") + dump(v[i]);
        return out + "]";
    }
    if (v.isMap()) {
        std::string out = "{";
        // Key order is part of the expected text: x, y, x gives x its last value but leaves it in
        // first place.
        LDVector<LDString>* keys = v.getKeys();
        for (int i = 0; i < keys->size(); ++i) out += std::string(i ? "," : "") + (*keys)[i].c_str() + ":" + dump(v[(*keys)[i]]);
        return out + "}";
    }
    return "?";
}

// Parses text from a heap buffer of exactly its length, with no terminator behind it.
std::string parse(const std::string& text) {
    // At least one byte is requested because malloc(0) may return null. The exact size lets a
    // memory checker notice a read past the end.
    char* buf = static_cast<char*>(std::malloc(text.size() ? text.size() : 1));
    std::memcpy(buf, text.data(), text.size());
    Json* json = Json::parseFromBytes(buf, static_cast<int>(text.size()), nullptr);
    // Freed before the dump, so the tree must hold its own copies; a string still pointing into
    // the buffer would be read after the free.
    std::free(buf);
    if (!json) return "(no document)";
    std::string out = dump(*json->getRoot());
    delete json;
    return out;
}

// The message ends in a newline, and the outer quotes are those dump() puts around a string.
std::string parseError(int line) { return "\"Json parse error : @line " + std::to_string(line) + "\n\""; }

}  // namespace

TEST(JsonParse, InputsGiveTheirTreeOrTheErrorLine) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"[1,2,]", "[1,2]"},
        {"{\"a\":1,}", "{a:1}"},
        {"[trux]", "[true]"},
        {"[fals]", parseError(1)},  // five characters taken: the "]" too
        {"[false, null, true]", "[false,null,true]"},
        {"\"a\\nb\"", "\"a\nb\""},
        {"\"a\\qb\"", "\"ab\""},
        {"\"q\\\"s\\/b\\\\\\b\\f\\r\\t\"", "\"q\"s/b\\\b\f\r\t\""},
        {"\"\\u0041\"", parseError(1)},
        {"{\"x\":1,\"x\":2}", "{x:2}"},
        {"{\"x\":1,\"y\":[],\"x\":\"z\"}", "{x:\"z\",y:[]}"},
        {"[]", "[]"},
        {"{}", "{}"},
        {"[[],[[]],{}]", "[[],[[]],{}]"},
        {"[1, -2.5, .5, -.25, 1e3, 2E-2, 5., -0, 007]", "[1,-2.5,0.5,-0.25,1000,0.02,5,-0,7]"},
        {"[1e, 1e+, 3e+2]", "[1,1,300]"},
        {"[-, .]", "[0,0]"},
        {"[1e400, -1e400, 1e-400, 123456789012345678901234567890]", "[inf,-inf,0,1.23457e+29]"},
        {"  /* skipped */ {\"k\" xx : yy [1]}", "{k:[1]}"},
        {"nul", parseError(1)},
        {"null", "null"},
        {"tru", parseError(1)},
        {"fa", parseError(1)},
        {"", parseError(1)},
        {"   ", parseError(1)},
        {"[,1]", parseError(1)},
        {"{:}", parseError(1)},
        {"{\"a\" 1}", parseError(1)},
        {"{\"a\":}", parseError(1)},
        {"{\"a\":1", parseError(1)},
        {"{\"a\":1,", parseError(1)},
        {"{", parseError(1)},
        {"[1,\n2,\n\"x\\u\"]", parseError(3)},
        {"\n\n  [1,", parseError(3)},
        {"{\n\"a\":\n[1,\n2]\n,\n\"b\"", parseError(6)},
        {"\"unterminated", parseError(1)},
        {"\"ends in a backslash\\", parseError(1)},
        {"[\"line\nbreak\"]", "[\"line\nbreak\"]"},
        {"{\"a\":[1,{\"z\":null}],\"b\":{\"c\":true}}", "{a:[1,{z:null}],b:{c:true}}"},
        {"17 trailing text [", "17"},
        {"{\"a\":]}", "{a:null}"},
        {"{\"a\":]", parseError(1)},
    };
    // Many of these inputs fail on purpose, and each failure writes to the log.
    LogCapture quiet;
    for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.expected) << "input: " << c.text;
}

// With neither a delimiter nor a terminator behind the digits, only the length passed in can stop
// the number scan. "7." also checks that nothing is read when the point is the last byte.
TEST(JsonParse, ANumberAtTheVeryEndOfAnUnterminatedBuffer) {
    const char* texts[] = {"123", "-4.5", "1e5", "7.", "0.000001"};
    const double values[] = {123, -4.5, 1e5, 7, 1e-6};
    for (int i = 0; i < 5; ++i) {
        const size_t n = std::strlen(texts[i]);
        char* buf = static_cast<char*>(std::malloc(n));  // no room for a terminator
        std::memcpy(buf, texts[i], n);
        Json* json = Json::parseFromBytes(buf, static_cast<int>(n), nullptr);
        ASSERT_NE(json, nullptr);
        EXPECT_TRUE(json->getRoot()->isDouble());
        EXPECT_DOUBLE_EQ(json->getRoot()->toDouble(), values[i]) << texts[i];
        delete json;
        std::free(buf);
    }
}

TEST(JsonParse, DeepNestingIsAParseErrorNotACrash) {
    LogCapture quiet;
    // Brackets that are never closed are an error at any depth; what matters is getting that error
    // without exhausting the stack.
    EXPECT_EQ(parse(std::string(100000, '[')), parseError(1));
    // Nesting exactly at the limit must still parse. The prefix is enough to tell, since a dumped
    // error would begin with a quote.
    EXPECT_EQ(parse(std::string(Json::MAX_NESTING_DEPTH, '[') + std::string(Json::MAX_NESTING_DEPTH, ']')).substr(0, 3), "[[[");
    std::string objects;
    for (int i = 0; i < 5000; ++i) objects += "{\"a\":";
    EXPECT_EQ(parse(objects), parseError(1));
}

TEST(JsonParse, AnErrorIsLoggedAndTheDocumentStillReturned) {
    LogCapture log;
    Json* json = Json::parseFromBytes("[1,\n", 4, nullptr);
    ASSERT_NE(json, nullptr);
    EXPECT_TRUE(json->getRoot()->isString());
    // The document keeps the reason alone, while the logged message carries the line.
    EXPECT_STREQ(json->getErrorMessage(), "illegal end of value");
    EXPECT_TRUE(log.contains("Json parse error : @line 2\n"));
    delete json;
}

TEST(JsonParse, ARootThatIsAClosingBracketGivesNoDocument) {
    EXPECT_EQ(Json::parseFromBytes("]", 1, nullptr), nullptr);
    EXPECT_EQ(Json::parseFromBytes("  \n ]", 5, nullptr), nullptr);
    // The member form reports the same failure as false and leaves an error value as root, so the
    // root can still be read. The object stays usable: the next parse replaces that root.
    Json doc;
    EXPECT_FALSE(doc.parseBytes("]", 1, nullptr));
    EXPECT_TRUE(doc.getRoot()->isError());
    EXPECT_TRUE(doc.parseBytes("[3]", 3, nullptr));
    EXPECT_EQ(dump(*doc.getRoot()), "[3]");
}

TEST(JsonParse, FilesThatCannotBeLoaded) {
    EXPECT_EQ(Json::parseFromFile("/nonexistent/model.json", nullptr), nullptr);
    // The static form returns only null for a missing file; the member form keeps the reason, both
    // as its message and as the text of its root.
    Json doc;
    EXPECT_FALSE(doc.parseFile("/nonexistent/pose.json", nullptr));
    EXPECT_STREQ(doc.getErrorMessage(), "file not found error");
    ASSERT_TRUE(doc.getRoot()->isError());
    EXPECT_STREQ(doc.getRoot()->c_str(LDString(""), LDString("")), "file not found error");

    // The process id keeps test runs that share a directory from overwriting each other's file.
    const std::string path = std::string(std::getenv("QM_BINARY_DIR") ? std::getenv("QM_BINARY_DIR") : ".") +
                             "/mesh2d_json_" + std::to_string(::getpid()) + ".json";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"model\":\"a.moc\",\"textures\":[\"t0.png\"]}", f);
    std::fclose(f);
    Json* json = Json::parseFromFile(path.c_str(), nullptr);
    // Removed before the assertions, since a failing ASSERT leaves the test at once and the file
    // would stay behind.
    std::remove(path.c_str());
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(dump(*json->getRoot()), "{model:\"a.moc\",textures:[\"t0.png\"]}");
    delete json;
}

TEST(JsonLookup, MissingMembersWrongTypesAndBadIndexesGiveTheSharedValues) {
    const char text[] = "{\"n\":12.9,\"s\":\"12\",\"t\":true,\"a\":[1,null],\"m\":{}}";
    Json* json = Json::parseFromBytes(text, sizeof text - 1, nullptr);
    ASSERT_NE(json, nullptr);
    Value& root = *json->getRoot();
    EXPECT_EQ(root.size(), 5);
    // Compared by address, because a missing member gives one shared object. Unlike operator[] of
    // std::map, the lookup adds nothing, so the size stays 5.
    EXPECT_EQ(&root["missing"], Value::NULL_VALUE);
    EXPECT_EQ(root.size(), 5);

    Value& array = root["a"];
    EXPECT_TRUE(array[1].isNull());
    // The nearest indexes outside a two-element array, one on each side.
    for (int bad : {-1, 2}) {
        EXPECT_EQ(&array[bad], Value::ERROR_VALUE);
        // The one shared error object carries the text of the latest failed lookup, so it must be
        // read before the next failure replaces it, as the type mismatch below does.
        EXPECT_STREQ(Value::ERROR_VALUE->c_str(LDString(""), LDString("")), "Error:index out of bounds");
    }
    EXPECT_EQ(&array[LDString("key")], Value::ERROR_VALUE);
    EXPECT_STREQ(Value::ERROR_VALUE->c_str(LDString(""), LDString("")), "Error:type mismatch");
    // A map takes no numeric index, and a number takes neither an index nor a key.
    EXPECT_EQ(&root[0], Value::ERROR_VALUE);
    EXPECT_EQ(&root["n"][0], Value::ERROR_VALUE);
    EXPECT_EQ(&root["n"]["x"], Value::ERROR_VALUE);

    struct Case {
        const char* key;
        int asInt;
        double asDouble;
        bool asBool;
    };
    // The defaults 7 and -1 occur nowhere in the document, so seeing them proves a fallback: "12"
    // is not converted to a number, nor true to 1.
    const Case cases[] = {
        {"n", 12, 12.9, false},  // truncated; a number is no boolean
        {"s", 7, -1, false},     // a string gives the defaults
        {"t", 7, -1, true},
        {"missing", 7, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(root[c.key].toInt(7), c.asInt);
        EXPECT_EQ(root[c.key].toDouble(-1), c.asDouble);
        EXPECT_EQ(root[c.key].toBoolean(false), c.asBool);
    }
    EXPECT_TRUE(root["s"].equals("12"));
    EXPECT_TRUE(root["s"].equals(LDString("12")));
    EXPECT_FALSE(root["s"].equals(12.0));
    EXPECT_TRUE(root["n"].equals(12.9));
    // The comparison uses the stored 12.9, not the 12 that toInt() returns.
    EXPECT_FALSE(root["n"].equals(12));
    EXPECT_TRUE(root["t"].equals(true));
    // A value of another kind returns the pointer passed in, here null, whereas an empty map still
    // gives a real one.
    EXPECT_EQ(root["a"].getMap(nullptr), nullptr);
    EXPECT_NE(root["m"].getMap(nullptr), nullptr);
    EXPECT_EQ(root["m"].getVector(nullptr), nullptr);
    EXPECT_EQ(root["a"].getVector(nullptr)->size(), 2);
    // A value without members gives a shared list instead of null, so a caller can loop over the
    // keys without checking first.
    EXPECT_EQ(root["n"].getKeys(), Value::dummyKeys2);
    EXPECT_TRUE(root["t"].isStatic());
    EXPECT_TRUE(root["a"][1].isStatic());

    LDVector<LDString>* keys = root.getKeys();
    ASSERT_EQ(keys->size(), 5);
    EXPECT_STREQ((*keys)[0].c_str(), "n");
    EXPECT_STREQ((*keys)[4].c_str(), "m");
    // Repeated calls return the same list, so the caller must not delete it.
    EXPECT_EQ(root.getKeys(), keys);
    delete json;
}

TEST(JsonText, FlatContainersAndScalarsPrintTheirTextForms) {
    struct Case {
        std::string json;
        std::string text;
    };
    // These texts are for reading and do not parse back to the same tree: strings lose their
    // quotes, numbers get six decimals and null becomes NullValue. Containers end in a newline,
    // scalars do not.
    const Case cases[] = {
        {"[1,\"x\",true,null]", "[\n\t1.000000\n\tx\n\ttrue\n\tNullValue\n]\n"},
        {"{\"a\":1,\"b\":false}", "{\n\ta : 1.000000\n\tb : false\n}\n"},
        {"-2.5", "-2.500000"},
        {"\"text\"", "text"},
        {"[]", "[\n]\n"},
    };
    for (const Case& c : cases) {
        Json* json = Json::parseFromBytes(c.json.data(), static_cast<int>(c.json.size()), nullptr);
        ASSERT_NE(json, nullptr);
        // Copied into a std::string and compared before the document is deleted.
        EXPECT_EQ(std::string(json->getRoot()->c_str(LDString(""), LDString(""))), c.text) << c.json;
        delete json;
    }
    Json* json = Json::parseFromBytes("[1]", 3, nullptr);
    // The second argument goes in front of every line, brackets included, and the element's own
    // tab follows it.
    EXPECT_EQ(std::string(json->getRoot()->c_str(LDString(""), LDString(">"))), ">[\n>\t1.000000\n>]\n");
    delete json;
}
