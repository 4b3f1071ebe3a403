/*
 * Parses text into a tree of values by recursive descent. parse_exe clears the state of the
 * previous run and calls parseValue, which picks a routine by the first character it recognises;
 * each routine receives a start position and reports through next where its value ended. The first
 * error is kept in a shared field, and every level checks it after a nested call, frees what it
 * holds and returns. Values live in memory belonging to the Json object, while strings are decoded
 * in temporary buffers. The grammar is lenient: many stray characters are passed over.
 */
#include "json/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "json/Value.h"
#include "memory/MemoryHolder.h"
#include "memory/MemoryParam.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"
#include "util/UtFile.h"

namespace mesh2d {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Which way a number that does not fit in a double runs off: its decimal magnitude is
// above 0 (towards infinity) or not (towards zero).
bool overflowsUpwards(const char* start, const char* end) {
    // Finds the decimal exponent of the first non-zero digit and adds the written exponent. For
    // 1e400 that is 0 + 400, so upwards; for 0.001e-400 it is -3 - 400, so towards zero.
    const char* p = start;
    if (p < end && *p == '-') ++p;
    while (p < end && *p == '0') ++p;
    long magnitude = 0;
    int intDigits = 0;
    while (p < end && isDigit(*p)) {
        ++intDigits;
        ++p;
    }
    if (intDigits > 0) {
        magnitude = intDigits - 1;
        while (p < end && *p != 'e' && *p != 'E') ++p;
    } else {
        if (p < end && *p == '.') ++p;
        long zeros = 0;
        while (p < end && *p == '0') {
            ++zeros;
            ++p;
        }
        // In 0.00012 three zeros follow the point, giving -4, as in 1.2e-4.
        magnitude = -(zeros + 1);
        while (p < end && *p != 'e' && *p != 'E') ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
        long exponent = 0;
        while (p < end && isDigit(*p)) {
            // The cap keeps the exponent below 1000000000, which fits a 32-bit long however many
            // digits are written.
            if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
            ++p;
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude > 0;
}

// After a value in an array or an object: the ',' that brings another one or the closer
// that ends the container (pos is then past it), or neither before end. The characters
// between are passed over and the line breaks among them counted.
enum class After { More, Closed, End };
After scanSeparator(const char*& pos, const char* end, char closer, int& lines) {
    for (; pos < end; ++pos) {
        const char c = *pos;
        // The other container's closer is an ordinary character here: in [1} ,2] the brace is
        // passed over and the array has two elements.
        if (c == ',' || c == closer) {
            ++pos;
            return c == ',' ? After::More : After::Closed;
        }
        if (c == '\n') ++lines;
    }
    return After::End;
}

}  // namespace

Json::Json() {
    memoryHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "Json-A", 2048);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolder, nullptr);
}

Json::Json(const char* bytes, int length, MemoryParam* param) : callerParam(param) {
    memoryHolder = new (UtMemory::tmpMemoryParam) MemoryHolderFixed(LDAllocator::MAIN, "Json-B", 2048);
    memoryParam = new (UtMemory::tmpMemoryParam) MemoryParam(memoryHolder, nullptr);
    parse_exe(bytes, length);
}

Json::~Json() {
    // The values were allocated from memoryParam, which in turn draws on memoryHolder, so the
    // teardown runs from the tree down to the holder.
    release();
    delete memoryParam;
    delete memoryHolder;
}

// The caller owns the returned object. A root for which isError() holds is not handed out: the
// object is deleted and null returned.
Json* Json::parseFromBytes(const char* bytes, int length, MemoryParam* param) {
    Json* json = new Json(bytes, length, param);
    if (json && json->root && json->root->isError()) {
        delete json;
        return nullptr;
    }
    return json;
}

