#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"

#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "base/Ref.h"

bool FriendPopupOk::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("FriendPopupOk::init()");
    setName("FriendPopupOk");
    return true;
}

void FriendPopupOk::friendSuccessPopup(const std::string& friendName, const std::string& rewardName,
                                       const std::string& rewardImagePath, const std::string& friendCount,
                                       const std::function<void()>& onOk) {
    _message = "「" + friendName + "」さんと\nフレンドになりました\n友達紹介" + friendCount + "人目報酬GET！\n「" + rewardName +
               "」を手に入れました";
    PopupOk* popup = PopupOk::create();
    const vantor::WeakRef<FriendPopupOk> self(this);
    popup->setPopup(_message,
                    [self, onOk] {
                        if (onOk) onOk();
                        // The OK popup is still closing itself: this layer goes a frame later.
                        if (FriendPopupOk* layer = self.get()) layer->runAction(vantor::RemoveSelf::create(true));
                    },
                    PopupOk::SIZE_620_400, false);
    addChild(popup, 0);
    if (vantor::Sprite* picture = vantor::Sprite::create(rewardImagePath)) {
        picture->setPosition(360, 960);
        addChild(picture, 1);
    }
}
