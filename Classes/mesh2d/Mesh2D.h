// The runtime's process-wide start and stop, its version, and the last load error.
//
// init and dispose nest like a reference count: only the first init starts the runtime
// (memory, identifiers, the byte reader, the JSON values) and only the matching last
// dispose stops it. Every model must be deleted before that last dispose.
#pragma once

namespace mesh2d {

class LDAllocator;

class Mesh2D {
public:
    // Codes left by the model loaders.
    static constexpr unsigned int LOAD_ERROR_FILE = 1001;          // the file could not be read
    static constexpr unsigned int LOAD_ERROR_VERSION = 2000;       // format version newer than 10
    static constexpr unsigned int LOAD_ERROR_EOF = 2001;           // end mark missing, or the file cut short
    static constexpr unsigned int LOAD_ERROR_INVALID_DATA = 2002;  // the object graph failed validation

    // Null: the default allocator (malloc and free).
    static void init(LDAllocator* allocator = nullptr);
    static void dispose();

    static const char* getVersionStr() { return "2.0.06"; }
    static int getVersionNo() { return 200040000; }
    static bool getBuildOption_RANGE_CHECK_POINT() { return true; }
    static bool getBuildOption_AVATAR_OPTION_A() { return true; }

    // The last error code, reset to 0 by reading it.
    static unsigned int getError();
    static void setError(unsigned int code) { lastError = code; }

    static int getInitCount() { return initCount; }
    // Back to the state of a new process (tests): a running runtime is stopped, the count,
    // the version line and the last error start over.
    static void resetForTest();

    // Each vertex context keeps one vertex array; a third, alternating one is not built.
    static constexpr bool flag_vertexDoubleBufferEnabled = false;

private:
    static int initCount;
    static bool flag_first_init;
    static unsigned int lastError;
};

}  // namespace mesh2d