Json* Json::parseFromFile(const char* path, MemoryParam* param) {
    int size = 0;
    char* buffer = UtFile::loadFile(path, &size);
    if (!buffer) return nullptr;
    Json* json = parseFromBytes(buffer, size, param);
    // The buffer can go as soon as parsing ends, because string values are built from decoded
    // copies and not from the file's text.
    UtFile::releaseLoadBuffer(buffer);
    return json;
}

bool Json::parseBytes(const char* bytes, int length, MemoryParam* param) {
    callerParam = param;
    return parse_exe(bytes, length);
}

bool Json::parseFile(const char* path, MemoryParam* param) {
    callerParam = param;
    int size = 0;
    char* buffer = UtFile::loadFile(path, &size);
    if (!buffer) {
        // A file that cannot be loaded discards the earlier tree as well, so the root does not
        // show old data.
        release();
        error = "file not found error";
        root = new (memoryParam) Error(memoryParam, error, false);
        return false;
    }
    const bool ok = parse_exe(buffer, size);
    UtFile::releaseLoadBuffer(buffer);
    return ok;
}

void Json::release() {
    // The Boolean constants that parseValue hands out are shared and not allocated for this tree,
    // so static values must not be deleted.
    if (root && !root->isStatic()) delete root;
    root = nullptr;
}

void Json::setError(const char* message) {
    // The innermost message wins: after a bad escape in a key, parseObject reports its own text
    // too, but the escape error stays. Just the pointer is kept, so messages must be string
    // literals or live as long.
    if (!error) error = message;
}

bool Json::parse_exe(const char* text, int length) {
    release();
    error = nullptr;
    lineCount = 0;
    depth = 0;
    if (!text || length < 0) length = 0;
    const char* next = text;
    // One value is read; text after it is not looked at.
    Value* value = parseValue(text, text + length, text, &next);
    if (error) {
        // A value can come back along with an error, since parseString returns an empty String
        // when it fails.
        if (value && !value->isStatic()) delete value;
        char message[256];
        std::snprintf(message, sizeof message, "Json parse error : @line %d\n", lineCount + 1);
        root = new (memoryParam) String(memoryParam, LDString(message, nullptr), memoryParam);
        UtDebug::println("%s", message);
        return false;
    }
    // No error and no value happens when the text's first recognised character is a closing square
    // bracket. Empty text is different: it sets an error in parseValue.
    if (!value) {
        root = new (memoryParam) Error(memoryParam, "", false);
        return false;
    }
    root = value;
    return true;
}

Value* Json::parseValue(const char* text, const char* end, const char* pos, const char** next) {
    if (error) return nullptr;
    for (; pos < end; ++pos) {
        const char c = *pos;
        switch (c) {
            case '\n':
                ++lineCount;
                break;
            case '"':
                return parseString(end, pos + 1, next);
            case '[':
                return parseArray(text, end, pos + 1, next);
            case '{':
                return parseObject(text, end, pos + 1, next);
            // The bracket is not consumed, so the scanSeparator call in parseArray finds it and
            // closes the array. This is how [] becomes empty and [1,] gets one element.
            case ']':
                *next = pos;
                return nullptr;
            case 't':
                if (end - pos >= 4) {
                    *next = pos + 4;
                    return Boolean::TRUE_VALUE;
                }
                setError("parse true");
                return nullptr;
            case 'f':
                if (end - pos >= 5) {
                    *next = pos + 5;
                    return Boolean::FALSE_VALUE;
                }
                setError("parse false");
                return nullptr;
            case 'n':
                if (end - pos >= 4) {
                    *next = pos + 4;
                    // A real object, unlike the null pointer given for a closing bracket, so
                    // parseArray adds it as an element.
                    return new (memoryParam) NullValue(memoryParam);
                }
                setError("parse null");
                return nullptr;
            case ',':
                setError("illegal ',' position");
                return nullptr;
            default:
                if (c == '-' || c == '.' || isDigit(c)) return parseNumber(pos, end, next);
                // Spaces and other unrecognised characters before a value are passed over.
                break;
        }
    }
    setError("illegal end of value");
    return nullptr;
}

