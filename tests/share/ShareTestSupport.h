// Shared fixture of the share suites: the town suites' fixture (fake HTTP and sockets, the
// placeholder assets, the account 12345) with the stand-in Java side in a real VM, whose
// recorded share calls the tests read, and a town entered with or without a town event.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ScreenCapture.h"
#include "JvmTestSupport.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "TownTestSupport.h"
#include "Tools/Utility.h"
#include "platform/AppSettings.h"
#include "sdkbox/PluginFacebook.h"

namespace sharetest {

using Strings = std::vector<std::string>;

class ShareTest : public towntest::TownTest {
public:
    void SetUp() override {
        env = qmtest::loadedEnv();
        ASSERT_NE(env, nullptr);
        TownTest::SetUp();
        sdkbox::PluginFacebook::reset();
        vantor::CaptureRecorder::clear();
        vantor::CaptureRecorder::setFailureForced(false);
        qmtest::clearRecorded(env);
    }
    void TearDown() override {
        vantor::CaptureRecorder::setFailureForced(false);
        TownTest::TearDown();
        sdkbox::PluginFacebook::reset();
        AppSettings::reset();
    }

    /// The share calls that reached the Java activity: method, then the arguments.
    std::vector<Strings> shares() {
        std::vector<Strings> out;
        for (const Strings& call : qmtest::recorded(env)) {
            if (call.size() < 3 || call[0] != "AppActivity") continue;
            Strings entry{call[1]};
            entry.insert(entry.end(), call.begin() + 3, call.end());
            out.push_back(entry);
        }
        return out;
    }
    /// Frames enough for a capture to be written and reported.
    void settle() {
        for (int i = 0; i < 3; ++i) frame();
    }

    /// The town entered with one event entry of kind (none when kind is null).
    TownLayer* enterTownWithEvent(const char* kind) {
        townScene = showTownScene();
        if (townScene == nullptr) return nullptr;
        answerTown();
        run(0.2f);
        const std::vector<size_t> calls = callsTo(std::string(kHost) + TownLayer::kEventDataPath);
        if (calls.empty()) return nullptr;
        using json11::Json;
        const Json reply = kind == nullptr
                               ? Json(Json::object{{"event_flg", false}})
                               : Json(Json::object{{"event_flg", true},
                                                   {"event_data", Json::object{{"0", Json::object{{"event_log_id", "31"},
                                                                                                  {"event_type", kind},
                                                                                                  {"event_message", "撮ろう"}}}}}});
        this->reply(calls.back(), reply.dump());
        return townScene->getTownLayer();
    }
    /// The finish requests the town has sent.
    size_t finishes() const { return callsTo(std::string(kHost) + TownLayer::kFinishEventPath).size(); }

    JNIEnv* env = nullptr;
    TownScene* townScene = nullptr;
};

} // namespace sharetest
