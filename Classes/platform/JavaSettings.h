// The values the Java side writes into the game's key-value store: the push device token
// ("registration_id", a text) and the software keyboard's height ("keyboard_height", a
// float), through the activity's natives
//     AppActivity.nativeSetStringForKey(String key, String value)
//     AppActivity.nativeSetFloatForKey(String key, float value)
// exported here. They may come from any Java thread, and are saved (and flushed) like
// every other setting (SaveData).
//
// The activity writes them before it hands its thread to the run loop, and so before the
// writable path, where the store lives, is known here (the phone knows it from the start).
// Opening the store without it would keep every setting in memory for the whole run, so
// until the writable path is set the values wait here, in arrival order, and
// applyPending() saves them: the start of the run calls it once the path is set.
#pragma once

#include <string>

class JavaSettings {
public:
    static void setString(const std::string& key, const std::string& value);
    static void setFloat(const std::string& key, float value);

    /// Saves the values that arrived before the writable path was set (none without
    /// one yet). Returns how many were saved.
    static int applyPending();
    /// Values waiting for the writable path.
    static int pendingCount();
    /// Forgets the waiting values (tests).
    static void reset();

private:
    JavaSettings() = delete;
};
