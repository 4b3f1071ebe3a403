/*
 * Implements an immutable JSON value as a shared pointer to a const node, with an empty pointer
 * standing for null. Getters look into the node's variant and fall back to shared defaults, and
 * the writer, equality and ordering walk the tree through those getters. Parsing runs the other
 * way: nlohmann's SAX parser sends events to Builder, which keeps a stack of open containers and
 * attaches each finished value to its parent. Since nodes never change after construction, copies
 * can share them without affecting each other.
 */
#include "json11.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <variant>

namespace json11 {

// One stored value. The variant's alternatives follow Type from NUMBER on; null has no
// node at all, so default values cost nothing.
struct Json::Node {
    std::variant<double, bool, std::string, Json::array, Json::object> value;
};

namespace {

// These defaults are function-local statics, built on first use, so getters can return references
// to them even while other globals are still being initialised.
const std::string& emptyString() {
    static const std::string s;
    return s;
}
const Json::array& emptyArray() {
    static const Json::array a;
    return a;
}
const Json::object& emptyObject() {
    static const Json::object o;
    return o;
}
const Json& sharedNull() {
    static const Json null;
    return null;
}

// Deeper than this is refused at parse time: the value tree is walked recursively when it
// is written, compared and destroyed.
constexpr size_t kMaxDepth = 256;

} // namespace

Json::Json() noexcept = default;
Json::Json(std::nullptr_t) noexcept {}
Json::Json(double value) : node_(std::make_shared<const Node>(Node{value})) {}
// Stored as a double, which holds each 32-bit int exactly, so Json(5) and Json(5.0) are the same
// kind and compare equal.
Json::Json(int value) : node_(std::make_shared<const Node>(Node{static_cast<double>(value)})) {}
Json::Json(bool value) : node_(std::make_shared<const Node>(Node{value})) {}
Json::Json(const std::string& value) : node_(std::make_shared<const Node>(Node{value})) {}
Json::Json(std::string&& value) : node_(std::make_shared<const Node>(Node{std::move(value)})) {}
Json::Json(const char* value) {
    // Without the test a null pointer would reach the std::string constructor, which is undefined
    // behaviour.
    if (value) node_ = std::make_shared<const Node>(Node{std::string(value)});
}
Json::Json(const array& values) : node_(std::make_shared<const Node>(Node{values})) {}
Json::Json(array&& values) : node_(std::make_shared<const Node>(Node{std::move(values)})) {}
Json::Json(const object& values) : node_(std::make_shared<const Node>(Node{values})) {}
Json::Json(object&& values) : node_(std::make_shared<const Node>(Node{std::move(values)})) {}

Json::Type Json::type() const {
    if (!node_) return NUL;
    // The variant has no alternative for null, hence the offset: a string is alternative 2, and
    // NUMBER (1) + 2 is STRING (3). Reordering either list alone would mislabel values.
    return static_cast<Type>(NUMBER + node_->value.index());
}

double Json::number_value() const {
    if (!node_) return 0.0;
    const double* d = std::get_if<double>(&node_->value);
    return d ? *d : 0.0;
}

int Json::int_value() const {
    double d = number_value();
    // NaN fails both range tests below, so it has to be caught before the cast, where it would be
    // undefined behaviour.
    if (std::isnan(d)) return 0;
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. Infinities end here too: 1e300 gives the largest int.
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

bool Json::bool_value() const {
    if (!node_) return false;
    const bool* b = std::get_if<bool>(&node_->value);
    return b ? *b : false;
}

// For a string the reference points into the node, so it is valid only while some Json still holds
// that node. Don't keep one taken from a temporary value.
const std::string& Json::string_value() const {
    if (!node_) return emptyString();
    const std::string* s = std::get_if<std::string>(&node_->value);
    return s ? *s : emptyString();
}

const Json::array& Json::array_items() const {
    if (!node_) return emptyArray();
    const array* a = std::get_if<array>(&node_->value);
    return a ? *a : emptyArray();
}

const Json::object& Json::object_items() const {
    if (!node_) return emptyObject();
    const object* o = std::get_if<object>(&node_->value);
    return o ? *o : emptyObject();
}

const Json& Json::operator[](size_t i) const {
    const array& items = array_items();
    // The shared null can itself be indexed, so a chain such as v["list"][3]["id"] needs no checks
    // on the way: the first miss yields null and so does each later step.
    return i < items.size() ? items[i] : sharedNull();
}

const Json& Json::operator[](const std::string& key) const {
    const object& members = object_items();
    auto it = members.find(key);
    return it != members.end() ? it->second : sharedNull();
}

// ---- writing ----

namespace {

void dumpNumber(double value, std::string& out) {
    // JSON has no text for NaN or the infinities. Such a number therefore reads back as null, not
    // as a number.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Integral values below 2^63 print as integers: ids and counts must not turn into "5.0".
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
        // The longest result is a sign and 19 digits, which with the terminator takes 21 bytes.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        out += buf;
        return;
    }
    // The shortest text that reads back to the same double.
    out += nlohmann::json(value).dump();
}

void dumpString(const std::string& value, std::string& out) {
    out += '"';
    for (char ch : value) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the c < 0x20
        // test below, so it would be escaped instead of copied.
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

} // namespace

// Appends to the caller's string at each level of the recursion, so nested values need no
// temporary strings of their own and earlier content of out is kept.
void Json::dump(std::string& out) const {
    switch (type()) {
    case NUL: out += "null"; return;
    case NUMBER: dumpNumber(number_value(), out); return;
    case BOOL: out += bool_value() ? "true" : "false"; return;
    case STRING: dumpString(string_value(), out); return;
    case ARRAY: {
        out += '[';
        bool first = true;
        for (const Json& item : array_items()) {
            if (!first) out += ", ";
            first = false;
            item.dump(out);
        }
        out += ']';
        return;
    }
    case OBJECT: {
        out += '{';
        bool first = true;
        // The std::map iterates in key order, so equal objects give the same text whatever order
        // their members were added in.
        for (const auto& member : object_items()) {
            if (!first) out += ", ";
            first = false;
            dumpString(member.first, out);
            out += ": ";
            member.second.dump(out);
        }
        out += '}';
        return;
    }
    }
}

// ---- comparing ----

bool Json::operator==(const Json& other) const {
    // Copies share a node and two nulls both have none, so these cases need no walk. It also makes
    // a NaN value equal to its own copy, though not to a separately built NaN.
    if (node_ == other.node_) return true;
    if (type() != other.type()) return false;
    switch (type()) {
    case NUL: return true;
    case NUMBER: return number_value() == other.number_value();
    case BOOL: return bool_value() == other.bool_value();
    case STRING: return string_value() == other.string_value();
    // The container's operator== calls this operator on the items, which makes the comparison
    // recursive.
    case ARRAY: return array_items() == other.array_items();
    case OBJECT: return object_items() == other.object_items();
    }
    return false;
}

namespace {

// -1, 0 or 1 as a sorts before, with or after b. One walk per pair of items: the
// standard containers' operator< asks "a < b" and then "b < a" of every pair, which at
// each level of nesting doubles the work (2^depth for two equal nested arrays).
int compare(const Json& a, const Json& b);

template <class T>
int compareValues(const T& a, const T& b) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

// The first differing item decides and length counts only after a common prefix: [1, 9] sorts
// before [2], and [1] before [1, 0].
int compareItems(const Json::array& a, const Json::array& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        if (int c = compare(a[i], b[i])) return c;
    }
    return compareValues(a.size(), b.size());
}

// Both maps are sorted, so walking them in step pairs up the smallest remaining keys. A key
// outranks its value: {"a": 9} sorts before {"b": 1}.
int compareMembers(const Json::object& a, const Json::object& b) {
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j) {
        // std::string::compare may return any non-zero int, so it is reduced to the -1 or 1 that
        // compare() promises.
        if (int c = i->first.compare(j->first)) return c < 0 ? -1 : 1;
        if (int c = compare(i->second, j->second)) return c;
    }
    return compareValues(a.size(), b.size());
}

int compare(const Json& a, const Json& b) {
    // Kind is settled first, so the number 1000 sorts before the string "1" and the getters below
    // are called on matching kinds.
    if (a.type() != b.type()) return a.type() < b.type() ? -1 : 1;
    switch (a.type()) {
    case Json::NUL: return 0;
    // Two NaNs, or NaN and a number, are neither before nor after each other.
    case Json::NUMBER: return compareValues(a.number_value(), b.number_value());
    case Json::BOOL: return compareValues(a.bool_value(), b.bool_value());
    case Json::STRING: return compareValues(a.string_value(), b.string_value());
    case Json::ARRAY:
        // Two values sharing one node have the same array object, so a shared subtree is skipped
        // without visiting its items.
        if (&a.array_items() == &b.array_items()) return 0;
        return compareItems(a.array_items(), b.array_items());
    case Json::OBJECT:
        if (&a.object_items() == &b.object_items()) return 0;
        return compareMembers(a.object_items(), b.object_items());
    }
    return 0;
}

} // namespace

