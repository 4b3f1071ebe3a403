/*
 * Free helper functions for screen scaling, texts, JSON counting, random numbers, time and folder
 * removal. The display functions read the Director's visible size on every call and build on one
 * scale and two margins for a 720 by 1280 layout. The UTF-8 functions share one step length taken
 * from the lead byte. Of the folder functions, delete_file and delete_dir pass over failures in
 * silence, while recursive_dir_clear and dir_clear call each other, log a failure and stop at the
 * first one.
 */
#include "Tools/Helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/Random.h"

// --- Display ---

namespace {
vantor::Size visibleSize() { return vantor::Director::getInstance()->getVisibleSize(); }
} // namespace

// Screen units for one layout unit. Below a height-to-width quotient of 1.5 the height decides:
// 1536 by 2048 gives 2048 / 1280 = 1.6. Otherwise the width does: 1080 by 2340 gives 1080 / 720 =
// 1.5.
float getVisibleRatio() {
    const vantor::Size s = visibleSize();
    if (s.height / s.width < 1.5f) return s.height / 1280.f;
    return s.width / 720.f;
}

// The margin on one side when the screen is wider than 9:16, else 0. For 1536 by 2048 the layout
// takes 1152 of the width, which leaves 192 on each side.
float getVisibleSpaceWidth() {
    const vantor::Size s = visibleSize();
    if (s.height / s.width < 16.f / 9.f) return (s.width - s.height * 720.f / 1280.f) / 2.f;
    return 0.f;
}

// The counterpart for taller screens: 1080 by 2340 leaves (2340 - 1920) / 2 = 210 above and below.
float getVisibleSpaceHeight() {
    const vantor::Size s = visibleSize();
    if (s.height / s.width > 16.f / 9.f) return (s.height - s.width * 1280.f / 720.f) / 2.f;
    return 0.f;
}

// ax and ay pick the share of the whole margin to add: 0 none, 0.5 one side, 1 both. On 1536 by
// 2048 with 0.5 each, (360, 640) becomes (576 + 192, 1024), the middle of the screen.
vantor::Vec2 convertFromDisplaySize(const vantor::Vec2& point, float ax, float ay) {
    const float ratio = getVisibleRatio();
    return vantor::Vec2(point.x * ratio + 2.f * getVisibleSpaceWidth() * ax,
                        point.y * ratio + 2.f * getVisibleSpaceHeight() * ay);
}

// Undoes convertFromDisplaySize when given the same ax and ay; the margin must come off before the
// division, as it was added after the scaling.
vantor::Vec2 convertToDisplaySize(const vantor::Vec2& point, float ax, float ay) {
    const float ratio = getVisibleRatio();
    return vantor::Vec2((point.x - 2.f * getVisibleSpaceWidth() * ax) / ratio,
                        (point.y - 2.f * getVisibleSpaceHeight() * ay) / ratio);
}

vantor::Vec2 convertFrom640x960(const vantor::Vec2& point) { return convertFromDisplaySize(point, 0.5f, 0.5f); }
vantor::Vec2 convertTo640x960(const vantor::Vec2& point) { return convertToDisplaySize(point, 0.5f, 0.5f); }

// --- Texts ---

QelVector<std::string> split(const std::string& text, const std::string& delimiter) {
    QelVector<std::string> pieces;
    // An empty delimiter is found at every position without moving from on, so the loop below
    // would never end.
    if (delimiter.empty()) {
        pieces.insert(text);
        return pieces;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(delimiter, from);
        if (at == std::string::npos) break;
        pieces.insert(text.substr(from, at - from));
        from = at + delimiter.size();
    }
    // The rest after the last delimiter is kept even when empty: "a,,b," gives "a", "", "b" and
    // "".
    pieces.insert(text.substr(from));
    return pieces;
}

// Unlike split, drops empty pieces: "a,,b," gives just "a" and "b", and an empty text gives an
// empty list.
std::vector<std::string> split_vector(const std::string& text, char ch) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == ch) {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

std::string implode_vector(const std::vector<std::string>& pieces, const std::string& delimiter) {
    std::string text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) text += delimiter;
        text += pieces[i];
    }
    return text;
}

namespace {
// The byte length of the character that starts with lead.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}
} // namespace

QelVector<std::string> splitByUtf8(const std::string& text) {
    QelVector<std::string> characters;
    for (size_t pos = 0; pos < text.size();) {
        const size_t n = utf8Length(static_cast<unsigned char>(text[pos]));
        // substr stops at the end of the text, so a character cut short there becomes a shorter
        // last piece.
        characters.insert(text.substr(pos, n));
        pos += n;
    }
    return characters;
}

int calcStrLength(const std::string& text) {
    int count = 0;
    for (size_t pos = 0; pos < text.size(); pos += utf8Length(static_cast<unsigned char>(text[pos]))) ++count;
    return count;
}

std::string calcStrSub(const std::string& text, int n) {
    std::string result;
    int count = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = utf8Length(static_cast<unsigned char>(text[pos]));
        result += text.substr(pos, length);
        pos += length;
        if (++count >= n) break;
    }
    return result;
}

// Changes text itself and also returns a copy of the result.
std::string strReplace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Going on behind the inserted text keeps it from being searched again; replacing "a" with
        // "aa" would otherwise never finish.
        pos += to.size();
    }
    return text;
}

std::string URLEncode(const std::string& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // The largest case is three output characters for each input byte.
    out.reserve(text.size() * 3 + 1);
    for (char c : text) {
        if (c == '\0') break;
        const unsigned char b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '=' ||
                           b == '-' || b == '_' || b == '.' || b == '~';
        if (plain) {
            out += c;
        } else {
            out += '%';
            // High half first: byte 0xE3 becomes "%E3".
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        }
    }
    return out;
}

