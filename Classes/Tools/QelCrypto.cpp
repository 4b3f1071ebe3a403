/*
 * Computes text digests and the checksum block for a query. SHA-1 and MD5 share one digest helper,
 * and both keyed forms put the key before the text and go through md5Base64(). The query form
 * takes its key from the settings by way of md5encode(), then lists the parameter names beside the
 * result.
 */
#include "Tools/QelCrypto.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "platform/AppSettings.h"

namespace {

// The digest of data under md (SHA-1 or MD5); empty on failure.
std::vector<unsigned char> digest(const EVP_MD* md, const std::string& data) {
    std::vector<unsigned char> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1) return {};
    // The buffer has room for the largest digest; this cuts it to the bytes written, 20 for SHA-1
    // or 16 for MD5.
    out.resize(length);
    return out;
}

std::string md5Base64(const std::string& data) {
    const std::vector<unsigned char> md5 = digest(EVP_md5(), data);
    for (size_t i = 0; i < md5.size(); ++i) QelConsoleUtil::Log("c[%d]=0x%x", static_cast<int>(i), md5[i]);
    // Base64 gives 4 characters per started group of 3 bytes, and EVP_EncodeBlock adds a zero
    // byte. For 16 bytes that is 4 * 6 + 1 = 25, cut to 24 below; an empty digest ends as "".
    std::string encoded(4 * ((md5.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&encoded[0]), md5.data(), static_cast<int>(md5.size()));
    encoded.resize(n < 0 ? 0 : static_cast<size_t>(n));
    QelConsoleUtil::Log("decode1=%s", encoded.c_str());
    return encoded;
}

} // namespace

std::string QelCrypto::bin2hex(const unsigned char* bytes, int length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length > 0 ? static_cast<size_t>(length) * 2 : 0);
    for (int i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string QelCrypto::sha1(const std::string& text) {
    const std::vector<unsigned char> sha = digest(EVP_sha1(), std::string(text.c_str()));
    return bin2hex(sha.data(), static_cast<int>(sha.size()));
}

std::string QelCrypto::md5encode(const std::string& text) {
    const std::string key = AppSettings::getChecksumKey();
    if (key.empty()) return std::string();
    return md5Base64(key + text);
}

std::string QelCrypto::makeCheckSum(const std::string& text, const std::string& key) {
    QelConsoleUtil::Log("text:%s", text.c_str());
    return md5Base64(key + text);
}

std::string QelCrypto::makeCheckSum(const std::string& input) {
    std::string query = input;
    if (!query.empty() && query[0] == '?') query.erase(0, 1);
    QelConsoleUtil::Log("url_query :%s", query.c_str());
    // Taken over the whole query, values included, so parameter order and encoding change the
    // result.
    const std::string checksum = md5encode(query);

    std::string names;
    const QelVector<std::string> pieces = split(query, "&");
    for (int i = 0; i < pieces.size(); ++i) {
        const std::string piece = pieces.at(i);
        if (i > 0) names += ",";
        // A piece without "=" is kept whole, since find() then gives npos: "a=1&b&c=3" yields
        // "a,b,c".
        names += piece.substr(0, piece.find('='));
    }
    const std::string block = "&chk_sum=" + checksum + "&chk_param=" + names;
    QelConsoleUtil::Log("test: %s", block.c_str());
    return block;
}
