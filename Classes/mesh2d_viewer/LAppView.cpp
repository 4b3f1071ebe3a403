/*
 * Turns touches into drag points and taps for LAppMesh2DManager and has the manager draw its
 * models inside the view's own render command. onEnter prepares the matrices and the touch
 * listener, and onExit takes the listener away. One-finger points are stored in touchMgr; the
 * stored point is mapped through deviceToScreen, and for drags also through the inverse of
 * viewMatrix, before the manager gets it. The manager is called only while an instance exists.
 */
#include "mesh2d_viewer/LAppView.h"

#include "base/Director.h"
#include "base/Log.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "mesh2d_viewer/LAppMesh2DManager.h"

void LAppView::onEnter() {
    vantor::Node::onEnter();
    const vantor::Size size = vantor::Director::getInstance()->getWinSize();
    const float w = size.width;
    const float h = size.height;
    const float ratio = w > 0 ? h / w : 1;
    viewMatrix.setScreenRect(-1, 1, -ratio, ratio);

    deviceToScreen.identity();
    // The origin moves to the middle of the view before scaling. Both axes use 2 / w, so a unit is
    // equally long on each, and the minus sign turns y upwards. In a 720 by 1280 view, (720, 0)
    // becomes (360, -640) and then (1, 1.78).
    deviceToScreen.multTranslate(-w / 2, -h / 2);
    deviceToScreen.multScale(2 / w, -2 / w);

    viewMatrix.setMaxScale(2.0f);
    viewMatrix.setMinScale(0.8f);
    viewMatrix.setMaxScreenRect(-2, 2, -2, 2);

    if (!listener) {
        listener = vantor::EventListenerTouchAllAtOnce::create();
        // The view keeps its own reference, so the pointer stays valid until onExit releases it.
        // The lambdas capture this, which is why the listener must be gone before the view is.
        listener->retain();
        listener->onTouchesBegan = [this](const std::vector<vantor::Touch*>& t, vantor::Event*) { touchesBegan(t); };
        listener->onTouchesMoved = [this](const std::vector<vantor::Touch*>& t, vantor::Event*) { touchesMoved(t); };
        listener->onTouchesEnded = [this](const std::vector<vantor::Touch*>& t, vantor::Event*) { touchesEnded(t); };
        vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 100);
    }
}

void LAppView::onExit() {
    if (listener) {
        // A fixed-priority listener does not go with its node: it is taken away here.
        if (listener->isRegistered()) vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        listener->release();
        listener = nullptr;
    }
    vantor::Node::onExit();
}

void LAppView::draw(vantor::Renderer* renderer, const vantor::Mat4& transform, uint32_t flags) {
    // The command is a member because the renderer gets its address and runs it after draw has
    // returned.
    command.init(getGlobalZOrder(), transform, flags);
    // Foreign GL drawing runs with the node's transform on top of the engine's model-view
    // stack, and leaves the stack as it found it. The models themselves map canvas units
    // straight to clip space through their own matrices and do not apply it.
    command.setOnDraw([](const vantor::Mat4& nodeTransform, uint32_t) {
        vantor::Director* director = vantor::Director::getInstance();
        director->pushModelViewMatrix();
        director->loadModelViewMatrix(nodeTransform);
        if (LAppMesh2DManager::hasInstance()) LAppMesh2DManager::getInstance()->onUpdate();
        director->popModelViewMatrix();
    });
    renderer->addCommand(&command);
}

void LAppView::touchesBegan(const std::vector<vantor::Touch*>& touches) {
    if (touches.size() == 1) {
        const vantor::Vec2 p = touches[0]->getLocationInView();
        touchMgr.touchesBegan(p.x, p.y);
    }
}

void LAppView::touchesMoved(const std::vector<vantor::Touch*>& touches) {
    // The face follows the point the finger moved from: the tracker's before this move.
    const float x = transformViewX(touchMgr.getX());
    const float y = transformViewY(touchMgr.getY());
    // With several fingers the tracker is left alone, so the manager gets the last stored point
    // again.
    if (touches.size() == 1) {
        const vantor::Vec2 p = touches[0]->getLocationInView();
        touchMgr.touchesMoved(p.x, p.y);
    }
    if (LAppMesh2DManager::hasInstance()) LAppMesh2DManager::getInstance()->onDrag(x, y);
}

void LAppView::touchesEnded(const std::vector<vantor::Touch*>& touches) {
    if (!LAppMesh2DManager::hasInstance()) return;
    LAppMesh2DManager* manager = LAppMesh2DManager::getInstance();
    manager->onDrag(0, 0);
    if (touches.size() == 1) {
        // A tap uses the tracker's last point, not the ended touch's own, and skips the inverse
        // view matrix that drags go through.
        const float x = transformScreenX(touchMgr.getX());
        const float y = transformScreenY(touchMgr.getY());
        vantor::log("touchesEnded x:%.2f y:%.2f", static_cast<double>(x), static_cast<double>(y));
        manager->onTap(x, y);
    }
}

void LAppView::updateViewMatrix(float shiftX, float shiftY, float centerX, float centerY, float scale) {
    // The zoom comes first, so the shift works on the already scaled matrix.
    viewMatrix.adjustScale(centerX, centerY, scale);
    viewMatrix.adjustTranslate(shiftX, shiftY);
    if (LAppMesh2DManager::hasInstance()) LAppMesh2DManager::getInstance()->setViewMatrix(&viewMatrix);
}

float LAppView::transformViewX(float deviceX) const {
    // With a view scale of 2 and no shift, the right edge maps to 1 on the screen and then to 0.5
    // here.
    return viewMatrix.invertTransformX(deviceToScreen.transformX(deviceX));
}

float LAppView::transformViewY(float deviceY) const {
    return viewMatrix.invertTransformY(deviceToScreen.transformY(deviceY));
}

float LAppView::transformScreenX(float deviceX) const { return deviceToScreen.transformX(deviceX); }

float LAppView::transformScreenY(float deviceY) const { return deviceToScreen.transformY(deviceY); }
