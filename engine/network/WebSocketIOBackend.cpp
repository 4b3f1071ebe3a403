/*
 * Carries socket.io connections over Boost.Beast WebSockets, plain or TLS, on one I/O thread. The
 * backend's open, emit and close post work to that thread, where a Connection keeps all its state,
 * so the state needs no lock; results go back through the SocketIOReporter. A Connection resolves,
 * connects and shakes hands, then loops in readNext, which passes frames to onFrame and Socket.IO
 * packets on to onPacket. It becomes Connected after the server's open packet and the namespace's
 * connect packet. Handlers hold a shared pointer to their Connection, which keeps it and its
 * transport alive while an operation is pending.
 */
#include "network/WebSocketIOBackend.h"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <thread>

#include "network/SocketIOClient.h"
#include "network/SocketIOProtocol.h"

namespace vantor {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// The byte stream under the WebSocket: plain TCP or TLS over TCP.
class Transport {
public:
    using Done = std::function<void(error_code)>;
    virtual ~Transport() = default;
    /// TCP connect (and the TLS handshake).
    virtual void connect(const tcp::resolver::results_type& endpoints, Done done) = 0;
    virtual void handshake(const std::string& host, const std::string& target, Done done) = 0;
    // The buffer must stay alive until done runs.
    virtual void read(beast::flat_buffer& buffer, std::function<void(error_code, bool text)> done) = 0;
    // The frame is not copied, so the caller must keep the string in place and unchanged until
    // done runs.
    virtual void write(const std::string& frame, Done done) = 0;
    virtual void close(websocket::close_code code, Done done) = 0;
    /// Drops the TCP connection at once; pending operations end with an error.
    virtual void abort() = 0;
};

// The handlers capture a raw this or nothing at all. It is the done callback that has to keep the
// owner of the transport alive until the operation completes.
template <bool Tls>
class WsTransport : public Transport {
    using Next = std::conditional_t<Tls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

public:
    WsTransport(asio::io_context& ioc, const std::string& host) : ssl_(asio::ssl::context::tls_client), ws_(make(ioc)) {
        host_ = host;
        // The opening handshake runs under the connection's open time-out alone, so that
        // it may take the whole of it; the stream's own limit comes in for the closing one.
        ws_.set_option(timeouts(websocket::stream_base::none()));
        // A message above 16 MiB (16,777,216 bytes) makes the read fail, which ends the
        // connection.
        ws_.read_message_max(16 * 1024 * 1024);
    }

    void connect(const tcp::resolver::results_type& endpoints, Done done) override {
        // Beast tries the resolved endpoints in turn until one accepts. A plain connection is
        // complete at that point, while TLS goes on to its own handshake before done is called.
        beast::get_lowest_layer(ws_).async_connect(endpoints, [this, done](error_code ec, const tcp::endpoint&) {
            if (ec || !Tls) return done(ec);
            tlsHandshake(std::move(done));
        });
    }

    void handshake(const std::string& host, const std::string& target, Done done) override {
        ws_.async_handshake(host, target, [this, done](error_code ec) {
            // From here on the limit bounds the closing handshake, so a peer that does not answer
            // the close frame cannot keep the Connection from reaching finish().
            if (!ec) ws_.set_option(timeouts(std::chrono::seconds(WebSocketIOBackend::kCloseTimeoutSeconds)));
            done(ec);
        });
    }

    void read(beast::flat_buffer& buffer, std::function<void(error_code, bool)> done) override {
        ws_.async_read(buffer, [this, done](error_code ec, size_t) { done(ec, ws_.got_text()); });
    }

    void write(const std::string& frame, Done done) override {
        ws_.text(true);
        ws_.async_write(asio::buffer(frame), [done](error_code ec, size_t) { done(ec); });
    }

    void close(websocket::close_code code, Done done) override {
        ws_.async_close(code, [done](error_code ec) { done(ec); });
    }

