/*
 * Builds the Basic authorization line from the saved id and password. headers() wraps
 * authorizationHeader(), which encodes through base64(); an empty string between them means no
 * account.
 */
#include "net/HttpCredential.h"

#include "Tools/SaveData.h"

std::string HttpCredential::base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts stop bytes above 127 from sign-extending over their neighbours. "Man" gives
        // 19, 22, 5, 46, hence "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes remain: "M" gives "TQ==" and "Ma" gives "TWE=".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string HttpCredential::authorizationHeader() {
    const std::string id = SaveData::loadString("user_master_id");
    if (id.empty()) return std::string();
    return "Authorization: Basic " + base64(id + ":" + SaveData::loadString("password"));
}

std::vector<std::string> HttpCredential::headers() {
    std::string header = authorizationHeader();
    // An empty list, not an empty line, so callers never send a blank header.
    if (header.empty()) return {};
    return {header};
}
