// The wire format of the socket.io client: Socket.IO v5 packets carried by Engine.IO v4
// packets, one per WebSocket text frame. Pure functions, no I/O.
//
// Engine.IO packets are one type digit and data: "0" open (a JSON object with sid,
// pingInterval, pingTimeout, maxPayload), "1" close, "2" ping, "3" pong, "4" message
// (a Socket.IO packet), "5" upgrade, "6" noop. A Socket.IO packet is a type digit, for
// the binary types an attachment count and "-", a namespace ("/name,") unless it is
// "/", an ack id (digits), then JSON data: "0" connect, "1" disconnect, "2" event,
// "3" ack, "4" connect error, "5" binary event, "6" binary ack.
#pragma once

#include <string>

namespace vantor {
namespace sio {

/// Where a socket.io URL points. ws/http give plain connections, wss/https TLS.
struct SocketUrl {
    bool secure = false;
    std::string host;      // without brackets for IPv6
    std::string port;      // decimal, defaulted from the scheme
    std::string nsp = "/"; // the URL's path names the namespace
    std::string query;     // the URL's query, passed on to the Engine.IO handshake
    /// The Host header value.
    std::string hostHeader() const;
    /// The handshake target: the Engine.IO path with EIO=4 over WebSocket (and query).
    std::string target() const;
};
/// Parses ws://, wss://, http:// or https:// URLs. False for anything else.
bool parseUrl(const std::string& url, SocketUrl& out);

/// What the Engine.IO open packet says (times in milliseconds).
struct OpenInfo {
    std::string sid;
    long pingInterval = 25000;
    long pingTimeout = 20000;
    long maxPayload = 1000000;
};
/// Parses the data of an open packet. False when it is not a JSON object with a sid.
bool parseOpen(const std::string& data, OpenInfo& out);

enum class PacketType { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

struct Packet {
    PacketType type = PacketType::Connect;
    int attachments = 0;   // binary types only
    std::string nsp = "/";
    bool hasId = false;
    unsigned long id = 0;
    std::string data;      // the JSON text that follows, as received
};
/// Decodes a Socket.IO packet (an Engine.IO message's data). False when malformed.
bool decodePacket(const std::string& text, Packet& out);

/// An inbound event: its name and the JSON text of its first argument, exactly as it
/// stood in the packet ("" when the event has no argument).
struct Event {
    std::string name;
    std::string firstArgument;
};
/// Decodes an event packet's data: a JSON array whose first element is the name.
bool decodeEvent(const std::string& data, Event& out);

/// The text of a connect error: its "message" when the data is an object with one,
/// otherwise the data itself.
std::string connectErrorText(const std::string& data);

/// Engine.IO frames the client sends (each a whole WebSocket text frame).
/// auth: JSON object text or "" for none.
std::string encodeConnect(const std::string& nsp, const std::string& auth);
/// payload: JSON text used as the single argument, or "" for none. Not checked here.
std::string encodeEvent(const std::string& nsp, const std::string& event, const std::string& payload);
std::string encodeDisconnect(const std::string& nsp);
/// The pong that answers a ping frame (echoing its data, if any).
std::string encodePong(const std::string& pingFrame);

} // namespace sio
} // namespace vantor
