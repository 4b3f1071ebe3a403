/*
 * Builds a scene around a layer that hosts one LAppView and passes model changes on to
 * LAppMesh2DManager. The view is created when the layer first enters, not in init, and from then
 * on it does the drawing and the touch handling.
 */
#include "mesh2d_viewer/Mesh2dSampleLayer.h"

#include "2d/Scene.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "mesh2d_viewer/LAppMesh2DManager.h"
#include "mesh2d_viewer/LAppView.h"

vantor::Scene* Mesh2dSampleLayer::createScene() {
    vantor::Scene* scene = vantor::Scene::create();
    if (!scene) return nullptr;
    if (Mesh2dSampleLayer* layer = Mesh2dSampleLayer::create()) scene->addChild(layer);
    return scene;
}

bool Mesh2dSampleLayer::init() {
    if (!vantor::Layer::init()) return false;
    QelConsoleUtil::Log("Mesh2dSampleLayer::init()");
    return true;
}

void Mesh2dSampleLayer::onEnter() {
    vantor::Layer::onEnter();
    // The view stays a child when the layer leaves, so entering again must not add a second view
    // or touch listener.
    if (view) return;
    auto* touch = vantor::EventListenerTouchOneByOne::create();
    // Returning true claims the touch for this layer; the handlers after it do nothing with it.
    touch->onTouchBegan = [](vantor::Touch*, vantor::Event*) { return true; };
    touch->onTouchMoved = [](vantor::Touch*, vantor::Event*) {};
    touch->onTouchEnded = [](vantor::Touch*, vantor::Event*) {};
    touch->onTouchCancelled = [](vantor::Touch*, vantor::Event*) {};
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    view = LAppView::create();
    if (view) addChild(view);
}

void Mesh2dSampleLayer::addModel() { LAppMesh2DManager::getInstance()->addModel(1.2f); }

void Mesh2dSampleLayer::removeModel() { LAppMesh2DManager::getInstance()->removeModel(); }
