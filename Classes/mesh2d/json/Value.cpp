/*
 * Creates the shared values, then prints, indexes and frees the nodes of a settings tree.
 * staticInit_notForClientCall has to run before the first lookup, because failing lookups
 * dereference the shared null and error values. Printing recurses through containers, which pass
 * each nested container a longer indent. Deleting a container deletes its children except the
 * static ones.
 */
#include "json/Value.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "memory/UtMemory.h"

namespace mesh2d {

Value* Value::ERROR_VALUE = nullptr;
Value* Value::NULL_VALUE = nullptr;
LDVector<LDString>* Value::dummyKeys2 = nullptr;
Boolean* Boolean::TRUE_VALUE = nullptr;
Boolean* Boolean::FALSE_VALUE = nullptr;

void Value::staticInit_notForClientCall() {
    MemoryParam* param = UtMemory::staticMemoryParam;
    Boolean::TRUE_VALUE = new (param) Boolean(param, true);
    Boolean::FALSE_VALUE = new (param) Boolean(param, false);
    // Its message changes with every failing lookup, so its text lives in temporary memory,
    // where each replaced message is given back.
    ERROR_VALUE = new (param) Error(param, "ERROR", true);
    NULL_VALUE = new (param) NullValue(param);
    dummyKeys2 = new (param) LDVector<LDString>(param);
}

// Containers skip static children, so the shared values are deleted here instead. A container's
// destructor still calls isStatic on them, which means that trees holding one must be deleted
// before this runs.
void Value::staticRelease_notForClientCall() {
    delete Boolean::TRUE_VALUE;
    delete Boolean::FALSE_VALUE;
    delete ERROR_VALUE;
    delete NULL_VALUE;
    delete dummyKeys2;
    Boolean::TRUE_VALUE = Boolean::FALSE_VALUE = nullptr;
    ERROR_VALUE = NULL_VALUE = nullptr;
    dummyKeys2 = nullptr;
}

Value::~Value() { delete textCache; }

// The text is built anew on each call, since defaultV and indent may differ, and is kept in the
// value so that the returned pointer outlives the local string. If the cache cannot be allocated,
// the result is "" and not null.
const char* Value::c_str(const LDString& defaultV, const LDString& indent) {
    LDString text = toString(defaultV, indent);
    if (!textCache) {
        textCache = new (memoryParam) LDString(text, nullptr);
    } else {
        *textCache = text;
    }
    return textCache ? textCache->c_str() : "";
}

Value& Value::operator[](int index) {
    (void)index;
    return *ERROR_VALUE->setError_notForClientCall("Error:type mismatch");
}

Value& Value::operator[](const LDString& key) {
    (void)key;
    return *ERROR_VALUE->setError_notForClientCall("Error:type mismatch");
}

// ---------------------------------------------------------------- scalars

LDString Double::toString(const LDString& defaultV, const LDString& indent) const {
    (void)defaultV;
    (void)indent;
    // The longest "%f" text of a finite double has a sign, 309 integer digits, a point, six
    // decimals and the NUL, 318 bytes in all, so nothing is cut off.
    char buf[352];
    std::snprintf(buf, sizeof buf, "%f", value);
    return LDString(buf, nullptr);
}

int Double::toInt(int defaultV) const {
    (void)defaultV;
    // Casting NaN or an out-of-range double to int is undefined, so those cases are settled before
    // the cast: NaN gives 0 and 3e9 gives INT_MAX. Other values are cut towards zero, so -2.9
    // gives -2.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT_MAX;
    if (value <= -2147483648.0) return INT_MIN;
    return static_cast<int>(value);
}

LDString Boolean::toString(const LDString& defaultV, const LDString& indent) const {
    (void)defaultV;
    (void)indent;
    return LDString(value ? "true" : "false", nullptr);
}

String::String(MemoryParam* param, const LDString& s, MemoryParam* textParam) : Value(param), text(s, textParam) {}

LDString String::toString(const LDString& defaultV, const LDString& indent) const {
    (void)defaultV;
    (void)indent;
    return LDString(text, nullptr);
}

Error::Error(MemoryParam* param, const char* message, bool isStaticValue)
    : String(param, LDString(message, nullptr), isStaticValue ? nullptr : param), staticFlag(isStaticValue) {}

// A reference kept from an earlier failed lookup shows the newest message, because the shared
// error is changed in place.
Value* Error::setError_notForClientCall(const char* message) {
    text = message;
    return this;
}

LDString NullValue::toString(const LDString& defaultV, const LDString& indent) const {
    (void)defaultV;
    (void)indent;
    return LDString("NullValue", nullptr);
}

// ---------------------------------------------------------------- containers

Array::Array(MemoryParam* param) : Value(param), array(new (param) LDVector<Value*>(param)) {}

Array::~Array() {
    if (!array) return;
    for (int i = array->size() - 1; i >= 0; --i) {
        Value* v = (*array)[i];
        // The array owns its non-static children, so a value may be added to one container only,
        // and only once; otherwise it would be deleted twice.
        if (v && !v->isStatic()) delete v;
    }
    delete array;
}

void Array::add(Value* v) {
    if (array) array->push_back(v);
}

Value& Array::operator[](int index) {
    // When the vector could not be allocated size() is 0, so this test also keeps the null pointer
    // from being used.
    if (index < 0 || index >= size()) return *ERROR_VALUE->setError_notForClientCall("Error:index out of bounds");
    Value* v = (*array)[index];
    return v ? *v : *NULL_VALUE;
}

LDString Array::toString(const LDString& defaultV, const LDString& indent) const {
    LDString out(indent, nullptr);
    out += "[\n";
    const LDString inner = indent + "\t";
    for (int i = 0; i < size(); ++i) {
        const Value* v = (*array)[i];
        // A nested container writes its own indent and final newline, while a scalar gets both
        // here. An array holding true, printed with an empty indent, gives "[\n\ttrue\n]\n".
        if (v && (v->isArray() || v->isMap())) {
            out += v->toString(defaultV, inner);
        } else {
            out += inner;
            out += v ? v->toString(defaultV, inner) : NULL_VALUE->toString(defaultV, inner);
            out += "\n";
        }
    }
    out += indent;
    out += "]\n";
    return out;
}

Map::Map(MemoryParam* param) : Value(param), map(new (param) LDMap<LDString, Value*>(nullptr)) {}

Map::~Map() {
    if (map) {
        for (int i = map->size() - 1; i >= 0; --i) {
            Value* v = map->pairAt(i).second;
            if (v && !v->isStatic()) delete v;
        }
        delete map;
    }
    delete keys;
}

void Map::put(const LDString& key, Value* v) {
    if (!map) return;
    Value*& slot = (*map)[key];
    // A new key's slot must start out null, or a stray pointer would be deleted here. The slot !=
    // v test keeps a value alive when it is stored again under its own key.
    if (slot && slot != v && !slot->isStatic()) delete slot;
    slot = v;
}

Value& Map::operator[](const LDString& key) {
    // find leaves the map unchanged, so looking up a missing key adds no entry, unlike the
    // indexing in put.
    Value** v = map ? map->find(key) : nullptr;
    return v && *v ? **v : *NULL_VALUE;
}

LDVector<LDString>* Map::getKeys() {
    // The list is built on the first call and then kept, so ask for it only after the last new key
    // has been put.
    if (!keys) {
        keys = new (memoryParam) LDVector<LDString>(memoryParam, map ? map->size() : 0);
        if (!keys) return dummyKeys2;
        for (int i = 0; i < size(); ++i) keys->push_back(map->pairAt(i).first);
    }
    return keys;
}

LDString Map::toString(const LDString& defaultV, const LDString& indent) const {
    LDString out(indent, nullptr);
    out += "{\n";
    const LDString inner = indent + "\t";
    for (int i = 0; i < size(); ++i) {
        const LDPair<LDString, Value*>& pair = map->pairAt(i);
        out += inner;
        out += pair.first;
        out += " : ";
        const Value* v = pair.second;
        // A nested container starts on its own line, two tabs deeper than this map's braces. With
        // an empty indent, key a holding an empty array gives "{\n\ta : \n\t\t[\n\t\t]\n}\n".
        if (v && (v->isArray() || v->isMap())) {
            out += "\n";
            out += v->toString(defaultV, inner + "\t");
        } else {
            out += v ? v->toString(defaultV, inner) : NULL_VALUE->toString(defaultV, inner);
            out += "\n";
        }
    }
    out += indent;
    out += "}\n";
    return out;
}

}  // namespace mesh2d
