/*
 * Stores settings in the key-value store, sending a protected name through encryption on the way
 * in and out. A protected save reads the key from its file, or creates one, seals the value and
 * stores the result as prefixed Base64 text; a load looks at the prefix, then reverses those
 * steps. The helpers for the key file, decoding and the cipher report failure as false, which
 * saveProtected turns into a removed entry and loadProtected into an empty string.
 */
#include "Tools/SaveData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"

namespace {

// These sizes fix the layout of stored values and the length of the key file, so changing one
// makes what is already saved unreadable.
constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;

using Bytes = std::vector<unsigned char>;

vantor::KeyValueStore& store() { return vantor::KeyValueStore::instance(); }

std::string keyFilePath() { return vantor::FileUtils::instance().getWritablePath() + SaveData::kKeyFileName; }

// Reads the key file. False when it is missing or is not exactly one key long.
bool readKey(Bytes& key) {
    const std::string path = keyFilePath();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // One byte of room beyond a key exposes a file that is too long: 40 bytes on disk fill all 33
    // places, and 33 is not 32.
    key.assign(kKeyBytes + 1, 0);
    ssize_t total = 0;
    for (;;) {
        ssize_t n = ::read(fd, key.data() + total, key.size() - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
        if (static_cast<size_t>(total) == key.size()) break;
    }
    ::close(fd);
    if (static_cast<size_t>(total) != kKeyBytes) {
        std::fill(key.begin(), key.end(), 0);
        key.clear();
        return false;
    }
    key.resize(kKeyBytes);
    return true;
}

// Writes a new random key, readable and writable by the owner only. The file is written
// beside its final name and moved over it, so a reader never sees half a key.
bool writeNewKey(Bytes& key) {
    key.assign(kKeyBytes, 0);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
    const std::string path = keyFilePath();
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The umask can take bits away from the mode given to open, so the mode is set again on the
    // descriptor.
    bool ok = ::fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < key.size()) {
        ssize_t n = ::write(fd, key.data() + done, key.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false; else done += static_cast<size_t>(n);
    }
    // The calls stand left of && so that they run even after a failed write; otherwise the
    // descriptor would stay open. Syncing before the rename keeps the final name from pointing at
    // data not yet written out.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::string base64Encode(const Bytes& data) {
    // Each group of 3 bytes, the last one perhaps partial, becomes 4 characters: 28 bytes make 10
    // groups and 40 characters. The terminating NUL that EVP_EncodeBlock adds falls on the
    // string's own terminator.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), data.data(), static_cast<int>(data.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

bool base64Decode(const std::string& text, Bytes& out) {
    if (text.size() % 4 != 0) return false;
    // Sized as if there were no padding: 40 characters give 30 bytes, and two trailing '=' bring
    // that down to 28 below.
    out.assign(3 * text.size() / 4, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    size_t length = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (!text.empty() && text[text.size() - 1] == '=') --length;
    if (text.size() > 1 && text[text.size() - 2] == '=') --length;
    out.resize(length);
    return true;
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// Builds nonce, ciphertext and tag in one buffer, then encodes it. The name is authenticated along
// with the value, so text copied under another name does not open. A new nonce is drawn on each
// call because GCM must not use one twice with the same key.
bool seal(const Bytes& key, const std::string& name, const std::string& clear, std::string& sealed) {
    Bytes nonce(kNonceBytes);
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return false;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    Bytes out(nonce);
    out.resize(kNonceBytes + clear.size() + kTagBytes);
    int n = 0, total = 0;
    // The order matters: the nonce length is set after the cipher is chosen and before the nonce
    // is given, and the name goes in, through a null output pointer, before the value.
    bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(name.data()),
                                static_cast<int>(name.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &n,
                                reinterpret_cast<const unsigned char*>(clear.data()), static_cast<int>(clear.size())) == 1;
    total = n;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + total, &n) == 1;
    total += n;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out.data() + kNonceBytes + total) == 1;
    if (!ok) return false;
    out.resize(kNonceBytes + static_cast<size_t>(total) + kTagBytes);
    sealed = std::string(SaveData::kProtectedPrefix) + base64Encode(out);
    return true;
}

// Expects text that starts with the prefix, which loadProtected has checked. The result is
// assigned only after the tag has matched, so a failure leaves clear as it was.
bool unseal(const Bytes& key, const std::string& name, const std::string& sealed, std::string& clear) {
    Bytes data;
    if (!base64Decode(sealed.substr(std::strlen(SaveData::kProtectedPrefix)), data)) return false;
    if (data.size() < kNonceBytes + kTagBytes) return false;
    // The length check above keeps this from wrapping below zero: 33 bytes leave 5 of ciphertext,
    // and 28 leave none, which is an empty value.
    const size_t cipherBytes = data.size() - kNonceBytes - kTagBytes;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return false;
    // The spare byte gives the buffer an address even for an empty value; a null output pointer
    // would make OpenSSL take the input as additional data.
    Bytes out(cipherBytes + 1);
    int n = 0, total = 0;
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), data.data()) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(name.data()),
                                static_cast<int>(name.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), out.data(), &n, data.data() + kNonceBytes, static_cast<int>(cipherBytes)) == 1;
    total = n;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes,
                                   data.data() + kNonceBytes + cipherBytes) == 1;
    // The decrypted bytes are unverified until this call compares the tag set above.
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &n) == 1;
    if (!ok) return false;
    total += n;
    clear.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(total));
    return true;
}

