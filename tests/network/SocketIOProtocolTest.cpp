// The wire codec of the socket.io client: the parts that are easy to get subtly wrong.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "network/SocketIOProtocol.h"

using namespace vantor::sio;

namespace {

// A decoded packet's or URL's fields in one printable value, so that a table case compares
// them all at once and a failure shows them side by side.
auto fields(const Packet& p) {
    // hasId is compared beside id because an expected packet without an ack id also holds 0 in id.
    // The type goes in as an int so that a failure prints it as a number.
    return std::make_tuple(static_cast<int>(p.type), p.nsp, p.hasId, p.id, p.attachments, p.data);
}
auto fields(const SocketUrl& u) { return std::make_tuple(u.secure, u.host, u.port, u.nsp, u.query); }

} // namespace

TEST(SocketIOProtocol, EventHandsOnTheFirstArgumentTextAsItStood) {
    struct Case {
        std::string data;
        std::string name;
        std::string first;
    };
    // The third case shows where a slice ends. The } and ] inside strings close nothing, and in
    // "\\" the second backslash is the escaped one, so the next quote ends the string and the
    // argument stops at the brace before ,2.
    const std::vector<Case> cases = {
        {R"(["talk",{"b":2,"a":1}])", "talk", R"({"b":2,"a":1})"},
        {R"(["x","a]\"b,c",1])", "x", R"("a]\"b,c")"},
        {R"(["x",{"k":["}",{"y":"]"}],"z":"\\"},2])", "x", R"({"k":["}",{"y":"]"}],"z":"\\"})"},
        {R"(["x",12.50e1,true])", "x", "12.50e1"},
        {R"(["x",null])", "x", "null"},
        {R"(["x"])", "x", ""},
        {R"( [ "x" , [1, 2] ] )", "x", "[1, 2]"},
        {R"(["\u3042",{"t":"\u3042"}])", "あ", R"({"t":"\u3042"})"},
    };
    for (const auto& c : cases) {
        Event e;
        ASSERT_TRUE(decodeEvent(c.data, e)) << c.data;
        EXPECT_EQ(e.name, c.name) << c.data;
        EXPECT_EQ(e.firstArgument, c.first) << c.data;
    }
    // In order: no name, not an array, a name that is no string, an array cut off after the comma,
    // no text, and text left over behind a complete array.
    for (std::string bad : {"[]", "{}", "[1]", "[\"x\",", "", "[\"x\"] junk"}) {
        Event e;
        EXPECT_FALSE(decodeEvent(bad, e)) << bad;
    }
}

TEST(SocketIOProtocol, PacketsCarryTypeNamespaceAckIdAndData) {
    struct Case {
        std::string text;
        Packet expected;  // type, attachments, nsp, hasId, id, data
    };
    // 212["e",1] reads as type 2 and ack id 12, since the digits after the type run up to the
    // data. In 2/r,7["e"] the comma ends the namespace and 7 is the id. In 51-[...] the dash marks
    // the 1 as an attachment count, not an id.
    const std::vector<Case> cases = {
        {R"(0{"sid":"a"})", {PacketType::Connect, 0, "/", false, 0, R"({"sid":"a"})"}},
        {R"(0/area,{"sid":"a"})", {PacketType::Connect, 0, "/area", false, 0, R"({"sid":"a"})"}},
        {"1/area,", {PacketType::Disconnect, 0, "/area", false, 0, ""}},
        {R"(212["e",1])", {PacketType::Event, 0, "/", true, 12, R"(["e",1])"}},
        {R"(2/r,7["e"])", {PacketType::Event, 0, "/r", true, 7, R"(["e"])"}},
        {R"(4{"message":"no"})", {PacketType::ConnectError, 0, "/", false, 0, R"({"message":"no"})"}},
        {R"(51-["e",{"_placeholder":true,"num":0}])",
         {PacketType::BinaryEvent, 1, "/", false, 0, R"(["e",{"_placeholder":true,"num":0}])"}},
    };
    for (const auto& c : cases) {
        Packet p;
        ASSERT_TRUE(decodePacket(c.text, p)) << c.text;
        EXPECT_EQ(fields(p), fields(c.expected)) << c.text;
    }
    // Broken data is refused here already, as in 2[bad and 2/r,{, and a binary event needs its
    // count and dash before the data.
    for (std::string bad : {"", "7", "x", "2[bad", "5[\"e\"]", "5x-[]", "2/r,{"}) {
        Packet p;
        EXPECT_FALSE(decodePacket(bad, p)) << bad;
    }
    // The message member is taken out of an object. Other data is handed on as it stands, so the
    // JSON string keeps its quotes.
    EXPECT_EQ(connectErrorText(R"({"message":"bad credential","data":1})"), "bad credential");
    EXPECT_EQ(connectErrorText(R"("plain")"), R"("plain")");
}