    // Can be called before a socket was opened, when resolving fails or times out, and again after
    // it was closed. The errors of both calls are therefore discarded.
    void abort() override {
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

private:
    static websocket::stream_base::timeout timeouts(websocket::stream_base::duration handshake) {
        websocket::stream_base::timeout t;
        t.handshake_timeout = handshake;
        t.idle_timeout = websocket::stream_base::none();  // Engine.IO pings watch the line
        t.keep_alive_pings = false;
        return t;
    }

    // Runs while ws_ is being initialised. For TLS the context is set up before the stream is
    // built on it, since the stream takes its verify settings from the context; a certificate that
    // does not chain to one of the system's default authorities then fails the handshake.
    websocket::stream<Next> make(asio::io_context& ioc) {
        if constexpr (Tls) {
            ssl_.set_default_verify_paths();
            ssl_.set_verify_mode(asio::ssl::verify_peer);
            return websocket::stream<Next>(ioc, ssl_);
        } else {
            return websocket::stream<Next>(ioc);
        }
    }

    void tlsHandshake(Done done) {
        if constexpr (Tls) {
            SSL* ssl = ws_.next_layer().native_handle();
            error_code ignored;
            bool isIp = !asio::ip::make_address(host_, ignored).is_unspecified() && !ignored;
            X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
            // A partial wildcard such as "f*.example.com" is not accepted in a certificate, while
            // "*.example.com" still is. The expected name or address must be set before the
            // handshake starts, because the certificate is checked against it during the
            // handshake.
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            if (isIp) {
                X509_VERIFY_PARAM_set1_ip_asc(param, host_.c_str());
            } else {
                // Server name indication carries DNS names and not address literals, so it is sent
                // in this branch alone. The length 0 below tells OpenSSL that the name is
                // null-terminated.
                SSL_set_tlsext_host_name(ssl, host_.c_str());
                X509_VERIFY_PARAM_set1_host(param, host_.c_str(), 0);
            }
            ws_.next_layer().async_handshake(asio::ssl::stream_base::client, [done](error_code ec) { done(ec); });
        } else {
            done({});
        }
    }

    // Must stay declared before ws_: make() uses this context during member initialisation, and
    // members are initialised in declaration order.
    asio::ssl::context ssl_;
    std::string host_;
    websocket::stream<Next> ws_;
};

// One socket.io connection, run entirely on the I/O thread.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::io_context& ioc, sio::SocketUrl url, std::string auth, SocketIOReporter reporter)
        : url_(std::move(url)), auth_(std::move(auth)), reporter_(std::move(reporter)), resolver_(ioc),
          openTimer_(ioc), pingTimer_(ioc) {
        // Reads the member url_ because the parameter has already been moved from.
        if (url_.secure) transport_ = std::make_unique<WsTransport<true>>(ioc, url_.host);
        else transport_ = std::make_unique<WsTransport<false>>(ioc, url_.host);
    }

    void start() {
        auto self = shared_from_this();
        openTimer_.expires_after(std::chrono::seconds(WebSocketIOBackend::kOpenTimeoutSeconds));
        // This timer covers everything from resolving to the namespace's connect packet, where
        // onPacket cancels it. A cancelled wait arrives with an error set and is ignored.
        openTimer_.async_wait([self](error_code ec) {
            if (!ec) self->fail("connect timed out", false);
        });
        resolver_.async_resolve(url_.host, url_.port, [self](error_code ec, tcp::resolver::results_type results) {
            // The connection may have been closed or timed out while a step was pending, so each
            // step of the chain tests ended() before it goes on.
            if (self->ended()) return;
            if (ec) return self->fail("cannot resolve " + self->url_.host + ": " + ec.message(), false);
            self->transport_->connect(results, [self](error_code ec) {
                if (self->ended()) return;
                if (ec) return self->fail("cannot connect: " + ec.message(), false);
                self->transport_->handshake(self->url_.hostHeader(), self->url_.target(), [self](error_code ec) {
                    if (self->ended()) return;
                    if (ec) return self->fail("WebSocket handshake failed: " + ec.message(), false);
                    self->state_ = State::AwaitingOpen;
                    // The server speaks first with its open packet, so reading starts before
                    // anything is sent.
                    self->readNext();
                });
            });
        });
    }

