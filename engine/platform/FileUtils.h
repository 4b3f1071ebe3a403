// The file utility: where the game's files are found, and whole-file reads and writes.
//
// One per process (instance()); reset() puts it back to its start state for tests.
//
// The writable path is the one folder the game owns (its downloads, caches, captures and
// the key-value store). The host sets it; tests point it at a temporary folder. It always
// ends in "/" and is created, with its parents, when it is set.
//
// The search paths are where read-only names are looked for: the host puts the shipped
// asset root there (so "init/..." finds the shipped assets) and the game prepends the
// download folder, writable path + "Resources/" (so "download/..." finds downloads).
// Every entry is kept with a trailing "/"; the list is kept exactly as given, duplicates
// included. A relative entry counts from the current directory.
//
// Finding a file (fullPathForFilename, the reads, isFileExist):
//   - an absolute name is used as it is;
//   - a relative name is tried against each search path in order, then against the
//     writable path; the first candidate that is an existing file wins.
// isDirectoryExist looks for a folder the same way. Writes, directory creation and
// removal never search: a relative path there is taken under the writable path.
//
// removeDirectory never follows a symbolic link: a link inside the tree is removed as a
// link, and whatever it points to is left alone, even a folder elsewhere.
//
// Paths may be read from any thread (the download workers do); everything else is meant
// for the main thread but is safe anywhere.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vantor {

class FileUtils {
public:
    static FileUtils& instance();

    /// Back to the start state: no writable path, no search paths.
    void reset();

    /// Sets the writable path (a "/" is added when missing) and creates the folder.
    void setWritablePath(const std::string& path);
    /// The writable path, ending in "/"; empty until the host sets it.
    std::string getWritablePath() const;

    /// Replaces the search paths, in order.
    void setSearchPaths(const std::vector<std::string>& paths);
    /// The search paths, in order, each ending in "/".
    std::vector<std::string> getSearchPaths() const;
    /// Appends one search path (looked at last).
    void addSearchPath(const std::string& path);
    /// Puts one search path first (looked at before all others). No duplicate check.
    void prependSearchPath(const std::string& path);

    /// True for a path that starts at the root ("/...").
    static bool isAbsolutePath(const std::string& path);
    /// The full path of a file: an absolute name unchanged, a relative one the first
    /// existing file among the search paths and then the writable path; "" when no
    /// candidate exists.
    std::string fullPathForFilename(const std::string& filename) const;

    /// The whole content of a file. ok (when given) tells a missing or unreadable file
    /// (false, empty result) from an empty one (true, empty result).
    std::vector<unsigned char> readBytes(const std::string& filename, bool* ok = nullptr) const;
    /// The whole content of a file as text; "" when it is missing (ok as for readBytes).
    std::string readString(const std::string& filename, bool* ok = nullptr) const;
    /// The whole content of a file, read in binary, in a buffer from malloc that the caller
    /// frees with free(). A file that cannot be read gives null and a size of 0; an empty
    /// file gives a non-null buffer and a size of 0.
    unsigned char* readFileData(const std::string& filename, size_t* size) const;

    /// Writes data to path, creating the file or truncating it. The folder must exist.
    bool writeBytes(const void* data, size_t size, const std::string& path) const;
    /// Writes text to path, creating the file or truncating it.
    bool writeString(const std::string& text, const std::string& path) const;

    /// True when the name resolves to an existing file (not a folder).
    bool isFileExist(const std::string& filename) const;
    /// True when the path resolves to an existing folder.
    bool isDirectoryExist(const std::string& path) const;

    /// Creates a folder with its missing parents (mode 0755). True when the folder exists
    /// afterwards, so a folder that is already there is fine.
    bool createDirectory(const std::string& path) const;
    /// Removes a folder with everything in it, links removed as links. False when path is
    /// not a folder (missing, a file, or a link: nothing is touched) or something in it
    /// could not be removed (the rest is still removed).
    bool removeDirectory(const std::string& path) const;
    /// Removes one file (a link is removed, not its target). False when it is missing, is a
    /// folder, or cannot be removed.
    bool removeFile(const std::string& path) const;

private:
    FileUtils() = default;
    std::string resolve(const std::string& name, bool wantDirectory) const;
    std::string underWritable(const std::string& path) const;

    mutable std::mutex mutex_;
    std::string writablePath_;
    std::vector<std::string> searchPaths_;
};

} // namespace vantor
