// File access of the media modules (images, sheets, fonts, sounds).
//
// Every read of a shipped or downloaded file by the image, sheet and audio code goes
// through these functions, so that path resolution lives in one place: a name is
// resolved by the file utility (absolute paths as they are, relative ones through the
// search paths, then the writable path); a name it cannot find is used as given.
#pragma once

#include <string>
#include <vector>

namespace vantor {
namespace assets {

/// The full path of a file as the media modules open it (the name itself when not found).
std::string resolvePath(const std::string& path);

/// Reads a whole file. False (and out emptied) when it cannot be opened or read.
bool readFile(const std::string& path, std::vector<unsigned char>& out);

/// True when the file can be opened for reading.
bool fileExists(const std::string& path);

} // namespace assets
} // namespace vantor
