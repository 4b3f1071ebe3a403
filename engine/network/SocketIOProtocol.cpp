/*
 * Translates between wire text and the structs of the protocol header, without keeping state
 * between calls. The parsers and decoders fill a local object and assign it to the out parameter
 * at the end, so a caller's struct is untouched when they return false. An inbound message goes
 * through decodePacket, whose data text then goes to decodeEvent or connectErrorText. JSON is
 * parsed in the library's non-throwing mode to check it, while an event's argument is cut out of
 * the original text by the skip helpers.
 */
#include "network/SocketIOProtocol.h"

#include <nlohmann/json.hpp>

#include <cctype>

namespace vantor {
namespace sio {

namespace {

bool isWs(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

size_t skipWs(const std::string& s, size_t i) {
    while (i < s.size() && isWs(s[i])) ++i;
    return i;
}

// The end of the JSON value starting at i. The text has been checked to be valid JSON.
size_t skipValue(const std::string& s, size_t i) {
    if (i >= s.size()) return i;
    // A backslash skips the character after it, so an escaped quote does not end the string.
    if (s[i] == '"') {
        for (++i; i < s.size(); ++i) {
            if (s[i] == '\\') ++i;
            else if (s[i] == '"') return i + 1;
        }
        return i;
    }
    // One depth counter serves both bracket kinds because valid JSON nests them properly. Strings
    // are skipped whole, so a bracket inside one is not counted; the minus one there makes up for
    // the loop's own increment. For {"a":[1]} the depth runs 1, 2, 1, 0 and the result is 9, one
    // past the closing brace.
    if (s[i] == '{' || s[i] == '[') {
        int depth = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (c == '"') {
                i = skipValue(s, i) - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return i;
    }
    while (i < s.size() && s[i] != ',' && s[i] != ']' && s[i] != '}' && !isWs(s[i])) ++i;
    return i;
}

// The leading "4" wraps the packet as an Engine.IO message. Type '2' with "/chat" gives
// "42/chat,", and with "/" just "42".
std::string withNamespace(char type, const std::string& nsp) {
    std::string frame = "4";
    frame += type;
    if (!nsp.empty() && nsp != "/") frame += nsp + ",";
    return frame;
}

} // namespace

// A colon in the host can only mean an IPv6 literal, which needs its brackets back: "::1" with
// port 8080 gives "[::1]:8080".
std::string SocketUrl::hostHeader() const {
    std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    bool defaultPort = (secure && port == "443") || (!secure && port == "80");
    return defaultPort ? h : h + ":" + port;
}

std::string SocketUrl::target() const {
    std::string t = "/socket.io/?EIO=4&transport=websocket";
    if (!query.empty()) t += "&" + query;
    return t;
}

bool parseUrl(const std::string& url, SocketUrl& out) {
    SocketUrl u;
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string s = url.substr(0, scheme);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "ws" || s == "http") u.secure = false;
    else if (s == "wss" || s == "https") u.secure = true;
    else return false;

    std::string rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find('#'));
    size_t pathStart = rest.find_first_of("/?");
    std::string authority = rest.substr(0, pathStart);
    std::string pathAndQuery = pathStart == std::string::npos ? "" : rest.substr(pathStart);
    if (authority.find('@') != std::string::npos) return false;  // no credentials in socket URLs

    // The colons inside the brackets belong to the address, so a port is looked for after the
    // closing bracket.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        u.host = authority.substr(1, close - 1);
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            u.port = after.substr(1);
        }
    } else {
        size_t colon = authority.rfind(':');
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) u.port = authority.substr(colon + 1);
    }
    if (u.host.empty()) return false;
    if (u.port.empty()) u.port = u.secure ? "443" : "80";
    for (char c : u.port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // The length test comes first and keeps std::stol within range; at most 99999 reaches the
    // range check.
    if (u.port.size() > 5 || std::stol(u.port) < 1 || std::stol(u.port) > 65535) return false;

    size_t q = pathAndQuery.find('?');
    std::string path = pathAndQuery.substr(0, q);
    if (q != std::string::npos) u.query = pathAndQuery.substr(q + 1);
    u.nsp = path.empty() ? "/" : path;
    out = u;
    return true;
}

