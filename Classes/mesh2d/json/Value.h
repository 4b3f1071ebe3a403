// The JSON value tree of the settings files. Lookups never fail: a missing member, a
// wrong type or an index out of range gives one of the shared static values (the null
// value or the error value), and the typed getters take a default.
#pragma once

#include "memory/LDObject.h"
#include "type/LDMap.h"
#include "type/LDString.h"
#include "type/LDVector.h"

namespace mesh2d {

// Models a settings document as nodes behind one interface: the base class supplies fallback
// answers, and each concrete class overrides those it can answer itself. A chained lookup such as
// root["a"][0]["b"] on a map therefore always runs to its end. If "a" is missing, the first step
// yields the null value, its [0] falls to the base operator and yields the error value, and that
// answers ["b"] with itself. Arrays and maps own their children, apart from those whose isStatic
// is true.
class MemoryParam;

class Value : public LDObject {
public:
    explicit Value(MemoryParam* param) : memoryParam(param) {}
    ~Value() override;

    // The text form; indent is the line prefix of containers.
    virtual LDString toString(const LDString& defaultV, const LDString& indent) const = 0;
    // The characters of toString(defaultV, indent), readable until the next c_str call on
    // this value.
    virtual const char* c_str(const LDString& defaultV, const LDString& indent);
    // The base getters hand back the caller's default, and nothing is converted between types: a
    // String holding "12" answers toInt(5) with 5. Overrides should repeat the same default
    // arguments, since C++ picks these by the static type of the expression.
    virtual int toInt(int defaultV = 0) const { return defaultV; }
    virtual double toDouble(double defaultV = 0) const { return defaultV; }
    virtual bool toBoolean(bool defaultV = false) const { return defaultV; }
    virtual int size() const { return 0; }
    virtual LDVector<Value*>* getVector(LDVector<Value*>* defaultV = nullptr) { return defaultV; }
    virtual LDMap<LDString, Value*>* getMap(LDMap<LDString, Value*>* defaultV = nullptr) { return defaultV; }
    virtual Value& operator[](int index);
    virtual Value& operator[](const LDString& key);
    // Types without keys return the shared list, so callers can loop without a null check; they
    // must neither change nor delete it.
    virtual LDVector<LDString>* getKeys() { return dummyKeys2; }
    virtual bool isError() const { return false; }
    virtual bool isNull() const { return false; }
    virtual bool isBool() const { return false; }
    virtual bool isDouble() const { return false; }
    virtual bool isString() const { return false; }
    virtual bool isArray() const { return false; }
    virtual bool isMap() const { return false; }
    virtual bool equals(const LDString& v) const { (void)v; return false; }
    // String literals need this overload. Without it, the built-in conversion from pointer to bool
    // would win over building an LDString, and equals(bool) would be called.
    virtual bool equals(const char* v) const { (void)v; return false; }
    virtual bool equals(int v) const { (void)v; return false; }
    virtual bool equals(double v) const { (void)v; return false; }
    virtual bool equals(bool v) const { (void)v; return false; }
    // True tells containers not to delete this value, because something else owns it.
    virtual bool isStatic() const { return false; }
    // Only Error stores the message. Any other value ignores it and returns the shared error value
    // with its text unchanged.
    virtual Value* setError_notForClientCall(const char* message) { (void)message; return ERROR_VALUE; }

    static void staticInit_notForClientCall();
    static void staticRelease_notForClientCall();