    // Takes a frame that is already encoded. Before acceptance it waits in held_, which onPacket
    // flushes in order.
    void emit(std::string frame) {
        if (ended()) return;
        if (state_ == State::Connected) send(std::move(frame));
        else held_.push_back(std::move(frame));
    }

    /// Ends the connection without reporting: a namespace disconnect, then the closing
    /// handshake; before the WebSocket is up, the TCP connection is just dropped.
    void close() {
        if (ended()) return;
        silent_ = true;
        bool wsUp = state_ != State::Connecting;
        stopTimers();
        if (!wsUp) return finish();
        // The disconnect packet must be queued before closeGracefully, which lets the outbox drain
        // ahead of the close frame. In AwaitingOpen no namespace has been asked for yet, so there
        // is none to leave.
        if (state_ == State::Connected || state_ == State::AwaitingConnect) send(sio::encodeDisconnect(url_.nsp));
        closeGracefully(websocket::close_code::normal);
    }

private:
    enum class State { Connecting, AwaitingOpen, AwaitingConnect, Connected, Closing, Done };

    bool ended() const { return state_ == State::Closing || state_ == State::Done; }

    void stopTimers() {
        openTimer_.cancel();
        pingTimer_.cancel();
        resolver_.cancel();
    }

    // A fault: report it (unless silenced) and drop or close the connection.
    void fail(const std::string& text, bool wsUp, websocket::close_code code = websocket::close_code::normal) {
        // The first ending wins. A later fault, such as the read error that abort() causes, finds
        // the state at Closing or Done and is not reported again.
        if (ended()) return;
        if (!silent_) reporter_.failed(text);
        silent_ = true;
        stopTimers();
        if (wsUp) closeGracefully(code);
        else finish();
    }

    // The peer ended the connection (or stopped answering): closed once connected,
    // failed before.
    void lost(const std::string& why, bool wsUp) {
        if (ended()) return;
        if (state_ == State::Connected) {
            if (!silent_) reporter_.closed();
            silent_ = true;
            stopTimers();
            if (wsUp) closeGracefully(websocket::close_code::normal);
            else finish();
        } else {
            fail("connection closed before it was accepted: " + why, wsUp);
        }
    }

    // May run more than once, for instance from a failing read and then from the close handler.
    // Done makes the handlers of the operations that abort() cuts short return without further
    // effect.
    void finish() {
        state_ = State::Done;
        stopTimers();
        transport_->abort();
    }

    void closeGracefully(websocket::close_code code) {
        state_ = State::Closing;
        closeCode_ = code;
        // While a write is in progress the close is left to writeNext, which starts it once the
        // outbox is empty, so frames queued earlier still go out.
        if (!writing_) startClose();
    }

    void startClose() {
        if (closing_) return;
        closing_ = true;
        auto self = shared_from_this();
        transport_->close(closeCode_, [self](error_code) { self->finish(); });
    }

    void send(std::string frame) {
        outbox_.push_back(std::move(frame));
        if (!writing_) writeNext();
    }

    // Keeps one write in progress at a time, as a Beast stream requires. The front frame stays in
    // the deque until its write completes because the transport refers to its bytes; appending to
    // a deque does not move existing elements.
    void writeNext() {
        if (outbox_.empty()) {
            writing_ = false;
            if (state_ == State::Closing) startClose();
            return;
        }
        writing_ = true;
        auto self = shared_from_this();
        transport_->write(outbox_.front(), [self](error_code ec) {
            self->outbox_.pop_front();
            if (ec) {
                self->writing_ = false;
                // After a failed write the rest of the queue cannot be delivered. If the
                // connection was already closing, the closing handshake is skipped and the socket
                // is dropped.
                self->outbox_.clear();
                if (self->state_ == State::Closing) return self->finish();
                if (self->state_ == State::Done) return;
                return self->lost(ec.message(), false);
            }
            self->writeNext();
        });
    }

