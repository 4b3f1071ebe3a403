// The fixture of the title suites: the footer suites' fixture (running scene, fake HTTP,
// placeholder assets, a server base URL) without a stored account, with the older
// requester forgotten, against a base URL that counts as the production server (so the
// debug log stays off unless the reply switches it on).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FooterTestSupport.h"
#include "2d/Label.h"
#include "2d/Transition.h"
#include "Analysis/SankeyDiagramDataPoster.h"
#include "Tools/Utility.h"
#include "net/HttpConnect.h"
#include "platform/AppSettings.h"

namespace titletest {

class TitleTest : public footertest::FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        SaveData::deleteValueForKey("user_master_id");
        HttpConnect::reset();
        AppSettings::setProductionServerUrl(kHost);
        Utility::resetTestState();
    }
    void TearDown() override {
        HttpConnect::reset();
        AppSettings::reset();
        Utility::resetTestState();
        SankeyDiagramDataPoster::resetInstance();
        FooterTest::TearDown();
    }

    /// Every label text under node, depth first, joined by "|".
    static std::string textsUnder(vantor::Node* node) {
        std::string out;
        std::function<void(vantor::Node*)> walk = [&](vantor::Node* n) {
            if (auto* label = dynamic_cast<vantor::Label*>(n)) {
                if (!out.empty()) out += "|";
                out += label->getString();
            }
            for (vantor::Node* c : n->getChildren()) walk(c);
        };
        walk(node);
        return out;
    }
    /// The first descendant of node of type T, or null.
    template <class T>
    static T* findUnder(vantor::Node* node) {
        for (vantor::Node* c : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(c)) return t;
            if (T* t = findUnder<T>(c)) return t;
        }
        return nullptr;
    }
    /// The first descendant of node named name, or null.
    static vantor::Node* named(vantor::Node* node, const std::string& name) {
        for (vantor::Node* c : node->getChildren()) {
            if (c->getName() == name) return c;
            if (vantor::Node* n = named(c, name)) return n;
        }
        return nullptr;
    }
    /// The index of the newest call (from index since on) whose URL starts with prefix;
    /// -1 when none.
    long lastCallTo(const std::string& prefix, size_t since = 0) const {
        for (size_t i = http->count(); i-- > since;)
            if (http->call(i).url.rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1;
    }
    /// The scene the director runs or fades into.
    vantor::Scene* sceneShown() {
        vantor::Scene* running = director()->getRunningScene();
        if (auto* t = dynamic_cast<vantor::TransitionScene*>(running)) return t->getInScene();
        return running;
    }
    std::string mainLayerName() {
        vantor::Scene* s = sceneShown();
        return s && s->getMainLayer() ? s->getMainLayer()->getName() : "";
    }
};

} // namespace titletest
