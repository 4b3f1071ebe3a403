// Shared fixture of the sign-up suites: the footer fixture (running scene, placeholder
// assets, fake HTTP, a stored account) with a password, the downloaded thumbnails of a small
// catalogue, and a sign-up scene brought up to its first step by answering its avatar list
// request.
#pragma once

#include <string>
#include <vector>

#include "FooterTestSupport.h"
#include "2d/Label.h"
#include "Common/PopupOk.h"
#include "Scene/SignUp/RegistrationScene.h"
#include "Tools/Utility.h"
#include "net/HttpConnect.h"

namespace registrationtest {

/// An avatar list of hair types (each {first, ..}), eyes, mouths and costumes.
inline std::string avatarList(const std::vector<std::vector<int>>& hairTypes, const std::vector<int>& eyes,
                              const std::vector<int>& mouths, const std::vector<int>& costumes) {
    std::string items;
    int k = 0;
    auto add = [&](const std::string& item) {
        if (!items.empty()) items += ",";
        items += "\"" + std::to_string(k++) + "\":" + item;
    };
    for (const auto& type : hairTypes) {
        std::string same, colours;
        for (size_t i = 0; i < type.size(); ++i) {
            same += (i ? "," : "") + std::string("\"") + std::to_string(i) + "\":" + std::to_string(type[i]);
            colours += (i ? "," : "") + std::string("\"") + std::to_string(i + 1) + "\":" + std::to_string(type[i]);
        }
        add("{\"parts\":\"hair\",\"no\":\"" + std::to_string(type[0]) + "\",\"same_hair_type_no_list\":{" + same +
            "},\"no_by_hair_color_no_list\":{" + colours + "}}");
    }
    for (int n : eyes) add("{\"parts\":\"eye\",\"no\":\"" + std::to_string(n) + "\"}");
    for (int n : mouths) add("{\"parts\":\"mouth\",\"no\":\"" + std::to_string(n) + "\"}");
    for (int n : costumes) add("{\"parts\":\"clothes\",\"no\":\"" + std::to_string(n) + "\"}");
    return "{\"avatar_item_list\":{" + items + "}}";
}

class RegistrationTest : public footertest::FooterTest {
public:
    static constexpr const char* kPassword = "pw12345678";

    void SetUp() override {
        FooterTest::SetUp();
        HttpConnect::reset();
        SaveData::saveString("password", kPassword);
        SaveData::saveString("resource_version", "7");
        SaveData::saveInt("tutorialStatus", 0);
        Utility::setSearchPath(Utility::getDownloadSavePath());
    }
    void TearDown() override {
        HttpConnect::reset();
        FooterTest::TearDown();
    }

    /// Writes a w x h picture under the download folder ("download/..." relative path).
    void addDownloaded(const std::string& rel, int w = 200, int h = 200) {
        writeFile(Utility::getDownloadSavePath() + rel, pngBytes(w, h));
    }
    /// The thumbnails of the catalogue for both sexes.
    void addThumbnails(const std::vector<std::vector<int>>& hairTypes, const std::vector<int>& eyes,
                       const std::vector<int>& mouths, const std::vector<int>& costumes) {
        for (const char* sex : {"man", "woman"}) {
            const std::string base = std::string("download/Avatar/thumbnail/");
            for (const auto& t : hairTypes) addDownloaded(base + "hair/" + sex + "/" + std::to_string(t[0]) + ".png");
            for (int n : eyes) addDownloaded(base + "eye/" + sex + "/" + std::to_string(n) + ".png");
            for (int n : mouths) addDownloaded(base + "mouth/" + sex + "/" + std::to_string(n) + ".png");
            for (int n : costumes) {
                const std::string c = base + "clothes/" + sex + "/" + std::to_string(n) + "/";
                addDownloaded(c + "all.png", 200, 300);
                for (const char* piece : {"head", "upper_body", "lower_body", "set_body"}) addDownloaded(c + piece + ".png");
            }
        }
    }

    /// A running sign-up scene whose avatar list request was answered with list (the steps
    /// exist and the nickname step is current once the first slide is over).
    RegistrationScene* startSignUp(const std::string& list) {
        director()->replaceScene(RegistrationScene::createScene());
        frame();
        signUp = dynamic_cast<RegistrationScene*>(director()->getRunningScene()->getChildByName("RegistrationScene"));
        if (signUp == nullptr) return nullptr;
        const std::vector<size_t> calls = callsTo(std::string(kHost) + "user/get_avatar_list.php?a=a&resource_version=7" +
                                                  "&application_version=1.01&os=android");
        if (calls.empty()) return nullptr;
        reply(calls.back(), list);
        advance(0.2f);
        return signUp;
    }
    /// The default catalogue: 3 hair types, 2 eyes, 2 mouths, costumes 1 to 3 (3 a set).
    RegistrationScene* startDefault() {
        addThumbnails(kHair, {1, 2}, {1, 2}, {1, 2, 3});
        return startSignUp(avatarList(kHair, {1, 2}, {1, 2}, {1, 2, 3}));
    }
    const std::vector<std::vector<int>> kHair = {{1, 2, 3}, {31, 32, 33}, {61, 62, 63}};

    /// Moves on (and lets the slide end) until the current step is name.
    void moveTo(const std::string& name) {
        for (int i = 0; i < 8 && signUp->getLayerName() != name; ++i) {
            signUp->moveNext();
            advance(0.2f);
        }
    }
    template <class T>
    T* step(int index) const {
        return dynamic_cast<T*>(signUp->getChildByTag(RegistrationScene::kFirstStepTag + index));
    }

    /// Every label text under node.
    static void texts(vantor::Node* node, std::vector<std::string>& out) {
        if (auto* label = dynamic_cast<vantor::Label*>(node)) out.push_back(label->getString());
        for (vantor::Node* child : node->getChildren()) texts(child, out);
    }
    /// The text of the OK popups on layer ("" when none), joined by "|".
    static std::string popupText(vantor::Node* layer) {
        std::string joined;
        for (vantor::Node* child : layer->getChildren()) {
            if (dynamic_cast<PopupOk*>(child) == nullptr) continue;
            std::vector<std::string> all;
            texts(child, all);
            for (const std::string& t : all) {
                if (t == "OK" || t.empty()) continue;
                joined += (joined.empty() ? "" : "|") + t;
            }
        }
        return joined;
    }
    /// The bodies sent to path (relative to the host), oldest first.
    std::vector<std::string> bodiesTo(const std::string& path) const {
        std::vector<std::string> out;
        for (size_t i : callsTo(std::string(kHost) + path)) out.push_back(http->call(i).body);
        return out;
    }

    RegistrationScene* signUp = nullptr;
};

} // namespace registrationtest
