/*
 * Records requests in a list instead of sending them and lets a test answer them by index. start()
 * appends an entry with the request's data, id and sink; respond() and fail() each build a result
 * and hand it to answer(), the one place that delivers.
 */
#include "network/FakeHttpBackend.h"

#include "network/HttpClient.h"

namespace vantor {

FakeHttpBackend* FakeHttpBackend::install() {
    // The cast relies on setBackend() returning the backend just passed in.
    return static_cast<FakeHttpBackend*>(HttpClient::getInstance()->setBackend(std::make_unique<FakeHttpBackend>()));
}

void FakeHttpBackend::start(const HttpTransfer& transfer, HttpRequest*, const HttpReplySink& sink) {
    Entry entry;
    entry.call.url = transfer.url;
    entry.call.method = transfer.method;
    entry.call.body.assign(transfer.body.begin(), transfer.body.end());
    entry.call.headers = transfer.headers;
    entry.call.tag = transfer.tag;
    entry.call.connectTimeout = transfer.timeouts.connectSeconds;
    entry.call.readTimeout = transfer.timeouts.readSeconds;
    entry.id = transfer.id;
    entry.sink = sink;
    calls_.push_back(std::move(entry));
}

std::vector<size_t> FakeHttpBackend::unanswered() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < calls_.size(); ++i)
        if (!calls_[i].call.answered) out.push_back(i);
    return out;
}

bool FakeHttpBackend::respond(size_t index, long status, const std::string& body) {
    HttpResult result;
    // Completed is set for any status, so a 500 given here is a finished exchange and not a
    // transport failure.
    result.completed = true;
    result.status = status;
    result.body.assign(body.begin(), body.end());
    return answer(index, std::move(result));
}

bool FakeHttpBackend::fail(size_t index, const std::string& error, long status) {
    HttpResult result;
    result.status = status;
    result.error = error;
    return answer(index, std::move(result));
}

bool FakeHttpBackend::answer(size_t index, HttpResult result) {
    // An unknown index and a repeated answer are both refused before the sink is touched.
    if (index >= calls_.size() || calls_[index].call.answered) return false;
    calls_[index].call.answered = true;
    calls_[index].sink.deliver(calls_[index].id, std::move(result));
    return true;
}

} // namespace vantor
