// Typed settings in the engine's key-value store. Every save flushes; a missing key
// loads as 0, 0.0, "" or false.
//
// The account password ("password") never rests in the store in clear text. It is kept
// as "qmpw1:" followed by the Base64 of a 12-byte nonce, the AES-256-GCM ciphertext and
// its 16-byte tag, with the key name as additional data. The 256-bit key is random and
// lives outside the store, in the file kKeyFileName of the writable path (mode 0600),
// made the first time a password is saved; on the phone this is the platform's key
// storage.
//   - A stored value without the prefix is clear text from an earlier version: it is
//     loaded as it is, and saved in protected form the next time it is saved.
//   - A protected value that cannot be opened (the key file is missing or damaged, or
//     the value is) loads as "" and writes one engine-log line that shows no value.
//   - Saving with a damaged key file replaces the key (what it protected is lost anyway).
#pragma once

#include <string>

class SaveData {
public:
    /// The file, under the writable path, that holds the password key.
    static constexpr const char* kKeyFileName = "savedata.key";
    /// The prefix of a protected value.
    static constexpr const char* kProtectedPrefix = "qmpw1:";

    static void saveInt(const char* key, int value);
    static void saveFloat(const char* key, float value);
    static void saveString(const char* key, const std::string& value);
    static void saveBool(const char* key, bool value);

    static int loadInt(const char* key);
    static float loadFloat(const char* key);
    static std::string loadString(const char* key);
    static bool loadBool(const char* key);

    /// Removes the key; does not flush.
    static void deleteValueForKey(const char* key);

    /// True for the keys whose values are kept protected.
    static bool isProtectedKey(const std::string& key);

private:
    SaveData() = delete;
};
