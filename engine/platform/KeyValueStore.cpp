/*
 * Stores typed values by string key in one SQLite table that is opened on first use. The public
 * setters and getters lock mutex_ and go through write or read to run, which opens the store if
 * needed and executes one of three prepared statements. The private helpers take no lock
 * themselves, so they must be called with it held. A corrupt file is renamed and replaced by an
 * empty store, and the statement is tried once more. When no file can be used, a database in
 * memory takes its place until reopen or the end of the process.
 */
#include "platform/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/Log.h"
#include "platform/FileUtils.h"

namespace vantor {

// Carries the value in every form SQLite can convert it to; the getter picks the one that belongs
// to the stored type.
struct KeyValueStore::Row {
    int type = 0;
    // Needed because sqlite3_column_double returns 0.0 for NULL, which would hide a stored NaN.
    bool isNull = false;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string text;
};

namespace {

// The value column has no declared type, so SQLite keeps what is bound without converting it. An
// existing table of another shape is left as it is.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";
// run reads the columns by position: type is 0 and value is 1.
const char* const kSelect = "SELECT type, value FROM entries WHERE key = ?1";
// Replaces the whole row, so a key holds one value, and its type changes along with it.
const char* const kUpsert = "INSERT OR REPLACE INTO entries (key, type, value) VALUES (?1, ?2, ?3)";
const char* const kDelete = "DELETE FROM entries WHERE key = ?1";

bool isCorruption(int code) {
    // Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Errors that say nothing about the file itself: moving it aside would throw good values away.
bool isTransient(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT: return true;
    default: return false;
    }
}

bool pathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames the store (and any journal beside it) to the first free "<path>.corrupt[.N]".
// A journal that cannot be moved is deleted: left in place it would be rolled back into
// the new store.
bool moveAside(const std::string& path, std::string& aside, std::string& error) {
    // For "a.db" the names tried are "a.db.corrupt", "a.db.corrupt.2" and so on up to
    // "a.db.corrupt.999".
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = path + ".corrupt" + (n == 1 ? std::string() : "." + std::to_string(n));
        // rename would silently replace an existing file, and an earlier copy would be lost.
        if (pathExists(candidate)) continue;
        if (std::rename(path.c_str(), candidate.c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
        // Side files take the new base name plus their suffix, so they still pair up with the
        // renamed store.
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            std::string side = path + suffix;
            if (pathExists(side) && std::rename(side.c_str(), (candidate + suffix).c_str()) != 0)
                ::unlink(side.c_str());
        }
        aside = candidate;
        return true;
    }
    error = "no free name to move it to";
    return false;
}

} // namespace

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

// Opens nothing. An empty path means the location is taken from FileUtils at the first access.
KeyValueStore::KeyValueStore(std::string path) : configuredPath_(std::move(path)) {}

KeyValueStore::~KeyValueStore() { close(); }

// Statements are finalised before their connection closes. SQLite accepts null here, so a second
// close is harmless. openPath_ is cleared too, so a caller that still needs it must copy it first.
void KeyValueStore::close() {
    for (sqlite3_stmt** s : {&select_, &upsert_, &delete_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    openPath_.clear();
    memory_ = false;
}

// The statements go straight into the members, but db_ is set only at the end; a non-null db_
// therefore means that all three are ready. On failure they are null again, and code and error
// tell why.
bool KeyValueStore::openFile(const std::string& path, int& code, std::string& error) {
    sqlite3* db = nullptr;
    // The message arrives as a std::string, copied before the close, because sqlite3_errmsg
    // returns memory that belongs to the connection.
    auto fail = [&](int rc, const std::string& why) {
        code = rc;
        error = why;
        for (sqlite3_stmt** s : {&select_, &upsert_, &delete_}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close_v2(db);
        return false;
    };
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must still be closed. The
    // handle is null only when it could not be allocated, and then the text comes from the code
    // alone.
    if (rc != SQLITE_OK) return fail(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Waits up to 2000 ms for a lock held by another connection before reporting SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    // Every commit reaches the disk before it returns.
    rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    // SQLite may open a write-protected file for reading only despite the flags, so this has to be
    // asked separately.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file cannot be written");

    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    std::string verdict;
    // A sound file gives the single row "ok"; otherwise the rows describe problems, and they are
    // joined into one message.
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        if (!verdict.empty()) verdict += "; ";
        verdict += text ? reinterpret_cast<const char*>(text) : "";
    }
    // Taken before sqlite3_finalize, while the connection's message still belongs to this step.
    std::string stepError = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) return fail(rc, stepError);
    if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + verdict);

    // A table of another shape fails here ("no such column").
    for (auto [sql, stmt] : {std::pair{kSelect, &select_}, std::pair{kUpsert, &upsert_}, std::pair{kDelete, &delete_}}) {
        rc = sqlite3_prepare_v2(db, sql, -1, stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    }
    db_ = db;
    return true;
}

// openPath_ stays empty here, which keeps recoverFrom from treating the memory store as a file. If
// even this fails, db_ stays null and the next access starts over.
void KeyValueStore::openMemory(const std::string& why) {
    log("KeyValueStore: %s; keeping values in memory for this run", why.c_str());
    int code = 0;
    std::string error;
    if (openFile(":memory:", code, error)) {
        memory_ = true;
    } else {
        log("KeyValueStore: cannot keep values in memory either (%s); nothing is stored", error.c_str());
    }
}

bool KeyValueStore::ensureOpen() {
    // A memory store counts as open too, so a writable path set later is not noticed until reopen.
    if (db_) return true;
    std::string path = configuredPath_;
    if (path.empty()) {
        std::string writable = FileUtils::instance().getWritablePath();
        if (writable.empty()) {
            openMemory("no writable path is set");
            return db_ != nullptr;
        }
        // Joined as it is; no separator is added here.
        path = writable + kFileName;
    }
    int code = 0;
    std::string error;
    if (openFile(path, code, error)) {
        openPath_ = path;
        return true;
    }
    // A missing file leaves nothing to move aside, for example when its directory does not exist.
    if (!pathExists(path) || isTransient(code)) {
        openMemory("cannot open " + path + " (" + error + ")");
        return db_ != nullptr;
    }
    std::string aside, moveError;
    if (!moveAside(path, aside, moveError)) {
        openMemory("the store " + path + " is unreadable or corrupt (" + error + ") and cannot be moved aside (" +
                   moveError + ")");
        return db_ != nullptr;
    }
    log("KeyValueStore: the store %s is unreadable or corrupt (%s); moved it to %s and started a new store",
        path.c_str(), error.c_str(), aside.c_str());
    // One new start only: if this fails as well, the memory store takes over and nothing more is
    // renamed.
    if (openFile(path, code, error)) {
        openPath_ = path;
        return true;
    }
    openMemory("cannot start a new store at " + path + " (" + error + ")");
    return db_ != nullptr;
}

// True means that a usable store is open again and the statement may be repeated; false leaves the
// caller to report the original error. Values in the damaged file are not carried over.
bool KeyValueStore::recoverFrom(int code, const std::string& error) {
    if (!isCorruption(code) || memory_ || openPath_.empty()) return false;
    // close clears openPath_, and the file must be closed before it is renamed.
    std::string path = openPath_;
    close();
    std::string aside, moveError;
    if (!moveAside(path, aside, moveError)) {
        openMemory("the store " + path + " went corrupt (" + error + ") and cannot be moved aside (" + moveError + ")");
        return db_ != nullptr;
    }
    log("KeyValueStore: the store %s is unreadable or corrupt (%s); moved it to %s and started a new store",
        path.c_str(), error.c_str(), aside.c_str());
    return ensureOpen();
}

// Returns SQLITE_ROW or SQLITE_DONE on success and an error code otherwise. Parameter 1 is always
// the key; bind adds the others, and row is filled only when a row is found.
int KeyValueStore::run(Statement which, const std::string& key, const std::function<void(sqlite3_stmt*)>& bind,
                       Row* row) {
    int rc = SQLITE_ERROR;
    // A second attempt only after the store was found corrupt and replaced.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpen()) return SQLITE_CANTOPEN;
        // Chosen anew on each attempt, because recovery finalises the old statements and prepares
        // others.
        sqlite3_stmt* stmt = which == Statement::Select ? select_ : which == Statement::Upsert ? upsert_ : delete_;
        // SQLite takes the length as an int, so a longer key would be cut or turn negative in the
        // cast.
        if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (bind) bind(stmt);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW && row) {
            row->type = sqlite3_column_int(stmt, 0);
            row->isNull = sqlite3_column_type(stmt, 1) == SQLITE_NULL;
            row->integer = sqlite3_column_int64(stmt, 1);
            row->real = sqlite3_column_double(stmt, 1);
            const void* text = sqlite3_column_blob(stmt, 1);
            int size = sqlite3_column_bytes(stmt, 1);
            // A zero-length blob comes back as a null pointer, which assign must not be given.
            row->text.assign(text ? static_cast<const char*>(text) : "", text ? static_cast<size_t>(size) : 0);
        }
        // Copied before the reset and before recovery can close the connection.
        std::string error = (rc == SQLITE_ROW || rc == SQLITE_DONE) ? std::string() : sqlite3_errmsg(db_);
        // Ends the statement, which releases the read lock of a select and makes it ready for the
        // next run.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
        if (!recoverFrom(rc, error)) {
            log("KeyValueStore: cannot %s \"%s\" (%s)", which == Statement::Select ? "read" : "write", key.c_str(),
                error.c_str());
            return rc;
        }
    }
    // Reached when the second attempt also met corruption and the store was replaced again.
    return rc;
}

void KeyValueStore::write(const std::string& key, ValueType type, const std::function<void(sqlite3_stmt*)>& bindValue) {
    int rc = run(Statement::Upsert, key,
                 [&](sqlite3_stmt* stmt) {
                     sqlite3_bind_int(stmt, 2, static_cast<int>(type));
                     bindValue(stmt);
                 },
                 nullptr);
    // Only writes that SQLite completed are counted.
    if (rc == SQLITE_DONE) ++writes_;
}

bool KeyValueStore::read(const std::string& key, ValueType type, Row& row) {
    // A value of another type counts as missing: after setInt, getFloat on the same key returns
    // its default.
    return run(Statement::Select, key, nullptr, &row) == SQLITE_ROW && row.type == static_cast<int>(type);
}

void KeyValueStore::setInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    write(key, ValueType::Int, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, value); });
}

