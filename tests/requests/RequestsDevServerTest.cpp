// Both request layers against the development server: the stored account travels as
// the Basic credential beside the body, and the server tells a right one from a wrong one.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "DevServerClientTest.h"
#include "SeedData.h"
#include "GameWaits.h"
#include "Tools/SaveData.h"
#include "json11.hpp"
#include "net/HttpConnect.h"
#include "net/HttpConnectNew.h"
#include "network/HttpClient.h"

namespace {

class Screen : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(Screen)
    void onReply(vantor::HttpClient* c, vantor::HttpResponse* r) { reply = HttpConnect::getHttpResponse(c, r); }
    std::string reply;
};

class RequestsDevServerTest : public classestest::DevServerClientTest {
public:
    void SetUp() override {
        DevServerClientTest::SetUp();
        if (HasFatalFailure()) return;
        HttpConnect::reset();
        const json11::Json u = qm::test::seedUser(0);
        id = std::to_string(u["user_master_id"].int_value());
        password = u["password"].string_value();
    }
    void TearDown() override {
        HttpConnect::reset();
        DevServerClientTest::TearDown();
    }
    static json11::Json parse(const std::string& text) {
        std::string err;
        return json11::Json::parse(text, err);
    }

    std::string id, password;
};

TEST_F(RequestsDevServerTest, TheQueueIsAnsweredWithTheRightCredentialAndRefusedWithAWrongOne) {
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right password" : "wrong password");
        SaveData::saveString("user_master_id", id);
        SaveData::saveString("password", right ? password : password + "x");
        vantor::RefPtr<Screen> owner(Screen::create());
        std::string reply;
        bool done = false;
        HttpConnectNew::sendHttpRequest(owner.get(), base + "user/get_profile_simple.php?a=a", "&user_master_id=" + id,
                                        [&](const std::string& body) {
                                            reply = body;
                                            done = true;
                                        },
                                        false);
        ASSERT_TRUE(runUntil([&] { return done; }));
        const json11::Json json = parse(reply);
        EXPECT_EQ(json["user_name"].is_string(), right) << reply;
        EXPECT_EQ(json["error_message"].string_value().empty(), right) << reply;
    }
}

TEST_F(RequestsDevServerTest, TheOlderRequesterCarriesTheCredentialToo) {
    auto* scene = vantor::Scene::create();
    auto* screen = Screen::create();
    scene->addChild(screen);
    director()->runWithScene(scene);
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right password" : "wrong password");
        SaveData::saveString("user_master_id", id);
        SaveData::saveString("password", right ? password : password + "x");
        screen->reply.clear();
        HttpConnect::sendHttpRequest(screen, base + "user/get_profile_simple.php?a=a", &Screen::onReply,
                                     "&user_master_id=" + id);
        ASSERT_TRUE(runUntil([&] { return !screen->reply.empty(); }));
        const json11::Json json = parse(screen->reply);
        EXPECT_EQ(json["user_name"].is_string(), right) << screen->reply;
        EXPECT_EQ(json["error_message"].string_value().empty(), right) << screen->reply;
    }
}

} // namespace