bool Json::operator<(const Json& other) const {
    if (node_ == other.node_) return false;
    return compare(*this, other) < 0;
}

// ---- parsing ----

namespace {

// Builds Json values straight from the parser's events, without an intermediate tree.
class Builder {
public:
    using nj = nlohmann::json;

    // Each event handler returns true to go on; returning false makes the parser stop and
    // sax_parse() return false.
    bool null() { return put(Json()); }
    bool boolean(bool v) { return put(Json(v)); }
    // Integers beyond 2^53 may be rounded here: 9007199254740993 is stored as 9007199254740992.
    bool number_integer(nj::number_integer_t v) { return put(Json(static_cast<double>(v))); }
    bool number_unsigned(nj::number_unsigned_t v) { return put(Json(static_cast<double>(v))); }
    bool number_float(nj::number_float_t v, const nj::string_t&) { return put(Json(static_cast<double>(v))); }
    bool string(nj::string_t& v) { return put(Json(std::move(v))); }
    bool binary(nj::binary_t&) {
        error_ = "binary values are not JSON";
        return false;
    }
    bool start_object(size_t) { return open(true); }
    bool key(nj::string_t& k) {
        // The key waits in its object's frame until the value is complete. A nested container
        // pushes a frame of its own, so its keys don't overwrite this one.
        stack_.back().key = std::move(k);
        return true;
    }
    // The members are moved out into the Json argument before close() runs and pops the frame that
    // held them.
    bool end_object() { return close(Json(std::move(stack_.back().members))); }
    bool start_array(size_t) { return open(false); }
    bool end_array() { return close(Json(std::move(stack_.back().items))); }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& ex) {
        // Drop the library's "[json.exception.parse_error.101] " prefix; keep the where and why.
        std::string what = ex.what();
        size_t end = what.find("] ");
        // The +2 skips the "] " itself. Text without the expected prefix is kept whole.
        error_ = (what.rfind("[json.exception.", 0) == 0 && end != std::string::npos) ? what.substr(end + 2) : what;
        return false;
    }

