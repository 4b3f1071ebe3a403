// json11::Json: the JSON value every server reply, socket payload and stored list of the
// game is read into and written from. Parsing is done by nlohmann-json; the value model,
// the getters and the writer are ours.
//
// Values are immutable and share their storage, so copying one (into a callback, a
// list, a row) costs a reference count. A default-constructed value is null.
//
// Reading never fails loudly: a getter of the wrong type gives 0, 0.0, false, "" or an
// empty list or map; operator[] with a missing key, an index out of range or on a value
// of another type gives a shared null value. Numbers are doubles: int_value() truncates
// toward zero (and clamps to the int range; NaN gives 0). A number sent as text stays a
// string ("5" is_string, int_value 0).
//
// dump() writes compact text byte for byte as the server and the socket peers expect:
//   objects  {"a": 1, "b": 2}   keys in ascending byte order, ": " after a key, ", " between
//   arrays   [1, 2]             ", " between items; "[]" and "{}" when empty
//   numbers  integral values in decimal ("5", "-3", also for 5.0); others in the shortest
//            form that reads back to the same double ("0.1", "1e+300"); NaN and the
//            infinities as null
//   strings  \" \\ \b \f \n \r \t escaped, other bytes below 0x20 as \u00xx (lower-case
//            hex), every other byte (UTF-8 included) raw
// parse() is strict JSON (no comments, no trailing text) and refuses nesting deeper than
// 256 levels, so hostile input can neither exhaust the stack nor go unnoticed. A key that
// appears twice in an object keeps its last value.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace json11 {

class Json final {
public:
    /// The kinds of value, in the order that operator< sorts values of different kinds.
    enum Type { NUL, NUMBER, BOOL, STRING, ARRAY, OBJECT };

    typedef std::vector<Json> array;
    typedef std::map<std::string, Json> object;

    /// Null.
    Json() noexcept;
    Json(std::nullptr_t) noexcept;
    Json(double value);
    Json(int value);
    Json(bool value);
    Json(const std::string& value);
    Json(std::string&& value);
    /// A string; a null pointer gives a null value.
    Json(const char* value);
    Json(const array& values);
    Json(array&& values);
    Json(const object& values);
    Json(object&& values);

    /// An object from any map-like container whose keys make strings and whose values make Json.
    template <class M,
              typename std::enable_if<
                  std::is_constructible<std::string, decltype(std::declval<M>().begin()->first)>::value &&
                      std::is_constructible<Json, decltype(std::declval<M>().begin()->second)>::value,
                  int>::type = 0>
    Json(const M& m) : Json(object(m.begin(), m.end())) {}

    /// An array from any vector-like container whose elements make Json.
    template <class V,
              typename std::enable_if<std::is_constructible<Json, decltype(*std::declval<V>().begin())>::value,
                                      int>::type = 0>
    Json(const V& v) : Json(array(v.begin(), v.end())) {}

    /// Keeps a stray pointer from silently becoming a bool.
    Json(void*) = delete;

    Type type() const;

    bool is_null() const { return type() == NUL; }
    bool is_number() const { return type() == NUMBER; }
    bool is_bool() const { return type() == BOOL; }
    bool is_string() const { return type() == STRING; }
    bool is_array() const { return type() == ARRAY; }
    bool is_object() const { return type() == OBJECT; }

    /// The number, or 0.0 for any other kind.
    double number_value() const;
    /// The number truncated toward zero and clamped to the int range; 0 for NaN and for
    /// any other kind.
    int int_value() const;
    /// The bool, or false for any other kind.
    bool bool_value() const;
    /// The string, or "" for any other kind.
    const std::string& string_value() const;
    /// The items of an array, or an empty array for any other kind.
    const array& array_items() const;
    /// The members of an object, or an empty object for any other kind.
    const object& object_items() const;

    /// Item i of an array; the shared null value when out of range or not an array.
    const Json& operator[](size_t i) const;
    /// The member under key; the shared null value when missing or not an object.
    const Json& operator[](const std::string& key) const;

    /// Appends the compact text of this value to out.
    void dump(std::string& out) const;
    /// The compact text of this value.
    std::string dump() const {
        std::string out;
        dump(out);
        return out;
    }

    /// Parses JSON text. On success err is cleared; on bad input the result is null and
    /// err says what is wrong and where.
    static Json parse(const std::string& in, std::string& err);

    /// Same kind and equal content; numbers compare as doubles (5 == 5.0, 5 != "5").
    bool operator==(const Json& other) const;
    /// Kinds in Type order first, then numbers, bools and strings by value, arrays and
    /// objects element by element.
    bool operator<(const Json& other) const;
    bool operator!=(const Json& other) const { return !(*this == other); }
    bool operator<=(const Json& other) const { return !(other < *this); }
    bool operator>(const Json& other) const { return other < *this; }
    bool operator>=(const Json& other) const { return !(*this < other); }

private:
    struct Node;
    explicit Json(std::shared_ptr<const Node> node) noexcept : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;  // empty for null
};

} // namespace json11