    void readNext() {
        auto self = shared_from_this();
        transport_->read(buffer_, [self](error_code ec, bool text) {
            if (self->state_ == State::Done) return;
            if (ec) {
                if (self->state_ == State::Closing) return self->finish();
                // The peer's close frame has been answered by the stream already.
                return self->lost(ec == websocket::error::closed ? "closed by the server" : ec.message(), false);
            }
            std::string frame = beast::buffers_to_string(self->buffer_.data());
            // Beast appends each message to the buffer, so without this the next frame would
            // arrive glued to the current one.
            self->buffer_.consume(self->buffer_.size());
            // Frames that arrive during the closing handshake are read and discarded.
            if (self->state_ != State::Closing) self->onFrame(frame, text);
            if (self->state_ != State::Done) self->readNext();
        });
    }

    void armPingWatch() {
        if (pingWindow_.count() <= 0) return;
        auto self = shared_from_this();
        // Setting a new expiry cancels the earlier wait, whose handler then gets an error and does
        // nothing. The watch thus fires only after a whole window without being armed again.
        pingTimer_.expires_after(pingWindow_);
        pingTimer_.async_wait([self](error_code ec) {
            if (!ec) self->lost("the server stopped pinging", true);
        });
    }

    void malformed(const std::string& what) {
        fail("malformed frame: " + what, true, websocket::close_code::protocol_error);
    }

    void onFrame(const std::string& frame, bool text) {
        if (!text) {
            if (skipBinary_ > 0) --skipBinary_;
            return;
        }
        if (frame.empty()) return malformed("empty");
        if (state_ != State::AwaitingOpen) armPingWatch();  // any traffic shows the server is there
        const char type = frame[0];
        const std::string data = frame.substr(1);
        switch (type) {
        case '0': {
            sio::OpenInfo info;
            if (state_ != State::AwaitingOpen || !sio::parseOpen(data, info)) return malformed("bad open packet");
            // With an interval of 25000 and a time-out of 20000 the server may stay silent for
            // 45000 milliseconds.
            pingWindow_ = std::chrono::milliseconds(info.pingInterval + info.pingTimeout);
            state_ = State::AwaitingConnect;
            // Armed here because the call at the top of onFrame leaves out the open packet, before
            // which the window is still zero.
            armPingWatch();
            send(sio::encodeConnect(url_.nsp, auth_));
            return;
        }
        case '1':
            return lost("closed by the server", true);
        case '2':
            return send(sio::encodePong(frame));
        case '3':
        case '6':
            return;
        case '4':
            if (state_ == State::AwaitingOpen) return malformed("message before the open packet");
            return onPacket(data);
        default:
            return malformed("unknown packet type");
        }
    }

    void onPacket(const std::string& text) {
        sio::Packet packet;
        if (!sio::decodePacket(text, packet)) return malformed("bad socket.io packet");
        // Binary events and acks are dropped whole, before the namespace is looked at, and their
        // attachments arrive as separate binary frames that onFrame discards.
        if (packet.type == sio::PacketType::BinaryEvent || packet.type == sio::PacketType::BinaryAck) {
            skipBinary_ += packet.attachments;
            return;
        }
        if (packet.nsp != url_.nsp) return;  // another namespace's traffic
        switch (packet.type) {
        case sio::PacketType::Connect:
            // A repeated connect packet is ignored, so connected() is reported once at most.
            if (state_ != State::AwaitingConnect) return;
            state_ = State::Connected;
            openTimer_.cancel();
            if (!silent_) reporter_.connected();
            // The change to Connected and this flush happen within one handler on the I/O thread,
            // so no newer emit can get ahead of the held frames.
            while (!held_.empty()) {
                send(std::move(held_.front()));
                held_.pop_front();
            }
            return;
        case sio::PacketType::ConnectError:
            return fail(sio::connectErrorText(packet.data), true);
        case sio::PacketType::Disconnect:
            return lost("disconnected by the server", true);
        case sio::PacketType::Event: {
            sio::Event event;
            if (!sio::decodeEvent(packet.data, event)) return malformed("bad event");
            if (state_ == State::Connected && !silent_) reporter_.event(std::move(event.name), std::move(event.firstArgument));
            return;
        }
        default:
            return;  // acks: the client asks for none
        }
    }

