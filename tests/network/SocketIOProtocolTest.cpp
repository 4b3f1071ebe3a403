// The wire codec of the socket.io client: the parts that are easy to get subtly wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/SocketIOProtocol.h"

using namespace vantor::sio;

TEST(SocketIOProtocol, EventHandsOnTheFirstArgumentTextAsItStood) {
    struct Case {
        std::string data;
        std::string name;
        std::string first;
    };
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
    for (std::string bad : {"[]", "{}", "[1]", "[\"x\",", "", "[\"x\"] junk"}) {
        Event e;
        EXPECT_FALSE(decodeEvent(bad, e)) << bad;
    }
}

TEST(SocketIOProtocol, PacketsCarryTypeNamespaceAckIdAndData) {
    struct Case {
        std::string text;
        PacketType type;
        std::string nsp;
        bool hasId;
        unsigned long id;
        int attachments;
        std::string data;
    };
    const std::vector<Case> cases = {
        {R"(0{"sid":"a"})", PacketType::Connect, "/", false, 0, 0, R"({"sid":"a"})"},
        {R"(0/area,{"sid":"a"})", PacketType::Connect, "/area", false, 0, 0, R"({"sid":"a"})"},
        {"1/area,", PacketType::Disconnect, "/area", false, 0, 0, ""},
        {R"(212["e",1])", PacketType::Event, "/", true, 12, 0, R"(["e",1])"},
        {R"(2/r,7["e"])", PacketType::Event, "/r", true, 7, 0, R"(["e"])"},
        {R"(4{"message":"no"})", PacketType::ConnectError, "/", false, 0, 0, R"({"message":"no"})"},
        {R"(51-["e",{"_placeholder":true,"num":0}])", PacketType::BinaryEvent, "/", false, 0, 1,
         R"(["e",{"_placeholder":true,"num":0}])"},
    };
    for (const auto& c : cases) {
        Packet p;
        ASSERT_TRUE(decodePacket(c.text, p)) << c.text;
        EXPECT_EQ(p.type, c.type) << c.text;
        EXPECT_EQ(p.nsp, c.nsp) << c.text;
        EXPECT_EQ(p.hasId, c.hasId) << c.text;
        EXPECT_EQ(p.id, c.id) << c.text;
        EXPECT_EQ(p.attachments, c.attachments) << c.text;
        EXPECT_EQ(p.data, c.data) << c.text;
    }
    for (std::string bad : {"", "7", "x", "2[bad", "5[\"e\"]", "5x-[]", "2/r,{"}) {
        Packet p;
        EXPECT_FALSE(decodePacket(bad, p)) << bad;
    }
    EXPECT_EQ(connectErrorText(R"({"message":"bad credential","data":1})"), "bad credential");
    EXPECT_EQ(connectErrorText(R"("plain")"), R"("plain")");
}

TEST(SocketIOProtocol, FramesTheClientSends) {
    EXPECT_EQ(encodeConnect("/", ""), "40");
    EXPECT_EQ(encodeConnect("/", R"({"a":"1"})"), R"(40{"a":"1"})");
    EXPECT_EQ(encodeConnect("/area", ""), "40/area,");
    EXPECT_EQ(encodeEvent("/", "user_auth", "[12345]"), R"(42["user_auth",[12345]])");
    EXPECT_EQ(encodeEvent("/area", "q\"uote", ""), R"(42/area,["q\"uote"])");
    EXPECT_EQ(encodeDisconnect("/area"), "41/area,");
    EXPECT_EQ(encodePong("2"), "3");
    EXPECT_EQ(encodePong("2probe"), "3probe");
}

TEST(SocketIOProtocol, UrlsNameServerNamespaceAndQuery) {
    struct Case {
        std::string url;
        bool secure;
        std::string host, port, nsp, query, hostHeader;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:3001/", false, "127.0.0.1", "3001", "/", "", "127.0.0.1:3001"},
        {"ws://example.jp", false, "example.jp", "80", "/", "", "example.jp"},
        {"https://example.jp/area?ch=2#x", true, "example.jp", "443", "/area", "ch=2", "example.jp"},
        {"WSS://[::1]:8443/room", true, "::1", "8443", "/room", "", "[::1]:8443"},
        {"http://h:1?x=1", false, "h", "1", "/", "x=1", "h:1"},
    };
    for (const auto& c : cases) {
        SocketUrl u;
        ASSERT_TRUE(parseUrl(c.url, u)) << c.url;
        EXPECT_EQ(u.secure, c.secure) << c.url;
        EXPECT_EQ(u.host, c.host) << c.url;
        EXPECT_EQ(u.port, c.port) << c.url;
        EXPECT_EQ(u.nsp, c.nsp) << c.url;
        EXPECT_EQ(u.query, c.query) << c.url;
        EXPECT_EQ(u.hostHeader(), c.hostHeader) << c.url;
    }
    SocketUrl q;
    ASSERT_TRUE(parseUrl("http://h:1/a?room=7", q));
    EXPECT_EQ(q.target(), "/socket.io/?EIO=4&transport=websocket&room=7");
    for (std::string bad : {"ftp://h/", "h:1/", "http://:80/", "http://h:99999/", "http://h:x/", "http://u:p@h/", "http://[::1/"}) {
        SocketUrl u;
        EXPECT_FALSE(parseUrl(bad, u)) << bad;
    }
}
