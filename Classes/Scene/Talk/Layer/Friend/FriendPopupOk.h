// The became-friends popup: a friendship came about and earned the friend-invitation
// reward. Over a shade (z 1) the frame "init/Common/popup_620_600.png" (z 2) grows from
// scale 0 to 1 in 0.1 s, holding the title bar "init/Home/Friend/popup_title_bar_friend.png"
// (z 3), "「name」さんと\nフレンドになりました" (z 1), the reward's picture (z 4, left out when
// it loads nothing), "友達紹介" + count + "人目報酬GET！\n「reward」を手に入れました" (z 4) and the OK
// button (menu z 1). The popup claims and swallows every touch while it is shown; only OK
// reacts: the popup fades out in 0.15 s, onOk runs once, then the popup leaves its parent.
//
// Made by the friend page (z 11 on the node given to its reward check) and by the town
// category map; it sends nothing.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class MenuItem;
class Sprite;
}

class FriendPopupOk : public vantor::Layer {
public:
    static constexpr float kGrowSeconds = 0.1f;
    static constexpr float kFadeSeconds = 0.15f;

    VANTOR_CREATE_FUNC(FriendPopupOk)
    bool init() override;

    /// Builds and opens the popup with the reward (the picture path comes before the count).
    void friendSuccessPopup(const std::string& friendName, const std::string& rewardName, const std::string& rewardImagePath,
                            const std::string& friendCount, const std::function<void()>& onOk);
    /// The shorter form without a reward, on "init/Common/popup_620_300.png".
    void friendSuccessPopup(const std::string& friendName, const std::function<void()>& onOk);

    /// The texts shown, one after the other, joined by a line break.
    const std::string& getMessage() const { return _message; }
    vantor::Sprite* getFrame() const { return _frame; }
    vantor::Label* getFriendLabel() const { return _friend_label; }
    vantor::Label* getRewardLabel() const { return _reward_label; }
    vantor::Sprite* getRewardPicture() const { return _reward_picture; }
    vantor::MenuItem* getOkItem() const { return _ok_item; }

protected:
    FriendPopupOk() = default;

private:
    void openFrame(const std::string& framePath, float frameHeight, const std::string& friendName, float friendLabelRise,
                   float okY, const std::function<void()>& onOk);
    void onOkTapped(const std::function<void()>& onOk);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _frame = nullptr;
    vantor::Label* _friend_label = nullptr;
    vantor::Label* _reward_label = nullptr;
    vantor::Sprite* _reward_picture = nullptr;
    vantor::MenuItem* _ok_item = nullptr;
    bool _closing = false;
    std::string _message;
};
