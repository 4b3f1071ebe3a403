/*
 * Builds test inputs in memory and plays the server side of an HTTP exchange. The zip writers
 * first turn their input into RawEntry values with checksum and sizes settled, then one routine
 * lays out local headers, central directory and end record in a single string and writes it to
 * disk. The server accepts on its own thread, takes one connection at a time, records the complete
 * request under a mutex and only then replies. A recorded multipart request can be split into
 * parts, using the same header lookup that the server needs for Content-Length.
 */
#include "TestFixtures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace qmtest {
namespace {

// Bitwise CRC-32 in the reflected form that zip headers carry. The subtraction 0u - (crc & 1u)
// gives an all-ones mask when the low bit is set and zero otherwise, so the polynomial is applied
// without a branch. The loop variable has to be unsigned char: a negative char would be
// sign-extended and disturb the upper 24 bits.
uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the low 16 bits, low byte first, as zip fields require; higher bits are dropped
// silently. 0x0314 becomes the bytes 14 03.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" mark at the start of a
// local header.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

namespace {

// One entry as the archive holds it: its body either stored or deflated.
struct RawEntry {
    std::string name;
    std::string body;
    uint16_t method = 0;  // 0 stored, 8 deflated
    // Goes into the headers as it stands and is not checked against the body, so an entry can
    // declare a size that differs from what it inflates to.
    uint32_t size = 0;    // uncompressed
    uint32_t crc = 0;
};

// A deflate stream (one block, fixed codes) of size zero bytes: a literal 0, then copies of
// 258 bytes from one byte back, then literals for the rest. About 13 bits per 258 bytes.
std::string deflatedZeros(uint32_t size) {
    // For 600 zeros this writes one literal, two copies (516 bytes) and 83 literals. For size 0
    // the block holds only its 3 header bits and the 7-bit end code, which pad to two bytes.
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    // Bits gather in a byte from the bottom up, and the byte is flushed when the eighth arrives.
    // The state lives in the enclosing function, so successive calls join without gaps.
    auto put = [&](uint32_t value, int n) {  // least significant bit first
        for (int i = 0; i < n; ++i) {
            bits |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out += static_cast<char>(bits);
                bits = 0;
                count = 0;
            }
        }
    };
    auto code = [&](uint32_t value, int n) {  // Huffman codes go most significant bit first
        for (int i = n - 1; i >= 0; --i) put((value >> i) & 1u, 1);
    };
    put(1, 1);  // last block
    put(1, 2);  // fixed codes
    uint32_t left = size;
    if (left > 0) {
        // A copy needs an earlier byte to point back to, so the first zero has to be a literal.
        code(0x30, 8);  // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    for (; left > 0; --left) code(0x30, 8);
    code(0, 7);  // end of block
    // The last byte is usually only part full; its unused upper bits stay zero.
    if (count > 0) out += static_cast<char>(bits);
    return out;
}

// Gives what crc32 would return for a string of that many zeros, without building the string. A
// zero data byte leaves the register unchanged in the XOR, so the table index is just the low byte
// of crc.
uint32_t crc32OfZeros(uint32_t size) {
    uint32_t table[256];
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        table[n] = c;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < size; ++i) crc = table[crc & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void writeRawZip(const std::string& path, const std::vector<RawEntry>& entries) {
    std::string out, central;
    for (const RawEntry& entry : entries) {
        const std::string& name = entry.name;
        // Taken before the local header is appended, because the central directory must point at
        // that header's first byte.
        uint32_t offset = static_cast<uint32_t>(out.size());
        // The local and the central header share this run of fields in the same order, so one
        // lambda writes both and they cannot disagree. The compressed size comes from the body as
        // held, the uncompressed size from the entry.
        auto common = [&](std::string& s) {
            put16(s, 20);                      // version needed
            put16(s, 0x0800);                  // flags: UTF-8 names
            put16(s, entry.method);
            put16(s, 0);                       // time
            put16(s, 0x21);                    // date 1980-01-01
            put32(s, entry.crc);
            put32(s, static_cast<uint32_t>(entry.body.size()));
            put32(s, entry.size);
            put16(s, static_cast<uint32_t>(name.size()));
            put16(s, 0);                       // extra length
        };
        put32(out, 0x04034b50);
        common(out);
        out += name;
        out += entry.body;

        put32(central, 0x02014b50);
        put16(central, 0x0314);                // made by: Unix, 2.0
        common(central);
        put16(central, 0);                     // comment length
        put16(central, 0);                     // disk
        put16(central, 0);                     // internal attributes
        bool folder = !name.empty() && name.back() == '/';
        // The upper 16 bits hold the Unix mode, a directory with 0755 or a regular file with 0644.
        // The 0x10 is the DOS directory attribute for readers that ignore the mode.
        put32(central, folder ? (040755u << 16) | 0x10 : (0100644u << 16));
        put32(central, offset);
        central += name;
    }
    uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    // End record: two disk numbers, the entry count for this disk and in total, the directory's
    // size and offset, and an empty comment. The counts are 16-bit fields, so at most 65535
    // entries can be expressed.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    std::ofstream f(path, std::ios::binary);
    f << out;
    EXPECT_TRUE(f.good()) << path;
}

std::vector<RawEntry> storedEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<RawEntry> raw;
    for (const auto& [name, data] : entries) {
        RawEntry entry;
        entry.name = name;
        // A stored body is the data itself, so both sizes are equal and method keeps its default
        // of 0.
        entry.body = data;
        entry.size = static_cast<uint32_t>(data.size());
        entry.crc = crc32(data);
        raw.push_back(entry);
    }
    return raw;
}

} // namespace

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    writeRawZip(path, storedEntries(entries));
}

