/*
 * Turns asset names into file paths and reads files whole into memory. readFile empties the output
 * first, asks fileExists, then opens the path; both use resolvePath, so check and read look the
 * name up alike.
 */
#include "image/AssetFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/FileUtils.h"

namespace vantor {
namespace assets {

std::string resolvePath(const std::string& path) {
    if (path.empty()) return path;
    std::string full = FileUtils::instance().fullPathForFilename(path);
    return full.empty() ? path : full;
}

bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    if (!fileExists(path)) return false;
    std::ifstream in(resolvePath(path), std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        out.clear();
        return false;
    }
    return true;
}

bool fileExists(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::string full = resolvePath(path);
    // On some platforms a directory opens as a stream without error, so it has to be ruled out
    // before the open test.
    if (std::filesystem::is_directory(full, ec)) return false;
    std::ifstream in(full, std::ios::binary);
    return static_cast<bool>(in);
}

} // namespace assets
} // namespace vantor