    sio::SocketUrl url_;
    std::string auth_;
    SocketIOReporter reporter_;
    tcp::resolver resolver_;
    asio::steady_timer openTimer_;
    asio::steady_timer pingTimer_;
    std::unique_ptr<Transport> transport_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    std::deque<std::string> held_;
    std::chrono::milliseconds pingWindow_{0};
    // Stored because the close may start later than the decision to close, after the pending
    // writes.
    websocket::close_code closeCode_ = websocket::close_code::normal;
    State state_ = State::Connecting;
    bool writing_ = false;
    bool closing_ = false;
    bool silent_ = false;
    int skipBinary_ = 0;
};

} // namespace

struct WebSocketIOBackend::Impl {
    asio::io_context ioc;
    std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread thread;
    std::promise<void> stopped;
    // Used by the backend's own methods and not by the I/O thread, hence no lock. An entry
    // outlives a connection that ended by itself until close() removes it; emits to it in the
    // meantime are dropped by Connection::emit.
    std::map<SocketIOClient*, std::shared_ptr<Connection>> connections;

    void ensureRunning() {
        if (thread.joinable()) return;
        // The work guard must exist before the thread runs, otherwise run() could return at once
        // for lack of work.
        work = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(ioc.get_executor());
        thread = std::thread([this] {
            ioc.run();
            // Lets the destructor wait with a time limit, which std::thread::join does not offer.
            stopped.set_value();
        });
    }
};

WebSocketIOBackend::WebSocketIOBackend() : impl_(std::make_unique<Impl>()) {}

WebSocketIOBackend::~WebSocketIOBackend() {
    for (auto& entry : impl_->connections) {
        auto connection = entry.second;
        asio::post(impl_->ioc, [connection] { connection->close(); });
    }
    // The posted handlers hold their own shared pointers, so the connections live on until they
    // have closed.
    impl_->connections.clear();
    if (impl_->thread.joinable()) {
        // Let the closing handshakes run out, but not for long.
        impl_->work.reset();
        // With the guard gone, run() returns once the last connection has finished. After one
        // second stop() ends it regardless, and the join must follow because destroying a joinable
        // std::thread terminates the program.
        if (impl_->stopped.get_future().wait_for(std::chrono::seconds(1)) != std::future_status::ready) impl_->ioc.stop();
        impl_->thread.join();
    }
}

void WebSocketIOBackend::open(SocketIOClient* client, const SocketIOReporter& reporter) {
    sio::SocketUrl url;
    if (!sio::parseUrl(client->getUrl(), url)) {
        // No entry is made for a bad URL, so later emit and close calls for this client do
        // nothing.
        reporter.failed("not a socket.io URL: " + client->getUrl());
        return;
    }
    impl_->ensureRunning();
    // The URL and auth text are handed over here, so the I/O thread does not read the client
    // itself.
    auto connection = std::make_shared<Connection>(impl_->ioc, url, client->getAuth(), reporter);
    impl_->connections[client] = connection;
    asio::post(impl_->ioc, [connection] { connection->start(); });
}

void WebSocketIOBackend::emit(SocketIOClient* client, const std::string& event, const std::string& payload) {
    auto it = impl_->connections.find(client);
    if (it == impl_->connections.end()) return;
    sio::SocketUrl url;
    // The result needs no check: an entry exists only if open() parsed this same URL, which the
    // client does not change.
    sio::parseUrl(client->getUrl(), url);
    auto connection = it->second;
    asio::post(impl_->ioc, [connection, frame = sio::encodeEvent(url.nsp, event, payload)]() mutable {
        connection->emit(std::move(frame));
    });
}

void WebSocketIOBackend::close(SocketIOClient* client) {
    auto it = impl_->connections.find(client);
    if (it == impl_->connections.end()) return;
    auto connection = it->second;
    // Removed at once, so an emit after this finds no connection. The posted handler keeps the
    // Connection alive for its closing handshake.
    impl_->connections.erase(it);
    asio::post(impl_->ioc, [connection] { connection->close(); });
}

} // namespace vantor
