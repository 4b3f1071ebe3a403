// The draw animation page of the gacha, shown by GachaBackLayer after a successful draw
// (tag 101, z 101). For now its least form: a plain page whose first tap moves the gacha
// on to the results, while the gacha still shows this page. The animation itself, its
// tap prompt and its sound come with the draw presentation.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"

class GachaAnimationLayer : public vantor::Layer {
public:
    /// gachaAnimationData: the presentation files of the draw reply.
    static GachaAnimationLayer* create(json11::Json gachaAnimationData);
    virtual bool init(json11::Json gachaAnimationData);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    const json11::Json& getGachaAnimationData() const { return gachaAnimationData; }

protected:
    GachaAnimationLayer() = default;

private:
    json11::Json gachaAnimationData;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
