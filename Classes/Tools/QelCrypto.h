// Digest helpers: SHA-1 in hexadecimal, MD5 in Base64 with the checksum key in front,
// and the checksum block of a URL query.
//
// The checksum key is a setting (AppSettings::getChecksumKey), shared by the sender and
// whoever checks the checksum. With no key set there is no checksum to give: md5encode
// gives "" and the block carries an empty "chk_sum". The debug lines written on the way
// go through QelConsoleUtil, so a "password" field of a logged query shows asterisks.
#pragma once

#include <string>

class QelCrypto {
public:
    /// SHA-1 of the text's bytes up to the first zero byte, 40 lower-case hex digits.
    static std::string sha1(const std::string& text);
    /// Base64 of MD5(checksum key + text); "" when no key is set.
    static std::string md5encode(const std::string& text);
    /// "&chk_sum=" + md5encode(query) + "&chk_param=" + the query's parameter names
    /// joined by ","; a leading "?" of the query is dropped first.
    static std::string makeCheckSum(const std::string& query);
    /// Base64 of MD5(key + text).
    static std::string makeCheckSum(const std::string& text, const std::string& key);
    /// Two lower-case hex digits per byte, high half first.
    static std::string bin2hex(const unsigned char* bytes, int length);
};