    Json take() { return std::move(result_); }
    const std::string& error() const { return error_; }

private:
    // One container still being filled. Either items or members is used, depending on isObject,
    // and key only for an object.
    struct Frame {
        bool isObject;
        Json::array items;
        Json::object members;
        std::string key;
    };

    // Attaches a finished value: to the result when no container is open, otherwise to the
    // innermost one, under its pending key or at the end of its items.
    bool put(Json v) {
        if (stack_.empty()) {
            result_ = std::move(v);
        } else if (stack_.back().isObject) {
            Frame& f = stack_.back();
            // Assigning over an existing entry makes the last duplicate win: {"a": 1, "a": 2}
            // keeps 2. A plain insert would keep 1.
            f.members.insert_or_assign(std::move(f.key), std::move(v));
        } else {
            stack_.back().items.push_back(std::move(v));
        }
        return true;
    }
    bool open(bool isObject) {
        // Tested before the push, so 256 containers may be open at once and the 257th is refused.
        if (stack_.size() >= kMaxDepth) {
            error_ = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        stack_.push_back(Frame{isObject, {}, {}, {}});
        return true;
    }
    bool close(Json v) {
        // The pop must come first: put() attaches to the top frame, which has to be the parent by
        // then, not the container being closed.
        stack_.pop_back();
        return put(std::move(v));
    }

    std::vector<Frame> stack_;
    Json result_;
    std::string error_;
};

} // namespace

// The text "null" also returns a null value, so callers tell success from failure by whether err
// is empty.
Json Json::parse(const std::string& in, std::string& err) {
    Builder builder;
    bool ok = false;
    try {
        // The final true is the strict flag: anything but whitespace after the first value is an
        // error.
        ok = nlohmann::json::sax_parse(in, &builder, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception& e) {
        // The SAX parser reports through parse_error; anything else (allocation) lands here.
        err = e.what();
        return Json();
    }
    if (!ok) {
        // On failure the partly built containers are dropped along with the builder, so the caller
        // sees null and never half a document.
        err = builder.error().empty() ? "invalid JSON" : builder.error();
        return Json();
    }
    err.clear();
    return builder.take();
}

} // namespace json11