Value* Json::parseNumber(const char* pos, const char* end, const char** next) {
    // A decimal number: [-] digits [. digits] [(e|E) [+|-] digits]. Without any mantissa
    // digit nothing is consumed and the value is 0.
    const char* p = pos;
    if (p < end && *p == '-') ++p;
    int digits = 0;
    while (p < end && isDigit(*p)) {
        ++p;
        ++digits;
    }
    if (p < end && *p == '.') {
        const char* afterPoint = p + 1;
        int fraction = 0;
        while (afterPoint < end && isDigit(*afterPoint)) {
            ++afterPoint;
            ++fraction;
        }
        // Digits on one side of the point are enough, so both 5. and .5 are numbers.
        if (digits > 0 || fraction > 0) p = afterPoint;
        digits += fraction;
    }
    if (digits == 0) {
        *next = pos;
        return new (memoryParam) Double(memoryParam, 0.0);
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        // The exponent is taken only with at least one digit. In 1e+ the number ends before the e
        // and is 1; inside a container scanSeparator then passes over the rest.
        if (q < end && isDigit(*q)) {
            while (q < end && isDigit(*q)) ++q;
            p = q;
        }
    }
    double value = 0;
    // from_chars ignores the locale, so the point is the decimal separator everywhere.
    const std::from_chars_result result = std::from_chars(pos, p, value, std::chars_format::general);
    // In this case from_chars leaves value untouched, so it is chosen here: 1e400 becomes
    // infinity, 1e-400 becomes 0, and a minus sign is put back afterwards.
    if (result.ec == std::errc::result_out_of_range) {
        const bool negative = *pos == '-';
        value = overflowsUpwards(pos, p) ? HUGE_VAL : 0.0;
        if (negative) value = -value;
    }
    *next = p;
    return new (memoryParam) Double(memoryParam, value);
}

// Decodes a string whose opening quote lies just before pos. On true the caller owns the buffer in
// out and must release it with free_exe; on false it has already been freed and the outputs are
// unchanged. The result has no terminator, so outLength has to be used.
bool Json::scanString(const char* end, const char* pos, const char** next, char** out, int* outLength) {
    // The decoded text is never longer than the source.
    const size_t room = static_cast<size_t>(end - pos) + 1;
    char* buf = static_cast<char*>(UtMemory::malloc_exe(UtMemory::tmpMemoryParam, room));
    if (!buf) {
        setError("parse string/illegal end");
        return false;
    }
    int n = 0;
    for (const char* p = pos; p < end; ++p) {
        const char c = *p;
        if (c == '"') {
            *next = p + 1;
            *out = buf;
            *outLength = n;
            return true;
        }
        if (c != '\\') {
            // Raw line breaks are copied like any other character.
            buf[n++] = c;
            continue;
        }
        if (p + 1 >= end) {
            setError("parse string/escape error");
            UtMemory::free_exe(buf);
            return false;
        }
        // Moves onto the escaped character, so an escaped quote does not end the string. A
        // backslash followed by n, two source characters, becomes one byte.
        const char e = *++p;
        switch (e) {
            case '"': case '/': case '\\': buf[n++] = e; break;
            case 'b': buf[n++] = '\b'; break;
            case 'f': buf[n++] = '\f'; break;
            case 'n': buf[n++] = '\n'; break;
            case 'r': buf[n++] = '\r'; break;
            case 't': buf[n++] = '\t'; break;
            case 'u':
                setError("parse string/unicode escape not supported");
                UtMemory::free_exe(buf);
                return false;
            default: break;  // dropped together with the backslash
        }
    }
    setError("parse string/illegal end");
    UtMemory::free_exe(buf);
    return false;
}

