// The room and area sockets against the development server: the credential in the
// connect packet, the handshake, delivery to listeners, the refusal of a wrong password,
// the goodbye of finishSocket, and reconnecting after the server went away and came back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClassesTestSupport.h"
#include "DevServer.h"
#include "GameWaits.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "json11.hpp"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "network/SocketIO.h"

using vantor::LogCapture;

namespace {

struct SeedUser {
    std::string id, password;
};

SeedUser seedUser(const std::string& dataDir, size_t index) {
    std::ifstream in(dataDir + "/users.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string err;
    const json11::Json u = json11::Json::parse(text.str(), err)["users"][index];
    return {std::to_string(u["user_master_id"].int_value()), u["password"].string_value()};
}

class Listener : public TalkSocketDelegate {
public:
    void receiveUserAuthOK(std::string data) override { calls.push_back("room:" + data); }
    void receiveUserAuthOKArea(std::string data) override { calls.push_back("area:" + data); }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    std::vector<std::string> calls;
};

// A development server of the test's own, for the cases that stop and restart it.
class OwnServer {
public:
    explicit OwnServer(const std::string& dataDir) : dataDir_(dataDir) {}
    ~OwnServer() { stop(); }

    /// Starts on port (0 = a free one); returns the base URL, "" on failure.
    std::string start(int port = 0) {
        int out[2];
        if (pipe(out) != 0) return "";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            const std::string source = std::string(std::getenv("QM_SOURCE_DIR")) + "/devserver";
            const std::string portText = std::to_string(port);
            execlp("node", "node", source.c_str(), "--port", portText.c_str(), "--data", dataDir_.c_str(), "--lifetime",
                   "120", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The first line: "port <N> <base URL>".
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        std::istringstream words(line);
        std::string word, url;
        words >> word >> port_ >> url;
        return word == "port" ? url : "";
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    int port() const { return port_; }

private:
    std::string dataDir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

class SocketDevServerTest : public classestest::GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        vantor::SocketIO::destroyInstance();
        QelConsoleUtil::setVisibleLog(true);
    }
    void TearDown() override {
        TalkSocket::resetInstance();
        TalkSocketArea::resetInstance();
        vantor::SocketIO::destroyInstance();
        GameTest::TearDown();
    }

    static void storeAccount(const SeedUser& u) {
        SaveData::saveString("user_master_id", u.id);
        SaveData::saveString("password", u.password);
    }
    /// Frames of 10 ms of game time until pred holds: at most `seconds` of game time while
    /// nothing is under way at the server, and while a socket is open, until the server
    /// stalls for minutes (see qm::test::runGameUntil).
    bool runUntil(const std::function<bool()>& pred, double seconds = 10.0) {
        return qm::test::runGameUntil(pred, seconds, 0.01f);
    }
    /// Exactly `seconds` of game time.
    void runFor(double seconds) { qm::test::runGameFor(seconds, 0.01f); }
};

TEST_F(SocketDevServerTest, BothSocketsConnectAuthenticateAndDeliverWithTheStoredCredential) {
    const std::string base = qm::test::devServerUrl();
    ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
    storeAccount(seedUser(qm::test::devServerDataDir(), 0));
    Listener listener;
    LogCapture log;

    TalkSocket::setTalkSocket(base + "room");
    TalkSocketArea::setTalkSocket(base + "area/1/1");
    TalkSocket::addDelegate(&listener);
    TalkSocketArea::addDelegate(&listener);
    ASSERT_TRUE(runUntil([&] { return TalkSocket::getInstance()->isAuthenticated() &&
                                      TalkSocketArea::getInstance()->isAuthenticated(); }));
    EXPECT_EQ(listener.count("room:{}"), 1);
    EXPECT_EQ(listener.count("area:{}"), 1);
    EXPECT_TRUE(log.contains("受信:{}"));
    EXPECT_FALSE(log.contains(seedUser(qm::test::devServerDataDir(), 0).password)) << "no log line shows the password";

    // Emitting works once authenticated; the goodbye ends the session on the server too.
    TalkSocketArea::emit("get_possession_stamp", "[]");
    EXPECT_TRUE(log.contains("送信：get_possession_stamp"));
    TalkSocket::finishSocket();
    TalkSocketArea::finishSocket();
    runFor(0.5);
    EXPECT_FALSE(TalkSocket::getInstance()->isAuthenticated());
    EXPECT_EQ(vantor::SocketIO::getInstance()->openClientCount(), 0u) << "the let-go clients were closed";

    // A new connection to the same URL is a fresh one, and authenticates again.
    TalkSocket::setTalkSocket(base + "room");
    TalkSocket::addDelegate(&listener);
    ASSERT_TRUE(runUntil([&] { return TalkSocket::getInstance()->isAuthenticated(); }));
    EXPECT_EQ(listener.count("room:{}"), 2);
}

TEST_F(SocketDevServerTest, AWrongPasswordIsRefusedAndTheSocketNeverAuthenticates) {
    const std::string base = qm::test::devServerUrl();
    ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
    SeedUser u = seedUser(qm::test::devServerDataDir(), 1);
    u.password += "x";
    storeAccount(u);
    Listener listener;
    LogCapture log;
    TalkSocketArea::setTalkSocket(base + "area/1/1");
    TalkSocketArea::addDelegate(&listener);
    ASSERT_TRUE(runUntil([&] { return log.contains("ソケットエラー"); }));
    EXPECT_FALSE(TalkSocketArea::getInstance()->isAuthenticated());
    EXPECT_EQ(TalkSocketArea::getInstance()->getClient(), nullptr);
    EXPECT_FALSE(log.contains("受信:"));
    EXPECT_TRUE(listener.calls.empty());
    TalkSocketArea::emit("area_chat", "{}");
    EXPECT_TRUE(log.contains("送信エラー：area_chat"));

    // The room socket with another user's id and this password is refused as well.
    SaveData::saveString("user_master_id", seedUser(qm::test::devServerDataDir(), 0).id);
    TalkSocket::setTalkSocket(base + "room");
    ASSERT_TRUE(runUntil([&] { return log.contains("ソケットエラー:"); }));
    EXPECT_FALSE(TalkSocket::getInstance()->isAuthenticated());
}

TEST_F(SocketDevServerTest, BothSocketsReconnectAfterTheServerRestarts) {
    const std::string data = root + "/seed";
    std::filesystem::copy(std::string(std::getenv("QM_SOURCE_DIR")) + "/devserver/data", data,
                          std::filesystem::copy_options::recursive);
    OwnServer server(data);
    const std::string base = server.start();
    ASSERT_FALSE(base.empty());
    storeAccount(seedUser(data, 2));
    Listener listener;

    TalkSocket::setTalkSocket(base + "room");
    TalkSocketArea::setTalkSocket(base + "area/2/1");
    TalkSocket::addDelegate(&listener);
    TalkSocketArea::addDelegate(&listener);
    ASSERT_TRUE(runUntil([&] { return listener.count("room:{}") == 1 && listener.count("area:{}") == 1; }));

    LogCapture log;
    const int port = server.port();
    server.stop();
    ASSERT_TRUE(runUntil([&] { return !TalkSocket::getInstance()->isAuthenticated() &&
                                      !TalkSocketArea::getInstance()->isAuthenticated(); }));
    EXPECT_TRUE(log.contains("ソケットクローズ"));
    runFor(1.5);  // the area socket's reconnect finds no server

    ASSERT_EQ(server.start(port), base);
    ASSERT_TRUE(runUntil([&] { return listener.count("room:{}") == 2 && listener.count("area:{}") == 2; }, 20.0));
    EXPECT_TRUE(TalkSocket::getInstance()->isAuthenticated());
    EXPECT_TRUE(TalkSocketArea::getInstance()->isAuthenticated());
    EXPECT_EQ(TalkSocket::getInstance()->getUrl(), base + "room");
    EXPECT_EQ(TalkSocketArea::getInstance()->getUrl(), base + "area/2/1");
}

} // namespace
