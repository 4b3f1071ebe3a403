// A strip of tappable pictures in a scroll view: the caller gives the sprites (each
// one's tag is its identity), where each sits in the scrolled area and two callbacks.
// The strip reports the tag of a tapped picture, reports every scroll with the content
// offset, and can mark one picture with a check-mark image.
//
//   auto* strip = RegistrationScrollLayer::create(Vec2(0, 300), Size(720, 150), Size(1400, 150),
//       ScrollView::Direction::HORIZONTAL, Vec2(0, 0), sprites, positions,
//       [this](int tag) { chooseHair(tag); }, [](Vec2) {}, 0);
//   addChild(strip);
//   strip->updateCheckImage("init/...check.png", chosenTag);
//
// The listener and the scroll view are built when the strip enters a scene (once). A
// tap is a touch that ended without any scroll since it began; every container child
// under the finger is reported, so a touch on the marked picture reports its tag and
// -1 (the check mark's tag); callers ignore -1. The listener does not swallow.
//
// The strip holds a count on each given sprite from creation until it is destroyed, so
// pictures handed over before the strip enters a scene stay alive.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class RegistrationScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    /// The trailing int is not used.
    static RegistrationScrollLayer* create(const vantor::Vec2& position, const vantor::Size& viewSize,
                                           const vantor::Size& containerSize, vantor::ScrollView::Direction direction,
                                           const vantor::Vec2& initialOffset, const QelVector<vantor::Sprite*>& sprites,
                                           const QelVector<vantor::Vec2>& positions,
                                           const std::function<void(int)>& onTap,
                                           const std::function<void(vantor::Vec2)>& onScroll, int unused);
    virtual bool init(const vantor::Vec2& position, const vantor::Size& viewSize, const vantor::Size& containerSize,
                      vantor::ScrollView::Direction direction, const vantor::Vec2& initialOffset,
                      const QelVector<vantor::Sprite*>& sprites, const QelVector<vantor::Vec2>& positions,
                      const std::function<void(int)>& onTap, const std::function<void(vantor::Vec2)>& onScroll,
                      int unused);

    void onEnter() override;
    void createEventListener();
    void createScrollView();
    /// A new layer holding the pictures at their positions (anchor (0, 0), z 1).
    vantor::Layer* createList();

    /// Removes the check mark and puts a new one (z 2, name "check") centred on every
    /// picture with the tag; a tag no picture has leaves no mark.
    void updateCheckImage(const std::string& imagePath, int tag);
    /// Collapses the picture with the tag so that no hit test finds it.
    void disableSpriteTouch(int tag);

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// The scroll view (child tag 1) and its container (tag 2), once built.
    vantor::ScrollView* getScrollView() const;
    vantor::Node* getContainer() const;

    ~RegistrationScrollLayer() override;

protected:
    RegistrationScrollLayer() = default;

private:
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Vec2 _position;
    vantor::Size _view_size;
    vantor::Size _container_size;
    vantor::ScrollView::Direction _direction = vantor::ScrollView::Direction::BOTH;
    vantor::Vec2 _initial_offset;
    QelVector<vantor::Sprite*> _sprites;  // each held (see the header comment)
    QelVector<vantor::Vec2> _positions;
    std::function<void(int)> _on_tap;
    std::function<void(vantor::Vec2)> _on_scroll;
    bool _tap_armed = false;
};
