/*
 * Builds a scene of plain coloured rectangles under one layer as large as the window. Each
 * rectangle draws itself as a single quad, and the engine's actions turn the tiles and move the
 * runner. init() makes the whole tree once; from then on the running actions and one touch
 * listener change it, and the listener is bound to the same layer that holds the marker it moves.
 */
#include "DemoScene.h"

#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "renderer/TrianglesCommand.h"

namespace quillmoor::host {

using namespace vantor;

namespace {

// A solid rectangle over the node's content box.
class ColorRect : public Node {
public:
    static ColorRect* create(const Size& size, const Color4B& color) {
        auto* node = new ColorRect();
        if (!node->init()) {
            delete node;
            return nullptr;
        }
        node->setContentSize(size);
        node->color_ = color;
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t) override {
        Color4B c = color_;
        // Works on a copy, so the node's own colour keeps its alpha from frame to frame. Alpha 200
        // at displayed opacity 128 gives 200 * 128 / 255 = 100. This must come before
        // premultiplied(), which the blend mode below relies on.
        c.a = static_cast<uint8_t>(c.a * getDisplayedOpacity() / 255);
        const Quad quad = Quad::make(Rect(Vec2::ZERO, getContentSize()), premultiplied(c));
        // The command is a member because the renderer is handed its address, which must outlive
        // this call.
        command_.init(getGlobalZOrder(), 0, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1, transform);
        renderer->addCommand(&command_);
    }

private:
    Color4B color_;
    QuadCommand command_;
};

} // namespace

bool DemoScene::init() {
    if (!Scene::init()) return false;
    const Size win = Director::getInstance()->getWinSize();

    auto* layer = Node::create();
    layer->setContentSize(win);
    addChild(layer);

    layer->addChild(ColorRect::create(win, Color4B(28, 44, 84, 255)));
    auto* band = ColorRect::create(Size(win.width, 160.f), Color4B(240, 176, 64, 255));
    band->setPosition(Vec2(0.f, win.height - 220.f));
    layer->addChild(band);

    // A row of tiles that turn, and one that crosses the screen and back.
    const Color4B colours[] = {{232, 88, 88, 255}, {88, 200, 120, 255}, {96, 150, 240, 255}, {236, 236, 236, 255}};
    // Four tiles and five equal gaps fill the width: at 720 the gap is (720 - 480) / 5 = 48 and
    // the tile centres lie at 108, 276, 444 and 612.
    const float side = 120.f, gap = (win.width - 4 * side) / 5.f;
    for (int i = 0; i < 4; ++i) {
        auto* tile = ColorRect::create(Size(side, side), colours[i]);
        tile->setAnchorPoint(Vec2(0.5f, 0.5f));
        tile->setPosition(Vec2(gap + side / 2 + i * (side + gap), win.height * 0.5f));
        tile->runAction(RepeatForever::create(RotateBy::create(2.f + i * 0.5f, i % 2 ? -360.f : 360.f)));
        layer->addChild(tile);
    }
    auto* runner = ColorRect::create(Size(80.f, 80.f), Color4B(255, 255, 255, 200));
    runner->setPosition(Vec2(gap, win.height * 0.25f));
    // At width 720 the way is 720 - 96 - 80 = 544, so x runs from 48 to 592. The reversed move
    // brings it back to the start, so repeats do not drift.
    auto* across = MoveBy::create(2.f, Vec2(win.width - 2 * gap - 80.f, 0.f));
    runner->runAction(RepeatForever::create(Sequence::create(across, across->reverse(), nullptr)));
    layer->addChild(runner);

    // A marker under the finger (the mouse in a window) while it is down.
    auto* marker = ColorRect::create(Size(60.f, 60.f), Color4B(255, 80, 200, 255));
    marker->setAnchorPoint(Vec2(0.5f, 0.5f));
    marker->setVisible(false);
    layer->addChild(marker, 1);
    auto* listener = EventListenerTouchOneByOne::create();
    // The touch's location serves directly as the marker's position because the layer is left at
    // its default place.
    listener->onTouchBegan = [marker](Touch* touch, Event*) {
        marker->setPosition(touch->getLocation());
        marker->setVisible(true);
        return true;
    };
    listener->onTouchMoved = [marker](Touch* touch, Event*) { marker->setPosition(touch->getLocation()); };
    listener->onTouchEnded = [marker](Touch*, Event*) { marker->setVisible(false); };
    listener->onTouchCancelled = listener->onTouchEnded;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return true;
}

} // namespace quillmoor::host
