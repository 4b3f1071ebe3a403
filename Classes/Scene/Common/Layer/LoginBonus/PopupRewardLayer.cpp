#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "base/Ref.h"

bool PopupRewardLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupRewardLayer::init()");
    setName("PopupRewardLayer");
    return true;
}

void PopupRewardLayer::setPopup(const std::string& imagePath, const std::string& message, const std::function<void()>& onOk,
                                bool, float) {
    _message = message;
    _image_path = imagePath;
    PopupOk* popup = PopupOk::create();
    const vantor::WeakRef<PopupRewardLayer> self(this);
    popup->setPopup(message,
                    [self, onOk] {
                        if (onOk) onOk();
                        // The OK popup is still closing itself: the layer goes a frame later.
                        if (PopupRewardLayer* layer = self.get()) layer->runAction(vantor::RemoveSelf::create(true));
                    },
                    false);
    addChild(popup, 0);
    if (vantor::Sprite* picture = vantor::Sprite::create(imagePath)) {
        picture->setPosition(360, 900);
        addChild(picture, 1);
    }
}
