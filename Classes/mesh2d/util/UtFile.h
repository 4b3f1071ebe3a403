// Whole-file loading into temporary memory.
#pragma once

#include "type/LDString.h"

namespace mesh2d {

class UtFile {
public:
    // The file's bytes in a buffer from temporary memory, or null when it cannot be opened
    // or not all of it could be read; size is set only on success.
    static char* loadFile(const char* path, int* size);
    static char* loadFile(const LDString& path, int* size) { return loadFile(path.c_str(), size); }
    static void releaseLoadBuffer(char* buffer);
};

}  // namespace mesh2d
