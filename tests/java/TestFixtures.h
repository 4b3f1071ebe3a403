// Small fixtures that the stand-in tests make themselves: a zip archive, a PNG picture,
// and a loopback HTTP server that records what it is sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qmtest {

/// Writes a zip archive of stored (uncompressed) entries; a name ending in "/" is a folder.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);
/// The same, followed by one deflated entry of zerosSize zero bytes, which takes about
/// zerosSize / 160 bytes in the archive; without declareSize its headers give size 0.
void writeZipWithZeros(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                       const std::string& zerosName, uint32_t zerosSize, bool declareSize = true);

/// A PNG picture of width x height (RGBA).
std::string makePng(int width, int height);
/// Width and height from a PNG's header; {0, 0} when data is no PNG.
std::pair<int, int> pngSize(const std::string& data);

/// One request the server received.
struct HttpRequest {
    std::string requestLine;  // "POST /path?query HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// The value of a header, matched without regard to case; "" when missing.
    std::string header(const std::string& name) const;
};

/// The one part of a multipart/form-data body: its part headers and its data.
struct MultipartPart {
    std::string headers;
    std::string data;
};
/// Splits a multipart body by the boundary of its Content-Type; false when it is malformed.
bool parseMultipart(const HttpRequest& request, std::vector<MultipartPart>& parts);

/// An HTTP/1.1 server on 127.0.0.1 and a free port. Answers every request with the set
/// status and body, then closes the connection. Stops with the object, or after its
/// time limit, whichever is first.
class LoopbackHttpServer {
public:
    /// The body of the 200 answer to a request, or nullopt to close the connection without
    /// an answer (a reply lost on the way).
    using Answer = std::function<std::optional<std::string>(const HttpRequest&)>;

    LoopbackHttpServer(int status, std::string replyBody);
    explicit LoopbackHttpServer(Answer answer);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    /// "http://127.0.0.1:<port>/" + path.
    std::string url(const std::string& path) const;
    std::vector<HttpRequest> requests() const;

private:
    void serve();
    void handle(int client);

    int status_;
    std::string reply_;
    Answer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    std::thread thread_;
};

} // namespace qmtest
