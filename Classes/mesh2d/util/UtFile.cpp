/*
 * Reads a whole file by seeking to its end for the length, then filling one buffer that the caller
 * gives back through releaseLoadBuffer.
 */
#include "util/UtFile.h"

#include <climits>
#include <cstdio>

#include "memory/UtMemory.h"

namespace mesh2d {

char* UtFile::loadFile(const char* path, int* size) {
    if (!path) return nullptr;
    FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    char* buffer = nullptr;
    long n = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
    // Lengths of INT_MAX or more are refused, since size is an int. The extra byte means that even
    // an empty file asks for memory and can succeed with size 0.
    if (n >= 0 && n < INT_MAX && std::fseek(f, 0, SEEK_SET) == 0) {
        buffer = static_cast<char*>(UtMemory::malloc_exe(nullptr, static_cast<size_t>(n) + 1));
        if (buffer && std::fread(buffer, 1, static_cast<size_t>(n), f) == static_cast<size_t>(n)) {
            if (size) *size = static_cast<int>(n);
        } else {
            UtMemory::free_exe(buffer);
            buffer = nullptr;
        }
    }
    std::fclose(f);
    return buffer;
}

void UtFile::releaseLoadBuffer(char* buffer) { UtMemory::free_exe(buffer); }

}  // namespace mesh2d