bool parseOpen(const std::string& data, OpenInfo& out) {
    auto j = nlohmann::json::parse(data, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto sid = j.find("sid");
    if (sid == j.end() || !sid->is_string()) return false;
    OpenInfo info;
    info.sid = sid->get<std::string>();
    // A key that is missing, not a number, or not above zero leaves the default from OpenInfo in
    // place.
    auto number = [&](const char* key, long& into) {
        auto it = j.find(key);
        if (it != j.end() && it->is_number() && it->get<double>() > 0) into = it->get<long>();
    };
    number("pingInterval", info.pingInterval);
    number("pingTimeout", info.pingTimeout);
    number("maxPayload", info.maxPayload);
    out = info;
    return true;
}

bool decodePacket(const std::string& text, Packet& out) {
    if (text.empty() || text[0] < '0' || text[0] > '6') return false;
    Packet p;
    p.type = static_cast<PacketType>(text[0] - '0');
    size_t i = 1;
    if (p.type == PacketType::BinaryEvent || p.type == PacketType::BinaryAck) {
        size_t dash = text.find('-', i);
        // One to six digits are required, so std::stoi below can neither fail nor overflow.
        if (dash == std::string::npos || dash == i || dash - i > 6) return false;
        for (size_t k = i; k < dash; ++k)
            if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
        p.attachments = std::stoi(text.substr(i, dash - i));
        i = dash + 1;
    }
    // Without a comma the namespace runs to the end of the text and no data follows: "1/chat" is a
    // disconnect from "/chat".
    if (i < text.size() && text[i] == '/') {
        size_t comma = text.find(',', i);
        p.nsp = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        i = comma == std::string::npos ? text.size() : comma + 1;
    }
    size_t digits = i;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits > i) {
        if (digits - i > 15) return false;
        p.hasId = true;
        p.id = std::stoul(text.substr(i, digits - i));
        i = digits;
    }
    p.data = text.substr(i);
    if (!p.data.empty() && !nlohmann::json::accept(p.data)) return false;
    out = std::move(p);
    return true;
}

bool decodeEvent(const std::string& data, Event& out) {
    auto j = nlohmann::json::parse(data, nullptr, false);
    if (j.is_discarded() || !j.is_array() || j.empty() || !j[0].is_string()) return false;
    Event e;
    e.name = j[0].get<std::string>();
    // The first argument is handed on as the very text that came in: no re-encoding,
    // so key order, number spelling and escapes stay as the server wrote them.
    size_t i = skipWs(data, 0) + 1;  // past '['
    // Steps over the event name to either a comma or the closing bracket. The parse above has
    // proved the text valid, which skipValue depends on. For ["move", {"b":1}, 3] the first
    // argument becomes {"b":1} and the 3 is ignored.
    i = skipValue(data, skipWs(data, i));
    i = skipWs(data, i);
    if (i < data.size() && data[i] == ',') {
        size_t start = skipWs(data, i + 1);
        e.firstArgument = data.substr(start, skipValue(data, start) - start);
    }
    out = std::move(e);
    return true;
}

std::string connectErrorText(const std::string& data) {
    auto j = nlohmann::json::parse(data, nullptr, false);
    if (!j.is_discarded() && j.is_object()) {
        auto it = j.find("message");
        if (it != j.end() && it->is_string()) return it->get<std::string>();
    }
    return data;
}

std::string encodeConnect(const std::string& nsp, const std::string& auth) { return withNamespace('0', nsp) + auth; }

std::string encodeEvent(const std::string& nsp, const std::string& event, const std::string& payload) {
    std::string frame = withNamespace('2', nsp);
    // Dumping the name as JSON escapes quotes and control characters, and the replace handler
    // substitutes invalid UTF-8 where the default would throw. The payload goes in verbatim:
    // "/chat", "move" and "[1,2]" give 42/chat,["move",[1,2]].
    frame += "[" + nlohmann::json(event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!payload.empty()) frame += "," + payload;
    frame += "]";
    return frame;
}

std::string encodeDisconnect(const std::string& nsp) { return withNamespace('1', nsp); }

// "2probe" is answered with "3probe". The test for an empty frame keeps substr from throwing.
std::string encodePong(const std::string& pingFrame) { return "3" + pingFrame.substr(pingFrame.empty() ? 0 : 1); }

} // namespace sio
} // namespace vantor