std::string credentialBody(const std::string& userMasterId, const std::string& password) {
    // Encoding turns an "&" inside a value into "%26", so it cannot start another field.
    return "user_master_id=" + URLEncode(userMasterId) + "&password=" + URLEncode(password);
}

// --- Numbers, JSON, randomness ---

int countJsonData(const json11::Json& json) {
    // Counts the keys "0", "1", "2" and so on up to the first that is missing or null; with only
    // "0" and "2" present the result is 1.
    int count = 0;
    while (!json[toString<int>(count)].is_null()) ++count;
    return count;
}

// Both ends are included, and min must not exceed max. Each call seeds a new generator from the
// device, so no state carries over between calls.
int getRandomInt(int min, int max) {
    std::random_device device("/dev/urandom");
    std::mt19937 generator(device());
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(generator);
}

int nextRandomNumber() { return vantor::randomInt(0, std::numeric_limits<int>::max()); }

float calculateDistance(const vantor::Vec2& a, const vantor::Vec2& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

float calculateDistanceAtHexMap(const vantor::Vec2& a, const vantor::Vec2& b) {
    // Vertical distance counts double: from (0, 0) to (3, 2) it is the root of 9 + 16, so 5.
    const float dx = b.x - a.x, dy = 2.f * (b.y - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

// --- Time ---

int getNowTime() { return static_cast<int>(std::time(nullptr)); }

double getNowTimeInMilli() {
    struct timeval tv {};
    ::gettimeofday(&tv, nullptr);
    // The unit is seconds, with the microseconds as the fraction: 10 s and 250000 us give 10.25.
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1000000.0;
}

int getNowWeek() {
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // 0 is Sunday and 6 is Saturday, in the device's local time zone.
    return local.tm_wday;
}

std::string timeToString(int t) {
    const std::time_t time = t;
    struct tm local {};
    ::localtime_r(&time, &local);
    char buffer[80];
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y%m%d %T", &local);
    return std::string(buffer, n);
}

// --- Files ---

namespace {

// The entry names of a folder, without "." and "..". The folder is opened without
// following a link, so a link is never walked. False (errno set) when it is no folder.
bool listFolder(const std::string& path, std::vector<std::string>& names) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // fdopendir takes over the descriptor only on success, so it is closed by hand here; errno
        // is kept because close may change it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    names.clear();
    // All names are gathered before the function returns, so callers can delete entries without
    // disturbing an open directory read.
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
}

// True when path is a folder itself (a link to a folder is not one).
bool isRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// Removes everything in the tree except the folders, which stay in place; a link is unlinked
// itself and its target is left alone.
void delete_file(const std::string& path) {
    std::vector<std::string> names;
    if (!listFolder(path, names)) return;
    for (const auto& name : names) {
        const std::string full = path + "/" + name;
        if (isRealFolder(full)) {
            delete_file(full);
        } else {
            ::unlink(full.c_str());
        }
    }
}

// Removes the folders of a tree but no files, so a folder that still holds one stays. Emptying a
// whole tree takes delete_file first.
void delete_dir(const std::string& path) {
    std::vector<std::string> names;
    if (!listFolder(path, names)) return;
    for (const auto& name : names) {
        const std::string full = path + "/" + name;
        if (!isRealFolder(full)) continue;
        // rmdir succeeds only on an empty folder; otherwise the recursion clears the subfolders
        // and tries again at its end.
        if (::rmdir(full.c_str()) != 0) delete_dir(full);
    }
    ::rmdir(path.c_str());
}

// Returns 1 when the entry was unlinked, 0 when it is a folder and was left alone, and -1 on
// failure; recursive_dir_clear branches on these three values.
int is_file_delete(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) != 0) {
        vantor::stdoutLog("Error: stat() %s: %s\n", std::strerror(errno), path);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) return 0;
    vantor::log("delete filepath=%s", path);
    if (::unlink(path) != 0) {
        vantor::stdoutLog("Error: unlink() %s: %s\n", std::strerror(errno), path);
        return -1;
    }
    return 1;
}

int recursive_dir_clear(const char* path) {
    const int kind = is_file_delete(path);
    if (kind == 1) return 0;
    if (kind == -1) return -1;
    // The contents must go first, since rmdir refuses a folder that is not empty.
    if (dir_clear(path) != 0) return -1;
    vantor::log("delete directory=%s", path);
    if (::rmdir(path) != 0) {
        vantor::stdoutLog("Error: rmdir() %s: %s\n", std::strerror(errno), path);
        return -1;
    }
    return 0;
}

int dir_clear(const char* path) {
    std::vector<std::string> names;
    if (!listFolder(path, names)) {
        vantor::stdoutLog("Error: opendir() %s %s\n", std::strerror(errno), path);
        return -1;
    }
    for (const auto& name : names) {
        const std::string full = std::string(path) + "/" + name;
        // The first failure ends the walk; entries already deleted stay deleted and the remaining
        // ones are untouched.
        if (recursive_dir_clear(full.c_str()) != 0) return -1;
    }
    return 0;
}

// Unlike recursive_dir_clear, fails on a path that is a file, because dir_clear cannot open it as
// a folder.
int rmdir_path(const char* path) {
    if (dir_clear(path) != 0) return -1;
    if (::rmdir(path) != 0) {
        vantor::stdoutLog("Error: rmdir() %s: %s\n", std::strerror(errno), path);
        return -1;
    }
    return 0;
}
