// The lenient JSON parser of the settings files. It skips characters it does not expect,
// accepts trailing commas and knows true, false and null by their first letter. It never
// reads past the end of the given bytes, which need no terminating NUL, and reads numbers
// the same way whatever the process's locale.
#pragma once

#include "memory/LDObject.h"

namespace mesh2d {

class MemoryHolderFixed;
class MemoryParam;
class Value;

class Json : public LDObject {
public:
    // Containers may nest this deep; deeper text is a parse error.
    static constexpr int MAX_NESTING_DEPTH = 200;

    Json();
    Json(const char* bytes, int length, MemoryParam* param);
    ~Json() override;

    // A new document owned by the caller, or null when the root is an error value (the
    // first value of the text is a "]"). A text with a syntax error gives a document whose
    // root is the line-numbered error text.
    static Json* parseFromBytes(const char* bytes, int length, MemoryParam* param);
    // Null when the file cannot be loaded.
    static Json* parseFromFile(const char* path, MemoryParam* param);

    bool parseBytes(const char* bytes, int length, MemoryParam* param);
    bool parseFile(const char* path, MemoryParam* param);

    Value* getRoot() const { return root; }
    // Deletes the root unless it is static.
    void release();

    const char* getErrorMessage() const { return error; }
    int getLineCount() const { return lineCount; }

private:
    bool parse_exe(const char* text, int length);
    Value* parseValue(const char* text, const char* end, const char* pos, const char** next);
    Value* parseNumber(const char* pos, const char* end, const char** next);
    Value* parseString(const char* end, const char* pos, const char** next);
    Value* parseArray(const char* text, const char* end, const char* pos, const char** next);
    Value* parseObject(const char* text, const char* end, const char* pos, const char** next);
    // The string's characters from pos (just after the opening quote) to its closing quote
    // into the scratch text; false with an error set when it does not end properly.
    bool scanString(const char* end, const char* pos, const char** next, char** out, int* outLength);
    void setError(const char* message);

    MemoryParam* callerParam = nullptr;
    int lineCount = 0;
    const char* error = nullptr;
    Value* root = nullptr;
    MemoryParam* memoryParam;
    MemoryHolderFixed* memoryHolder;
    int depth = 0;
};

}  // namespace mesh2d
