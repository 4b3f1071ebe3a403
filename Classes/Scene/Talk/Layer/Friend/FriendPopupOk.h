// The popup for a friend who joined through the player's invitation: "「name」さんと" /
// "フレンドになりました", the reward's picture, "友達紹介" + count + "人目報酬GET！" / "「reward」を
// 手に入れました", and OK, which closes it and runs onOk. The category map adds it (z 3).
// For now the least form: the texts in an OK popup, the picture above it; the friend
// screens build it in full.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

class FriendPopupOk : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(FriendPopupOk)
    bool init() override;

    void friendSuccessPopup(const std::string& friendName, const std::string& rewardName, const std::string& rewardImagePath,
                            const std::string& friendCount, const std::function<void()>& onOk);

    /// The text the popup shows.
    const std::string& getMessage() const { return _message; }

protected:
    FriendPopupOk() = default;

private:
    std::string _message;
};
