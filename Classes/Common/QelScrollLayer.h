// An older vertical list of full-width pictures in a scroll view, laid out for the
// 640-wide design and scaled by the screen ratio, with the strip's tap rule: a touch
// that ends without a scroll since it began reports the tag of every picture under it.
// Built when it enters a scene (once); the given sprites are held from creation on.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class QelScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static QelScrollLayer* create(float rowHeight, const QelVector<vantor::Sprite*>& sprites,
                                  const std::function<void(int)>& onTap, float bottomMargin);
    virtual bool init(float rowHeight, const QelVector<vantor::Sprite*>& sprites,
                      const std::function<void(int)>& onTap, float bottomMargin);

    void onEnter() override;
    void disableSpriteTouch(int tag);
    vantor::ScrollView* getScrollView() const;

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    ~QelScrollLayer() override;

protected:
    QelScrollLayer() = default;

private:
    void createScrollView();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    float _ratio = 1.f;
    float _row_height = 0.f;
    QelVector<vantor::Sprite*> _sprites;  // each held
    std::function<void(int)> _on_tap;
    float _bottom_margin = 0.f;
    bool _tap_armed = false;
};