void KeyValueStore::setFloat(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    // SQLite keeps a NaN as NULL; reading NULL back as a float gives the NaN again.
    write(key, ValueType::Float, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (value.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        log("KeyValueStore: the value of \"%s\" is too long to store", key.c_str());
        return;
    }
    // A blob keeps every byte, NULs included, exactly as given.
    write(key, ValueType::String, [&value](sqlite3_stmt* s) {
        // A null pointer would bind NULL; the empty literal with length 0 binds an empty blob
        // instead.
        sqlite3_bind_blob(s, 3, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

void KeyValueStore::setBool(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    write(key, ValueType::Bool, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value ? 1 : 0); });
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Row row;
    if (!read(key, ValueType::Int, row)) return defaultValue;
    // The column holds 64 bits. A stored 3000000000 exceeds 2147483647, so the default is returned
    // rather than a truncated number.
    if (row.integer > std::numeric_limits<int>::max() || row.integer < std::numeric_limits<int>::min())
        return defaultValue;
    return static_cast<int>(row.integer);
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Row row;
    if (!read(key, ValueType::Float, row)) return defaultValue;
    if (row.isNull) return std::numeric_limits<float>::quiet_NaN();
    // Each float is exact as a double, so the value survives the round trip.
    return static_cast<float>(row.real);
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Row row;
    if (!read(key, ValueType::String, row)) return defaultValue;
    return row.text;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Row row;
    if (!read(key, ValueType::Bool, row)) return defaultValue;
    return row.integer != 0;
}

void KeyValueStore::deleteKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Deleting an absent key also ends in SQLITE_DONE and so counts as a write.
    if (run(Statement::Delete, key, nullptr, nullptr) == SQLITE_DONE) ++writes_;
}

void KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing is left to write out, since each setter commits before it returns; only the call is
    // counted.
    ++flushes_;
}

void KeyValueStore::reopen() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The next access opens the store and works out the path again. Values held only in memory are
    // lost, while the counters carry on.
    close();
}

std::string KeyValueStore::filePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Empty until the first access opens a file, and also while values are kept in memory.
    return openPath_;
}

bool KeyValueStore::inMemory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_;
}

std::uint64_t KeyValueStore::writeCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

std::uint64_t KeyValueStore::flushCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flushes_;
}

} // namespace vantor
