/*
 * Runs HTTP transfers on a worker thread so that the caller of start() does not wait for the
 * network. start() queues a copy of the job under the mutex and wakes the worker; run() takes the
 * queue, gives each job its own easy handle, drives them together and passes each outcome to the
 * job's sink. Only the queue and the stop flag are shared under the lock, while the table of
 * running transfers belongs to the worker alone. Shutdown must set the flag, wake and join the
 * worker, and only then free the multi handle.
 */
#include "network/CurlHttpBackend.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "base/Log.h"

namespace vantor {

namespace {

std::once_flag g_curlInit;

// One running transfer on the worker.
struct Running {
    HttpTransfer transfer;
    HttpReplySink sink;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<char> body;
    // libcurl writes its detailed error text here, so the buffer must live as long as the easy
    // handle. An empty first character means no detail was given.
    char error[CURL_ERROR_SIZE] = {0};

    // The easy handle goes first because libcurl keeps a pointer to the header list without
    // copying it. A handle added to the multi handle must be removed from it before this runs.
    ~Running() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Called once per chunk, so the body is appended to. Returning any count other than the bytes
// received would make libcurl abort the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* running = static_cast<Running*>(user);
    running->body.insert(running->body.end(), data, data + size * count);
    return size * count;
}

bool hasHeader(const std::vector<std::string>& headers, const std::string& name) {
    return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
        // The colon must follow the name directly: with "Content-Type", a line starting
        // "Content-Type-X:" has '-' at index 12 and does not match. The size check keeps that
        // index in range.
        if (line.size() < name.size() + 1 || line[name.size()] != ':') return false;
        // Header names ignore case, so "content-type: text/plain" counts. The casts matter because
        // tolower() is undefined for negative char values.
        for (size_t i = 0; i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    });
}

// Sets up the easy handle of one transfer. Returns false when libcurl refuses it.
bool prepare(Running& r) {
    r.easy = curl_easy_init();
    if (!r.easy) return false;
    const HttpTransfer& t = r.transfer;
    CURL* e = r.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &writeBody);
    // libcurl keeps this raw address, so a Running must not move once prepared; run() holds it
    // through a unique_ptr for that reason.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
    // Negative values become 0, which libcurl reads as its default connect limit here and as no
    // limit for CURLOPT_TIMEOUT. The latter covers the whole transfer, connecting included.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(0, t.timeouts.connectSeconds)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, t.timeouts.readSeconds)));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");

    std::vector<std::string> lines = t.headers;
    if (t.method == HttpRequest::Type::POST) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise
        // libcurl would measure the body as a C string and stop at a zero byte.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.body.empty() ? "" : t.body.data());
        if (!hasHeader(lines, "Content-Type")) lines.push_back("Content-Type: application/x-www-form-urlencoded");
        // No "Expect: 100-continue" round trip for larger bodies.
        if (!hasHeader(lines, "Expect")) lines.push_back("Expect:");
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& line : lines) {
        // On failure the append returns null and leaves the old list intact, so r.headers is
        // replaced only after the check and the destructor can still free it.
        curl_slist* next = curl_slist_append(r.headers, line.c_str());
        if (!next) return false;
        r.headers = next;
    }
    if (r.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headers);
    return true;
}

} // namespace

CurlHttpBackend::CurlHttpBackend() {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Started last, because run() reads multi_ as soon as it begins.
    worker_ = std::thread([this] { run(); });
}

CurlHttpBackend::~CurlHttpBackend() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Ends a poll in progress, so the join below does not wait out its time limit.
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void CurlHttpBackend::start(const HttpTransfer& transfer, HttpRequest*, const HttpReplySink& sink) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(Job{transfer, sink});
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlHttpBackend::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, std::unique_ptr<Running>> running;

    for (;;) {
        std::deque<Job> jobs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            // Swapping empties the queue in one short step, so start() is not held up while
            // handles are prepared.
            jobs.swap(incoming_);
        }
        for (auto& job : jobs) {
            auto r = std::make_unique<Running>();
            r->transfer = std::move(job.transfer);
            r->sink = std::move(job.sink);
            if (!prepare(*r) || curl_multi_add_handle(multi, r->easy) != CURLM_OK) {
                HttpResult result;
                result.error = "could not start the request";
                r->sink.deliver(r->transfer.id, std::move(result));
                continue;
            }
            // The key is read before the call because the order in which arguments are evaluated
            // is not fixed, and r may already be moved from.
            CURL* key = r->easy;
            running.emplace(key, std::move(r));
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);

        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The handle and result code are copied now, since the message is no longer valid
            // after curl_multi_remove_handle().
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            auto it = running.find(easy);
            if (it == running.end()) continue;
            Running& r = *it->second;
            HttpResult result;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            result.status = status;
            // Completed means the exchange finished, whatever the status: a 404 gets here with its
            // body. The status stays 0 when no response arrived.
            if (code == CURLE_OK) {
                result.completed = true;
                result.body = std::move(r.body);
            } else {
                result.error = r.error[0] ? std::string(r.error) : std::string(curl_easy_strerror(code));
            }
            // Detach, deliver, erase, in that order: erasing destroys the Running that r refers to
            // and cleans up its easy handle.
            curl_multi_remove_handle(multi, easy);
            r.sink.deliver(r.transfer.id, std::move(result));
            running.erase(it);
        }

        // Sleeps until there is socket activity, a wake-up or one second has passed. A wake-up
        // sent just before this call still ends it at once, so a new job is not left waiting.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    for (auto& entry : running) curl_multi_remove_handle(multi, entry.first);
    running.clear();
}

} // namespace vantor