    static Value* ERROR_VALUE;
    static Value* NULL_VALUE;
    static LDVector<LDString>* dummyKeys2;

protected:
    // Also used after construction, for the text cache and the key list, so it has to stay valid
    // as long as these may still be created.
    MemoryParam* memoryParam;

private:
    // Owned by this value; null until the first c_str call.
    LDString* textCache = nullptr;
};

class Double : public Value {
public:
    Double(MemoryParam* param, double v) : Value(param), value(v) {}
    LDString toString(const LDString& defaultV, const LDString& indent) const override;
    int toInt(int defaultV = 0) const override;
    double toDouble(double defaultV = 0) const override { (void)defaultV; return value; }
    bool isDouble() const override { return true; }
    bool equals(double v) const override { return value == v; }

private:
    double value;
};

// Every instance reports itself as static, so a container never frees one. Store the shared
// TRUE_VALUE or FALSE_VALUE in a tree instead of a new object.
class Boolean : public Value {
public:
    Boolean(MemoryParam* param, bool v) : Value(param), value(v) {}
    LDString toString(const LDString& defaultV, const LDString& indent) const override;
    bool toBoolean(bool defaultV = false) const override { (void)defaultV; return value; }
    bool isBool() const override { return true; }
    bool equals(bool v) const override { return value == v; }
    bool isStatic() const override { return true; }

    static Boolean* TRUE_VALUE;
    static Boolean* FALSE_VALUE;

private:
    bool value;
};

class String : public Value {
public:
    // The text's characters come from textParam (null: temporary memory).
    String(MemoryParam* param, const LDString& text, MemoryParam* textParam);
    LDString toString(const LDString& defaultV, const LDString& indent) const override;
    bool isString() const override { return true; }
    bool equals(const LDString& v) const override { return text == v; }
    bool equals(const char* v) const override { return text == v; }
    const LDString& getText() const { return text; }

protected:
    LDString text;
};

// An error is also a string: isString is true and equals compares the message, so test isError
// first where the difference matters. With isStaticValue false, a container holding the error
// deletes it like any other child.
class Error : public String {
public:
    Error(MemoryParam* param, const char* message, bool isStaticValue);
    bool isError() const override { return true; }
    bool isStatic() const override { return staticFlag; }
    Value* setError_notForClientCall(const char* message) override;

private:
    bool staticFlag;
};

// Its text is "NullValue" whatever default is passed, so callers who want their own fallback text
// must check isNull first.
class NullValue : public Value {
public:
    explicit NullValue(MemoryParam* param) : Value(param) {}
    LDString toString(const LDString& defaultV, const LDString& indent) const override;
    bool isNull() const override { return true; }
    bool isStatic() const override { return true; }
};

class Array : public Value {
public:
    explicit Array(MemoryParam* param);
    ~Array() override;
    LDString toString(const LDString& defaultV, const LDString& indent) const override;
    bool isArray() const override { return true; }
    int size() const override { return array ? array->size() : 0; }
    LDVector<Value*>* getVector(LDVector<Value*>* defaultV = nullptr) override { (void)defaultV; return array; }
    // Declaring one operator[] hides the inherited overloads, so the using-declaration brings the
    // key form back; on an array it yields the type mismatch error.
    Value& operator[](int index) override;
    using Value::operator[];
    void add(Value* v);

private:
    // Null if its allocation failed; size() then reports 0 and add does nothing.
    LDVector<Value*>* array;
};

class Map : public Value {
public:
    explicit Map(MemoryParam* param);
    ~Map() override;
    LDString toString(const LDString& defaultV, const LDString& indent) const override;
    bool isMap() const override { return true; }
    int size() const override { return map ? map->size() : 0; }
    LDMap<LDString, Value*>* getMap(LDMap<LDString, Value*>* defaultV = nullptr) override { (void)defaultV; return map; }
    Value& operator[](const LDString& key) override;
    using Value::operator[];
    LDVector<LDString>* getKeys() override;
    // Stores v under key; a repeated key replaces the earlier value in place.
    void put(const LDString& key, Value* v);

private:
    // Owns its non-static values; null if its allocation failed, in which case put does nothing
    // and lookups give the null value.
    LDMap<LDString, Value*>* map;
    // Filled by the first getKeys call and deleted with the map.
    LDVector<LDString>* keys = nullptr;
};

}  // namespace mesh2d