Value* Json::parseString(const char* end, const char* pos, const char** next) {
    char* buf = nullptr;
    int n = 0;
    // The error is set by now; the empty String is a placeholder that the calling level deletes.
    if (!scanString(end, pos, next, &buf, &n)) return new (memoryParam) String(memoryParam, LDString(static_cast<MemoryParam*>(nullptr)), memoryParam);
    Value* v = new (memoryParam) String(memoryParam, LDString(buf, n, nullptr), memoryParam);
    UtMemory::free_exe(buf);
    return v;
}

Value* Json::parseArray(const char* text, const char* end, const char* pos, const char** next) {
    // Error paths leave depth raised. That does no harm, because the error ends the whole parse
    // and parse_exe resets the depth.
    if (++depth > MAX_NESTING_DEPTH) {
        setError("nesting too deep");
        return nullptr;
    }
    Array* array = new (memoryParam) Array(memoryParam);
    while (true) {
        // Starts as pos because parseValue does not write it on every path.
        const char* after = pos;
        Value* v = parseValue(text, end, pos, &after);
        if (error) {
            // The value has not been added to the array yet, so it needs its own delete.
            if (v && !v->isStatic()) delete v;
            delete array;
            return nullptr;
        }
        // Null without an error means that a closing bracket stood where a value could have been,
        // so there is nothing to add.
        if (v) array->add(v);
        pos = after;
        const After sep = scanSeparator(pos, end, ']', lineCount);
        if (sep == After::Closed) {
            *next = pos;
            --depth;
            return array;
        }
        if (sep == After::End) {
            setError("illegal end of parseObject");
            delete array;
            return nullptr;
        }
    }
}

// Alternates between two scans, one for a quoted key and one for the colon and value, until
// scanSeparator meets the closing brace. pos starts just after the opening brace.
Value* Json::parseObject(const char* text, const char* end, const char* pos, const char** next) {
    if (++depth > MAX_NESTING_DEPTH) {
        setError("nesting too deep");
        return nullptr;
    }
    Map* map = new (memoryParam) Map(memoryParam);
    bool first = true;
    auto fail = [&](const char* message) -> Value* {
        setError(message);
        delete map;
        return nullptr;
    };
    while (true) {
        // key
        char* key = nullptr;
        int keyLength = 0;
        bool haveKey = false;
        for (; pos < end; ++pos) {
            const char c = *pos;
            if (c == '"') {
                const char* after = pos;
                if (!scanString(end, pos + 1, &after, &key, &keyLength)) return fail("parse string/illegal end");
                pos = after;
                haveKey = true;
                break;
            }
            // Ends an empty object, and also one with a trailing comma such as {"a":1,}.
            if (c == '}') {
                *next = pos + 1;
                --depth;
                return map;
            }
            if (c == ':') return fail("illegal ':' position");
            if (c == '\n') ++lineCount;
        }
        if (!haveKey) return fail(first ? "key not found" : "':' not found");
        LDString keyText(key, keyLength, nullptr);
        // Released as soon as keyText is built, so the failure paths below have no key buffer to
        // free.
        UtMemory::free_exe(key);

        // colon and value
        bool haveValue = false;
        for (; pos < end; ++pos) {
            const char c = *pos;
            if (c == ':') {
                const char* after = pos + 1;
                Value* v = parseValue(text, end, pos + 1, &after);
                if (error) {
                    if (v && !v->isStatic()) delete v;
                    delete map;
                    return nullptr;
                }
                map->put(keyText, v);
                pos = after;
                haveValue = true;
                break;
            }
            // A key without a value, as in {"a"}, is an error, while a brace in place of a key
            // closes the object.
            if (c == '}') return fail("illegal '}' position");
            if (c == '\n') ++lineCount;
        }
        if (!haveValue) return fail("':' not found");

        const After sep = scanSeparator(pos, end, '}', lineCount);
        if (sep == After::Closed) {
            *next = pos;
            --depth;
            return map;
        }
        if (sep == After::End) return fail("illegal end of parseObject");
        // From here on, running out of text while looking for a key gives the other message.
        first = false;
    }
}

}  // namespace mesh2d