void saveProtected(const char* key, const std::string& value) {
    Bytes secret;
    if (!readKey(secret) && !writeNewKey(secret)) {
        // Without a key nothing safe can be stored; keeping the old value would hand back
        // a stale password, so the key is removed instead.
        vantor::log("SaveData: no key for \"%s\"; the value was not stored", key);
        store().deleteKey(key);
        store().flush();
        return;
    }
    std::string sealed;
    const bool ok = seal(secret, key, value, sealed);
    std::fill(secret.begin(), secret.end(), 0);
    if (!ok) {
        vantor::log("SaveData: could not protect \"%s\"; the value was not stored", key);
        store().deleteKey(key);
        store().flush();
        return;
    }
    store().setString(key, sealed);
    store().flush();
}

std::string loadProtected(const char* key) {
    const std::string stored = store().getString(key, "");
    // An empty or shorter stored string does not match either, so a missing entry comes back as ""
    // without the key file being opened.
    if (stored.compare(0, std::strlen(SaveData::kProtectedPrefix), SaveData::kProtectedPrefix) != 0) {
        return stored;  // clear text of an earlier version (or nothing)
    }
    Bytes secret;
    std::string clear;
    const bool ok = readKey(secret) && unseal(secret, key, stored, clear);
    std::fill(secret.begin(), secret.end(), 0);
    if (!ok) {
        vantor::log("SaveData: the stored \"%s\" cannot be read (its key is missing or damaged); loaded as empty", key);
        return std::string();
    }
    return clear;
}

} // namespace

// Saving and loading both ask this, so they agree on the form. A name added here still loads its
// older clear text, since that lacks the prefix.
bool SaveData::isProtectedKey(const std::string& key) { return key == "password"; }

void SaveData::saveInt(const char* key, int value) {
    store().setInt(key, value);
    store().flush();
}

void SaveData::saveFloat(const char* key, float value) {
    store().setFloat(key, value);
    store().flush();
}

void SaveData::saveString(const char* key, const std::string& value) {
    if (isProtectedKey(key)) {
        saveProtected(key, value);
        return;
    }
    store().setString(key, value);
    store().flush();
}

void SaveData::saveBool(const char* key, bool value) {
    store().setBool(key, value);
    store().flush();
}

int SaveData::loadInt(const char* key) { return store().getInt(key, 0); }
float SaveData::loadFloat(const char* key) { return store().getFloat(key, 0.0f); }
bool SaveData::loadBool(const char* key) { return store().getBool(key, false); }

std::string SaveData::loadString(const char* key) {
    if (isProtectedKey(key)) return loadProtected(key);
    return store().getString(key, "");
}

void SaveData::deleteValueForKey(const char* key) { store().deleteKey(key); }
