// The key-value store: the game's few persistent settings (credentials, town, volumes,
// tutorial flags, read marks), kept in one SQLite file.
//
// File: the process-wide store lives in the file utility's writable path as
// "KeyValueStore.sqlite" (kFileName), opened on first use.
//
// Durability: every set and every delete is its own committed transaction before it
// returns (write through, synchronous=FULL), so a crash loses nothing that was stored,
// let alone anything that was flushed. flush() therefore has nothing left to write; the
// game calls it after every save and the call is counted for tests.
//
// Types: each key holds one value of one type; setting it with another type replaces it.
// A read with the type the key was stored with gives the value; a read with any other
// type (an int read as a float or a bool, say), like a read of a missing key, gives the
// caller's default (0, 0.0, "" and false unless given).
//
// A store file that cannot be read, is not a database, fails its integrity check or has
// a table of another shape is reported in the engine log, renamed to
// "<file>.corrupt" (or "<file>.corrupt.2", ".3", ... when that name is taken; a leftover
// journal moves with it) and replaced by a new, empty store. When no file can be used at
// all (no writable path yet, a folder that cannot be written), the values are kept in
// memory for this run, and that is logged too. Nothing here ever throws or aborts.
//
// Keys and texts come from the game and from the server: they only ever reach SQLite as
// bound parameters of prepared statements. Safe from any thread (one lock), so the Java
// side's entry point may write "registration_id" and "keyboard_height" from its threads.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace vantor {

class KeyValueStore {
public:
    static constexpr const char* kFileName = "KeyValueStore.sqlite";

    /// The process-wide store, in the writable path.
    static KeyValueStore& instance();

    /// A store in the given file, opened on first use. An empty path means the writable
    /// path + kFileName, looked up each time the store opens.
    explicit KeyValueStore(std::string path = std::string());
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void setBool(const std::string& key, bool value);

    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);
    std::string getString(const std::string& key, const std::string& defaultValue = std::string());
    bool getBool(const std::string& key, bool defaultValue = false);

    /// Removes the key (and its value); a missing key is fine.
    void deleteKey(const std::string& key);
    /// The game's save point. Everything is already committed; see above.
    void flush();

    // Test hooks.
    /// Closes the file; the next use opens it again (the process-wide store looks up the
    /// writable path again), as the next run of the app would.
    void reopen();
    /// The file in use; empty while closed or when the values are kept in memory.
    std::string filePath() const;
    /// True when no file could be used and the values live in memory for this run.
    bool inMemory() const;
    /// Writes committed (sets and deletes) since this object was made.
    std::uint64_t writeCount() const;
    /// Calls of flush() since this object was made.
    std::uint64_t flushCount() const;

private:
    enum class ValueType : int { Int = 1, Float = 2, String = 3, Bool = 4 };
    enum class Statement { Select, Upsert, Delete };
    struct Row;

    bool ensureOpen();
    bool openFile(const std::string& path, int& code, std::string& error);
    void openMemory(const std::string& why);
    void close();
    bool recoverFrom(int code, const std::string& error);
    int run(Statement which, const std::string& key, const std::function<void(sqlite3_stmt*)>& bind, Row* row);
    void write(const std::string& key, ValueType type, const std::function<void(sqlite3_stmt*)>& bindValue);
    bool read(const std::string& key, ValueType type, Row& row);

    mutable std::mutex mutex_;
    std::string configuredPath_;
    std::string openPath_;
    bool memory_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::uint64_t writes_ = 0;
    std::uint64_t flushes_ = 0;
};

} // namespace vantor
