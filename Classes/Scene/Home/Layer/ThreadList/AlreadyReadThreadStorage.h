// The read marks of the bulletin posts: which posts the player has seen, kept across
// restarts under "already_read_write_thread_ids" as the ids joined by "," (oldest
// first, each at most once, no trailing comma). The post block asks it whether to show
// the unread mark; the post list adds each post that scrolls into view.
//
// Ids compare as text ("12" and "012" are two posts). An addition appends the id, drops
// the oldest one when the list then holds more than 500, and writes the whole list at
// once; an id already there changes nothing and writes nothing. A stored list longer
// than 500 (written by another version) is loaded whole and keeps its length, each
// addition then dropping one. Lookups are linear: the limit bounds them.
//
// Process-wide, made on first use; resetInstance drops it (tests: the next getInstance
// loads the store again, as a restart does). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

class AlreadyReadThreadStorage : public vantor::Ref {
public:
    static constexpr const char* kSaveKey = "already_read_write_thread_ids";

    static AlreadyReadThreadStorage* getInstance();
    /// Drops the instance (tests).
    static void resetInstance();

    virtual bool init();
    /// Empties the list and loads it from the store.
    void initVectorFromStorage();
    bool isAlreadyRead(const std::string& writeThreadId) const;
    /// Adds the id and saves the list (nothing when it is there already).
    void addAlreadyRead(const std::string& writeThreadId);
    std::vector<std::string> getAlreadyReadWriteThreadIds() const { return _already_read_write_thread_ids; }
    /// Deletes the stored list (the list in memory stays).
    void test_deleteAlreadyReadWriteThreadIdsTest();

    ~AlreadyReadThreadStorage() override;

protected:
    AlreadyReadThreadStorage();

private:
    void logState(const std::string& stored) const;

    int _max_already_read_save_count = 500;
    std::vector<std::string> _already_read_write_thread_ids;

    static AlreadyReadThreadStorage* _instance;
};
