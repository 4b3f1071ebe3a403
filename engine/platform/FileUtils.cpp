/*
 * Finds files by trying a list of root folders, and reads, writes and removes whole files and
 * folders with POSIX and stdio calls. Reads and existence checks go through resolve, which
 * searches; writes, folder creation and removal go through underWritable, which only adds a
 * prefix. The mutex guards the two path members and is released before any file access, so a slow
 * disk does not hold up other threads. Roots are stored with a trailing slash, which lets a
 * candidate path be made by plain concatenation.
 */
#include "platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace vantor {
namespace {

std::string withSlash(const std::string& path) {
    // An empty path stays empty: a slash added to it would turn "no path" into the root of the
    // file system.
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads a whole file; false when it cannot be opened or read.
bool readAll(const std::string& path, std::vector<unsigned char>& out) {
    out.clear();
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof buf, f);
        out.insert(out.end(), buf, buf + n);
        // A short count means the end of the file or an error, and ferror tells which. A file of
        // exactly 65536 bytes fills the buffer once, and a second read of 0 bytes then ends the
        // loop.
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    // Drop what was read before the error, so that a failed read cannot pass for a shorter file.
    if (!ok) out.clear();
    return ok;
}

// Removes the entry `name` inside the open folder parentFd, and everything under it when
// it is a folder. Links are never followed: unlinkat removes a link itself, and a folder
// is only ever opened with O_NOFOLLOW relative to its already-open parent, so nothing that
// is swapped in while we walk can lead us outside the tree.
bool removeTreeAt(int parentFd, const char* name) {
    if (::unlinkat(parentFd, name, 0) == 0) return true;
    // unlinkat without flags refuses a folder, with EISDIR on Linux and EPERM under POSIX. Those
    // two lead on to the folder case; another error is a real failure.
    if (errno != EISDIR && errno != EPERM) return false;
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // Once this succeeds the stream owns fd and closedir closes it; after a failure fd is still
    // ours to close.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // The call stands before "&& ok" so that it runs even after an earlier entry failed, and
        // as much as possible is removed.
        ok = removeTreeAt(::dirfd(dir), entry->d_name) && ok;
    }
    ::closedir(dir);
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

} // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_.clear();
    searchPaths_.clear();
}

void FileUtils::setWritablePath(const std::string& path) {
    std::string p = withSlash(path);
    {
        // Held for the assignment alone: createDirectory below can lock the same mutex through
        // getWritablePath, and std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        writablePath_ = p;
    }
    if (!p.empty() && !createDirectory(p)) log("FileUtils: cannot create the writable path %s", p.c_str());
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> normalized;
    normalized.reserve(paths.size());
    for (const std::string& p : paths) normalized.push_back(withSlash(p));
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = std::move(normalized);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::addSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(withSlash(path));
}

void FileUtils::prependSearchPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.insert(searchPaths_.begin(), withSlash(path));
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FileUtils::resolve(const std::string& name, bool wantDirectory) const {
    if (name.empty()) return std::string();
    auto exists = [wantDirectory](const std::string& p) { return wantDirectory ? isFolder(p) : isRegularFile(p); };
    if (isAbsolutePath(name)) return exists(name) ? name : std::string();
    std::vector<std::string> roots;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Work on a copy, so that the stat calls below run unlocked. With the search path
        // "assets/" and the writable path "/data/", "init/a.png" is tried as "assets/init/a.png",
        // then as "/data/init/a.png".
        roots = searchPaths_;
        roots.push_back(writablePath_);
    }
    for (const std::string& root : roots) {
        std::string candidate = root + name;
        if (exists(candidate)) return candidate;
    }
    return std::string();
}

std::string FileUtils::underWritable(const std::string& path) const {
    // An empty path is handed back empty and the callers refuse it. Prefixing it would name the
    // writable folder itself, and removeDirectory("") would then delete everything in it.
    if (path.empty() || isAbsolutePath(path)) return path;
    return getWritablePath() + path;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    // An absolute name comes back even when no such file exists, whereas resolve would answer ""
    // for it.
    if (isAbsolutePath(filename)) return filename;
    return resolve(filename, false);
}

std::vector<unsigned char> FileUtils::readBytes(const std::string& filename, bool* ok) const {
    std::vector<unsigned char> data;
    bool read = readAll(resolve(filename, false), data);
    if (ok) *ok = read;
    return data;
}

std::string FileUtils::readString(const std::string& filename, bool* ok) const {
    std::vector<unsigned char> data = readBytes(filename, ok);
    return std::string(data.begin(), data.end());
}

unsigned char* FileUtils::readFileData(const std::string& filename, size_t* size) const {
    if (size) *size = 0;
    std::vector<unsigned char> data;
    if (!readAll(resolve(filename, false), data)) return nullptr;
    // One spare byte so that an empty file still gives a buffer.
    auto* buffer = static_cast<unsigned char*>(std::malloc(data.size() + 1));
    if (!buffer) return nullptr;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    if (size) *size = data.size();
    return buffer;
}

bool FileUtils::writeBytes(const void* data, size_t size, const std::string& path) const {
    std::string target = underWritable(path);
    if (target.empty() || (size > 0 && !data)) return false;
    FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) return false;
    // With size 0 fwrite is skipped, so null data is allowed and leaves an empty file.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose writes out what stdio still buffers, so a full disk may show up only here. It stands
    // first so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool FileUtils::writeString(const std::string& text, const std::string& path) const {
    return writeBytes(text.data(), text.size(), path);
}

bool FileUtils::isFileExist(const std::string& filename) const { return !resolve(filename, false).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const { return !resolve(path, true).empty(); }

bool FileUtils::createDirectory(const std::string& path) const {
    std::string target = underWritable(path);
    if (target.empty()) return false;
    if (isFolder(target)) return true;
    // Each prefix that ends before a "/" is a parent to make first.
    for (size_t pos = target.find('/', 1); pos != std::string::npos; pos = target.find('/', pos + 1)) {
        std::string parent = target.substr(0, pos);
        if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) return false;
    // EEXIST is also what mkdir gives when a plain file has the name, so only this check proves
    // there is a folder.
    return isFolder(target);
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::string target = underWritable(path);
    // A trailing "/" would make the system resolve a link at the end of the path; the
    // name itself is what we check and remove.
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    if (target.empty()) return false;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    size_t slash = target.rfind('/');
    // "/data/cache" splits into "/data" and "cache", "/cache" into "/" and "cache", and a bare
    // "cache" into "." and "cache".
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // An empty name means the target was "/" itself; "." and ".." do not name an entry of the
    // parent that could be unlinked.
    if (name.empty() || name == "." || name == "..") return false;
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return false;
    bool ok = removeTreeAt(parentFd, name.c_str());
    ::close(parentFd);
    return ok;
}

bool FileUtils::removeFile(const std::string& path) const {
    std::string target = underWritable(path);
    if (target.empty()) return false;
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(target.c_str()) == 0;
}

} // namespace vantor