// The leading 4 is the engine.io message type and the digit after it the socket.io packet type.
// The namespace / is left out, while another one keeps its comma even when no data follows.
TEST(SocketIOProtocol, FramesTheClientSends) {
    EXPECT_EQ(encodeConnect("/", ""), "40");
    EXPECT_EQ(encodeConnect("/", R"({"a":"1"})"), R"(40{"a":"1"})");
    EXPECT_EQ(encodeConnect("/area", ""), "40/area,");
    // The argument is spliced in as JSON text: [12345] stays one argument that is an array, and an
    // empty text adds no argument at all.
    EXPECT_EQ(encodeEvent("/", "user_auth", "[12345]"), R"(42["user_auth",[12345]])");
    EXPECT_EQ(encodeEvent("/area", "q\"uote", ""), R"(42/area,["q\"uote"])");
    EXPECT_EQ(encodeDisconnect("/area"), "41/area,");
    // The ping's 2 becomes 3 and what follows it is echoed.
    EXPECT_EQ(encodePong("2"), "3");
    EXPECT_EQ(encodePong("2probe"), "3probe");
}

TEST(SocketIOProtocol, UrlsNameServerNamespaceAndQuery) {
    struct Case {
        std::string url;
        SocketUrl expected;  // secure, host, port, nsp, query
        std::string hostHeader;
    };
    // A missing port comes from the scheme, 80 or 443, and then stays out of the Host header. The
    // brackets of an IPv6 address are taken off for host and put back for the header, and the
    // fragment #x is dropped.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:3001/", {false, "127.0.0.1", "3001", "/", ""}, "127.0.0.1:3001"},
        {"ws://example.jp", {false, "example.jp", "80", "/", ""}, "example.jp"},
        {"https://example.jp/area?ch=2#x", {true, "example.jp", "443", "/area", "ch=2"}, "example.jp"},
        {"WSS://[::1]:8443/room", {true, "::1", "8443", "/room", ""}, "[::1]:8443"},
        {"http://h:1?x=1", {false, "h", "1", "/", "x=1"}, "h:1"},
    };
    for (const auto& c : cases) {
        SocketUrl u;
        ASSERT_TRUE(parseUrl(c.url, u)) << c.url;
        EXPECT_EQ(fields(u), fields(c.expected)) << c.url;
        EXPECT_EQ(u.hostHeader(), c.hostHeader) << c.url;
    }
    SocketUrl q;
    ASSERT_TRUE(parseUrl("http://h:1/a?room=7", q));
    // The path /a names the namespace and so does not show up in the request target. The URL's own
    // query follows the fixed parameters.
    EXPECT_EQ(q.target(), "/socket.io/?EIO=4&transport=websocket&room=7");
    for (std::string bad : {"ftp://h/", "h:1/", "http://:80/", "http://h:99999/", "http://h:x/", "http://u:p@h/", "http://[::1/"}) {
        SocketUrl u;
        EXPECT_FALSE(parseUrl(bad, u)) << bad;
    }
}
