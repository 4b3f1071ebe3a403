/*
 * Builds a popup that announces a new friendship, with or without a reward, and closes it when OK
 * is tapped. Both friendSuccessPopup overloads start with openFrame, which creates the frame, the
 * friend text and the button, and end by growing the frame to full size. The OK item leads to
 * onOkTapped, which fades the layer, runs the caller's function and removes the layer. An instance
 * is meant for one opening, since nothing here takes an earlier frame away.
 */
#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"

using namespace popup_parts;

namespace {

constexpr const char* kFrameWithReward = "init/Common/popup_620_600.png";
constexpr const char* kFrameShort = "init/Common/popup_620_300.png";
constexpr const char* kTitleBar = "init/Home/Friend/popup_title_bar_friend.png";

} // namespace

bool FriendPopupOk::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("FriendPopupOk::init()");
    setName("FriendPopupOk");
    _touch_listener = swallowAllTouches(this);
    return true;
}

// friendLabelRise counts from the middle of the frame, while okY counts from its bottom edge: in a
// frame 600 high a rise of 155 puts the text at y 455, and an okY of 90 puts the button at y 90.
// _frame has to be set here before either caller adds to it.
void FriendPopupOk::openFrame(const std::string& framePath, float frameHeight, const std::string& friendName,
                              float friendLabelRise, float okY, const std::function<void()>& onOk) {
    if (vantor::Sprite* shade = makeShade(kCentre)) addChild(shade, 1);
    _frame = makeFrame(framePath, vantor::Size(620, frameHeight), kCentre);
    addChild(_frame, 2);
    const vantor::Size size = _frame->getContentSize();

    const std::string friendText = "「" + friendName + "」さんと\nフレンドになりました";
    _message = friendText;
    _friend_label = makeText(friendText, 27, true);
    _friend_label->setPosition(size.width / 2, size.height / 2 + friendLabelRise);
    _frame->addChild(_friend_label, 1);

    _ok_item = makeImageItem("init/Common/bt_ok.png", true, false, [this, onOk](vantor::Ref*) { onOkTapped(onOk); });
    _ok_item->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    vantor::Menu* menu = vantor::Menu::create(_ok_item);
    menu->setPosition(size.width / 2, okY);
    _frame->addChild(menu, 1);
}

void FriendPopupOk::friendSuccessPopup(const std::string& friendName, const std::string& rewardName,
                                       const std::string& rewardImagePath, const std::string& friendCount,
                                       const std::function<void()>& onOk) {
    openFrame(kFrameWithReward, 600, friendName, 155, 90, onOk);
    const vantor::Size size = _frame->getContentSize();

    if (vantor::Sprite* bar = vantor::Sprite::create(kTitleBar)) {
        bar->setPosition(size.width / 2, 575);
        _frame->addChild(bar, 3);
    }
    // A path that loads nothing gives no picture; the popup opens and closes all the same.
    if (!rewardImagePath.empty()) _reward_picture = vantor::Sprite::create(rewardImagePath);
    if (_reward_picture != nullptr) {
        _reward_picture->setPosition(size.width / 2, 320);
        _frame->addChild(_reward_picture, 4);
    } else {
        QelConsoleUtil::Log("FriendPopupOk: no reward picture from \"%s\"", rewardImagePath.c_str());
    }
    const std::string rewardText = "友達紹介" + friendCount + "人目報酬GET！\n「" + rewardName + "」を手に入れました";
    // openFrame has already stored the friend text, so the reward text is appended, which keeps
    // getMessage in reading order.
    _message += "\n" + rewardText;
    _reward_label = makeText(rewardText, 27, true);
    _reward_label->setPosition(size.width / 2, 175);
    _frame->addChild(_reward_label, 4);

    _frame->runAction(vantor::ScaleTo::create(kGrowSeconds, 1.0f));
}

void FriendPopupOk::friendSuccessPopup(const std::string& friendName, const std::function<void()>& onOk) {
    openFrame(kFrameShort, 300, friendName, 40, 60, onOk);
    _frame->runAction(vantor::ScaleTo::create(kGrowSeconds, 1.0f));
}

void FriendPopupOk::onOkTapped(const std::function<void()>& onOk) {
    // A second tap during the fade would run onOk twice.
    if (_closing) return;
    _closing = true;
    // The steps run in order: fade, onOk, removal, so the popup has not yet removed itself when
    // onOk runs. onOk is copied into the callback, and an empty function is skipped.
    runAction(vantor::Sequence::create(vantor::FadeOut::create(kFadeSeconds), vantor::CallFunc::create([onOk] {
                                           if (onOk) onOk();
                                       }),
                                       vantor::RemoveSelf::create(true), nullptr));
}
