/*
 * Loads a comma-joined list of ids into a vector on first use, answers lookups from that vector
 * and writes the joined text back after an addition. The store is read when init or
 * initVectorFromStorage runs, so a change made to the store alone goes unnoticed until then.
 */
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"

#include <algorithm>

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"

AlreadyReadThreadStorage* AlreadyReadThreadStorage::_instance = nullptr;

AlreadyReadThreadStorage::AlreadyReadThreadStorage() {
    QelConsoleUtil::Log("AlreadyReadThreadStorage::AlreadyReadThreadStorage()");
}

AlreadyReadThreadStorage::~AlreadyReadThreadStorage() {
    QelConsoleUtil::Log("AlreadyReadThreadStorage::~AlreadyReadThreadStorage()");
    // After resetInstance the pointer is null or names a newer object, which the end of the old
    // one must not clear.
    if (_instance == this) _instance = nullptr;
}

AlreadyReadThreadStorage* AlreadyReadThreadStorage::getInstance() {
    if (_instance == nullptr) {
        auto* storage = new AlreadyReadThreadStorage();
        // Set before init runs, so a getInstance call made during the loading gets this object
        // instead of starting a second one.
        _instance = storage;
        storage->init();
    }
    return _instance;
}

void AlreadyReadThreadStorage::resetInstance() {
    if (_instance == nullptr) return;
    AlreadyReadThreadStorage* old = _instance;
    _instance = nullptr;
    old->release();
}

bool AlreadyReadThreadStorage::init() {
    QelConsoleUtil::Log("AlreadyReadThreadStorage::init()");
    initVectorFromStorage();
    return true;
}

void AlreadyReadThreadStorage::initVectorFromStorage() {
    _already_read_write_thread_ids.clear();
    const std::string stored = SaveData::loadString(kSaveKey);
    if (!stored.empty()) _already_read_write_thread_ids = split_vector(stored, ',');
    logState(stored);
}

bool AlreadyReadThreadStorage::isAlreadyRead(const std::string& writeThreadId) const {
    return std::find(_already_read_write_thread_ids.begin(), _already_read_write_thread_ids.end(), writeThreadId) !=
           _already_read_write_thread_ids.end();
}

void AlreadyReadThreadStorage::addAlreadyRead(const std::string& writeThreadId) {
    if (isAlreadyRead(writeThreadId)) return;
    // Appending at the back keeps the oldest id in front, which the erase below relies on.
    _already_read_write_thread_ids.push_back(writeThreadId);
    if (static_cast<int>(_already_read_write_thread_ids.size()) > _max_already_read_save_count) {
        _already_read_write_thread_ids.erase(_already_read_write_thread_ids.begin());
    }
    const std::string text = implode_vector(_already_read_write_thread_ids, ",");
    logState(text);
    SaveData::saveString(kSaveKey, text);
}

// Touches the store alone: the next addition of a new id writes the whole list in memory back.
void AlreadyReadThreadStorage::test_deleteAlreadyReadWriteThreadIdsTest() { SaveData::deleteValueForKey(kSaveKey); }

void AlreadyReadThreadStorage::logState(const std::string& stored) const {
    QelConsoleUtil::Log("AlreadyReadThreadStorage _already_read_write_thread_ids.size(): %d",
                        static_cast<int>(_already_read_write_thread_ids.size()));
    QelConsoleUtil::Log("AlreadyReadThreadStorage _max_already_read_save_count: %d", _max_already_read_save_count);
    QelConsoleUtil::Log("AlreadyReadThreadStorage already_read_write_thread_ids_string: %s\n", stored.c_str());
}
