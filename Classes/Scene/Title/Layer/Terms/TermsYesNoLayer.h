// The terms question the title asks whoever has not agreed yet ("useTermsStatus" 0). It
// stores nothing itself: disagree and consent each run their callback and then remove the
// popup; the terms button opens the terms page ("user/index.php?&p=page__agreement",
// title "利用規約") over the popup at z 1000001, which stays open under it.
//
// The layer claims every touch from when it is made (a swallowing one-by-one listener at
// its scene-graph priority), so nothing under it reacts while it is open; only its own
// menus take taps. The frame "init/Common/popup_620_600.png" (z 0, at (360, 640)) opens
// with a 0.1 s scale from 0, without a sound. The question given to setPopup is not shown:
// the popup always shows its own texts.
//
// Node name "TermsYesNoLayer". Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class Sprite;
}

class TermsYesNoLayer : public vantor::Layer {
public:
    using Callback = std::function<void()>;

    static constexpr int kWebPageZ = 1000001;
    static constexpr const char* kTitle = "クイルモア利用規約";
    static constexpr const char* kText1 = "クイルモアをご利用いただくには、\n「利用規約」に同意していただく\n必要があります。";
    static constexpr const char* kText2 = "「利用規約」をご確認の上、\n「同意する」ボタンを押して\nお楽しみください。";
    /// Node names of the buttons, for tests and scripts.
    static constexpr const char* kTermsItemName = "terms";
    static constexpr const char* kDisagreeItemName = "disagree";
    static constexpr const char* kConsentItemName = "consent";

    /// A new autoreleased, empty popup; null when init fails.
    VANTOR_CREATE_FUNC(TermsYesNoLayer)
    bool init() override;

    /// Builds the popup and opens it. question is accepted and not shown.
    void setPopup(const std::string& question, const Callback& onDisagree, const Callback& onAgree);

    vantor::Sprite* getFrame() const { return _frame; }

protected:
    TermsYesNoLayer() = default;

private:
    void answer(const Callback& callback);

    vantor::Sprite* _frame = nullptr;  // a child
};