void writeZipWithZeros(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                       const std::string& zerosName, uint32_t zerosSize, bool declareSize) {
    std::vector<RawEntry> raw = storedEntries(entries);
    RawEntry zeros;
    zeros.name = zerosName;
    zeros.body = deflatedZeros(zerosSize);
    zeros.method = 8;
    // With declareSize off, both headers claim 0 bytes while the body still inflates to zerosSize
    // and the checksum still covers all of it. A reader therefore learns the real size only by
    // inflating.
    zeros.size = declareSize ? zerosSize : 0;
    zeros.crc = crc32OfZeros(zerosSize);
    raw.push_back(zeros);
    writeRawZip(path, raw);
}

std::string makePng(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    // The product wraps at 256, so neighbouring bytes differ and alpha varies too: the first pixel
    // is 0, 37, 74, 111 and the second 148, 185, 222, 3.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 37);
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, width, height, 4, pixels.data(), width * 4);
    return out;
}

std::pair<int, int> pngSize(const std::string& data) {
    // 24 bytes cover the signature (8), the chunk length (4), the chunk type (4), and width and
    // height (4 each), so the reads at 16 and 20 stay inside the data.
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || data.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // Without the unsigned cast a byte of 0x80 or more would be sign-extended and overwrite
        // the higher bytes already gathered.
        for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(data[at + k]);
        return static_cast<int>(v);
    };
    return {be32(16), be32(20)};
}

std::string HttpRequest::header(const std::string& name) const {
    // With repeated headers the first one received wins.
    for (const auto& [k, v] : headers)
        if (lower(k) == lower(name)) return v;
    return std::string();
}

// Clears parts first, then walks from delimiter to delimiter. When it returns false midway, parts
// still holds those split before the fault, so callers must look at the result first.
bool parseMultipart(const HttpRequest& request, std::vector<MultipartPart>& parts) {
    parts.clear();
    std::string type = request.header("Content-Type");
    const std::string key = "boundary=";
    size_t at = type.find(key);
    if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return false;
    // Everything after "boundary=" is taken as the boundary, so it has to be the last parameter
    // and unquoted.
    std::string delimiter = "--" + type.substr(at + key.size());
    const std::string& body = request.body;
    if (body.compare(0, delimiter.size() + 2, delimiter + "\r\n") != 0) return false;
    size_t pos = delimiter.size() + 2;
    while (true) {
        size_t headEnd = body.find("\r\n\r\n", pos);
        if (headEnd == std::string::npos) return false;
        // The line break before a delimiter belongs to the delimiter and not to the data.
        // Searching from headEnd + 4 also finds it at once when the part's data is empty.
        size_t next = body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string::npos) return false;
        parts.push_back({body.substr(pos, headEnd - pos), body.substr(headEnd + 4, next - headEnd - 4)});
        pos = next + 2 + delimiter.size();
        // "--" after a delimiter closes the body, and nothing may follow its line break. A plain
        // line break instead means that another part begins.
        if (body.compare(pos, 4, "--\r\n") == 0) return pos + 4 == body.size();
        if (body.compare(pos, 2, "\r\n") != 0) return false;
        pos += 2;
    }
}

LoopbackHttpServer::LoopbackHttpServer(Answer answer) : LoopbackHttpServer(200, std::string()) {
    answer_ = std::move(answer);
}

LoopbackHttpServer::LoopbackHttpServer(int status, std::string replyBody)
    : status_(status), reply_(std::move(replyBody)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reports, so test runs side
    // by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "loopback server: cannot listen";
        return;
    }
    port_ = ntohs(addr.sin_port);
    // The socket already listens here, so a client that connects right after construction waits in
    // the backlog and is not refused. After a setup failure no thread is started and port_ stays
    // 0.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop_ = true;
    // The thread is joined before the listener is closed, so serve never polls a closed
    // descriptor. The wait is normally at most one 50 ms poll, but a request in progress is
    // finished first.
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so the caller can go through it while the server thread
    // records more.
    return requests_;
}

void LoopbackHttpServer::serve() {
    // Serves until the case stops it, however long a loaded machine makes the case run.
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The short timeout is what lets the loop notice stop_ when no client connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        handle(client);
        ::close(client);
    }
}

void LoopbackHttpServer::handle(int client) {
    // Reads the head, then Content-Length bytes of body; gives up after 10 s of silence.
    std::string data;
    HttpRequest req;
    size_t headEnd = std::string::npos, need = 0;
    char buf[16384];
    // The first test also guards the sum: while headEnd is npos, adding 4 to it would wrap round.
    // need is known only after the head has been parsed.
    while (headEnd == std::string::npos || data.size() < headEnd + 4 + need) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return;
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t lineEnd = data.find("\r\n");
            req.requestLine = data.substr(0, lineEnd);
            for (size_t pos = lineEnd + 2; pos < headEnd;) {
                size_t end = data.find("\r\n", pos);
                std::string line = data.substr(pos, end - pos);
                size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    size_t v = line.find_first_not_of(' ', colon + 1);
                    req.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
                }
                pos = end + 2;
            }
            std::string length = req.header("Content-Length");
            need = length.empty() ? 0 : std::stoul(length);
        }
    }
    // Cut to the declared length, so bytes received beyond it are left out.
    req.body = data.substr(headEnd + 4, need);
    {
        // Recorded before any answer goes out, so a client that has its reply can count on finding
        // the request in requests(), and a request closed without an answer is recorded too. The
        // lock ends before answer_ runs, which lets the callback call requests() without a
        // deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(req);
    }
    std::string body = reply_;
    if (answer_) {
        std::optional<std::string> answered = answer_(req);
        if (!answered) return;  // closed without an answer
        body = *answered;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(status_) + (status_ == 200 ? " OK" : " Error") +
                        "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
}

} // namespace qmtest
