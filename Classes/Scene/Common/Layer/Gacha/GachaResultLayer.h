// The results page of the gacha, shown by GachaBackLayer after the draw animation (tag
// 101, z 101). For now its least form: a plain page whose tap reloads the gacha list, whose
// reply takes the gacha back to the choice page. The costumes won, their capsules and the
// OK button come with the draw presentation. resultHook is kept and never run.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"

class GachaResultLayer : public vantor::Layer {
public:
    /// gachaAnimationData: the presentation files of the draw reply.
    static GachaResultLayer* create(json11::Json gachaAnimationData, std::function<void()> resultHook);
    virtual bool init(json11::Json gachaAnimationData, std::function<void()> resultHook);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    const json11::Json& getGachaAnimationData() const { return gachaAnimationData; }
    const std::function<void()>& getResultHook() const { return resultHook; }

protected:
    GachaResultLayer() = default;

private:
    json11::Json gachaAnimationData;
    std::function<void()> resultHook;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
