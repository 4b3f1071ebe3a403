#include "Tools/KeyboardCloseLayer.h"

#include "2d/Layer.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/EditBox.h"

namespace keyboard_close {

vantor::Layer* recreateLayer(vantor::Node* owner, vantor::EditBox* box, bool swallow, int z, int tag, Claims claims) {
    owner->removeChildByTag(tag);
    vantor::Layer* detector = vantor::Layer::create();
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [claims](vantor::Touch* touch, vantor::Event*) {
        return !claims || claims(touch->getLocation());
    };
    // Closing the keyboard runs the box's delegate, which may rebuild the owner's children:
    // the owner is held for the call and the layer is removed by its tag afterwards.
    vantor::WeakRef<vantor::EditBox> weakBox(box);
    vantor::WeakRef<vantor::Node> weakOwner(owner);
    listener->onTouchEnded = [weakBox, weakOwner, tag](vantor::Touch*, vantor::Event*) {
        vantor::RefPtr<vantor::Node> keep(weakOwner.get());
        if (vantor::EditBox* edit = weakBox.get()) edit->closeKeyboard();
        if (keep) keep->removeChildByTag(tag);
    };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, detector);
    owner->addChild(detector, z, tag);
    return detector;
}

} // namespace keyboard_close
