// The one-time explanations over the town-category map (type 1) and the town (types 2,
// 3 and 4, one at a time in that order): an endless animation over the scene, which
// gets no touches; from 3 s after the animation starts, a touch that ends marks the
// explanation as seen, and one that ends on the closing area closes the overlay (the
// pointed-at town sprite for type 1, then its action runs; anywhere for the town).
//
//   const int type = TutorialExplanationLayer::checkTutorialExplanationClear("TownScene");
//   if (type != 0) addChild(TutorialExplanationLayer::create(type, "TownScene"), 20);
//
// Seen flags are ints in the key-value store (1 = seen) under "tutirial_explnation1" to
// "tutirial_explnation4" (spelled so), and "tutorial_explanation_all_finish" once all
// four are seen.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class TutorialExplanationLayer : public vantor::Layer {
public:
    /// 1 to 4; 0 in a check's result means that none is due.
    typedef int ExplanationType;

    static TutorialExplanationLayer* create(ExplanationType type, const std::string& sceneName);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(ExplanationType type, const std::string& sceneName);

    /// The town sprite whose box closes a type-1 overlay (not owned) and the action run then.
    void setAllTownData(vantor::Sprite* sprite, const std::function<void()>& onClose);
    void createBg();
    void createAnimation();
    /// From 3 s after the animation starts: touches may close the overlay.
    void finishOk(float dt);
    /// Marks this type as seen (and everything, once all four are).
    void save();
    /// A 0.15 s fade, then removal.
    void close();

    /// The seen key of a type; "" outside 1 to 4.
    static std::string getTutorialExplanationSaveDataString(ExplanationType type);
    /// The type to show on the scene now, or 0.
    static ExplanationType checkTutorialExplanationClear(const std::string& sceneName);
    /// Marks all four seen.
    static void setTutorialExplanationAllClear();

    bool canClose() const { return _can_close; }
    vantor::Sprite* getShade() const { return _shade; }

protected:
    TutorialExplanationLayer() = default;

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    ExplanationType _type = 0;
    std::string _scene_name;
    bool _can_close = false;
    vantor::Sprite* _shade = nullptr;  // a child
    vantor::WeakRef<vantor::Sprite> _all_town_sprite;
    std::function<void()> _on_close;
};
