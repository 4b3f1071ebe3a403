// A reader for XML property lists, the format of sprite-frame sheets.
//
// Reads the elements plist, dict (key + value pairs), array, string, integer, real,
// true, false, date and data (the last two kept as their text), with comments, the XML
// prolog and doctype, CDATA sections and the five named entities plus numeric
// character references. Anything else is an error, reported with its byte offset; so
// is nesting deeper than 64 levels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "math/Math.h"

namespace vantor {

class PlistValue {
public:
    enum class Type { Null, String, Integer, Real, Boolean, Dict, Array };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue string(std::string s);
    static PlistValue integer(int64_t v);
    static PlistValue real(double v);
    static PlistValue boolean(bool v);
    static PlistValue dict(Dict d = {});
    static PlistValue array(Array a = {});

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }

    /// The text of a string; "" for other types.
    const std::string& asString() const;
    /// Integers, reals, booleans and numeric strings as a number; 0 otherwise.
    double asNumber() const;
    int64_t asInteger() const;
    /// Booleans; integers and reals are true when not 0; the string "true" too.
    bool asBool() const;
    const Dict& asDict() const;
    const Array& asArray() const;
    /// The value under key of a dict, or a null value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

private:
    /// A value of type with field set to value.
    template <class T>
    static PlistValue of(Type type, T PlistValue::*field, T value) {
        PlistValue v;
        v.type_ = type;
        v.*field = std::move(value);
        return v;
    }

    Type type_ = Type::Null;
    std::string string_;
    double number_ = 0.0;
    int64_t integer_ = 0;
    bool bool_ = false;
    Dict dict_;
    Array array_;
};

/// Parses a whole property list. On failure returns a null value and, when error is
/// given, a message with the byte offset.
PlistValue parsePropertyList(const std::string& xml, std::string* error = nullptr);

/// The geometry strings of sheets: "{x,y}" and "{{x,y},{w,h}}". False when malformed.
bool parsePlistVec2(const std::string& text, Vec2& out);
bool parsePlistSize(const std::string& text, Size& out);
bool parsePlistRect(const std::string& text, Rect& out);

} // namespace vantor
