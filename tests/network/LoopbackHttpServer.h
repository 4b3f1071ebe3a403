// A tiny HTTP/1.1 server on 127.0.0.1 for the HTTP client tests. Each connection
// serves one request: the handler decides the reply, or to stall (hold the connection
// open without answering) or to reset it (RST instead of a reply).
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {

// Runs an io_context on one background thread that accepts connections, reads one request from
// each, records it and then lets the handler choose the outcome. Because the handler runs on that
// thread, a slow one holds up the other connections too. The constructor queues the first accept
// before starting the thread, since run() returns at once when it has no work. The destructor
// stops the context and joins the thread before the members go away.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::string body;
        std::map<std::string, std::string> headers;  // names in lower case
    };
    enum class Action { Reply, Stall, Reset };
    struct Reply {
        int status = 200;
        std::string body;
        Action action = Action::Reply;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackHttpServer(Handler handler)
        : handler_(std::move(handler)), acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        accept();
        thread_ = std::thread([this] { ioc_.run(); });
    }
    ~LoopbackHttpServer() {
        ioc_.stop();
        thread_.join();
    }

    unsigned short port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Returns a copy taken under the lock, so a test can walk it while the server thread goes on
    // adding requests.
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    using tcp = boost::asio::ip::tcp;
    struct Session {
        explicit Session(tcp::socket s) : socket(std::move(s)) {}
        tcp::socket socket;
        boost::beast::flat_buffer buffer;
        boost::beast::http::request<boost::beast::http::string_body> request;
        boost::beast::http::response<boost::beast::http::string_body> response;
    };

    void accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
            if (ec) return;
            serve(std::make_shared<Session>(std::move(socket)));
            accept();
        });
    }

    void serve(std::shared_ptr<Session> s) {
        namespace http = boost::beast::http;
        // The lambda holds s because the read works on the session's own socket, buffer and
        // request, which must live until it completes. A failed read drops the session and records
        // nothing.
        http::async_read(s->socket, s->buffer, s->request, [this, s](boost::system::error_code ec, size_t) {
            if (ec) return;
            Request r;
            r.method = std::string(s->request.method_string());
            r.target = std::string(s->request.target());
            r.body = s->request.body();
            for (const auto& field : s->request) {
                std::string name(field.name_string());
                for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // A repeated header keeps its last value, since each assignment overwrites the one
                // before.
                r.headers[name] = std::string(field.value());
            }
            {
                // The request is recorded before the handler runs, so stalled and reset requests
                // show up in requests() too. The lock ends here, which lets a handler call
                // requests() without a deadlock.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(r);
            }
            Reply reply = handler_(r);
            if (reply.action == Action::Stall) {
                stalled_.push_back(s);  // held open until the server stops
                return;
            }
            if (reply.action == Action::Reset) {
                boost::system::error_code ignored;
                // Linger with a zero time-out makes close() send an RST instead of the usual FIN.
                s->socket.set_option(boost::asio::socket_base::linger(true, 0), ignored);
                s->socket.close(ignored);
                return;
            }
            s->response.result(static_cast<unsigned>(reply.status));
            s->response.version(11);
            s->response.set(http::field::content_type, "application/octet-stream");
            s->response.body() = reply.body;
            s->response.keep_alive(false);
            // Derives Content-Length from the body, so it must come after the body is set.
            s->response.prepare_payload();
            http::async_write(s->socket, s->response, [s](boost::system::error_code, size_t) {
                boost::system::error_code ignored;
                s->socket.shutdown(tcp::socket::shutdown_send, ignored);
            });
        });
    }

    Handler handler_;
    boost::asio::io_context ioc_;
    tcp::acceptor acceptor_;
    // Port 0 in the constructor lets the system pick a free port, read back here. The initialiser
    // needs acceptor_ already bound, so this member must stay declared after it.
    unsigned short port_ = acceptor_.local_endpoint().port();
    std::vector<std::shared_ptr<Session>> stalled_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace qmtest
