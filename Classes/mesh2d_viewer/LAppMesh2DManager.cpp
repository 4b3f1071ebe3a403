/*
 * Runs the viewer's models through one manager made on demand. The constructor starts the runtime
 * and then swaps in its own platform manager; the destructor deletes the models first and then
 * undoes both steps in reverse. In between, addModel loads and places a model, taps and updateOne
 * send models walking, and onUpdate advances and draws each model once per call.
 */
#include "mesh2d_viewer/LAppMesh2DManager.h"

#include <cstring>

#include "Mesh2D.h"
#include "base/Director.h"
#include "base/Log.h"
#include "framework/M2DMatrix44.h"
#include "framework/M2DModelMatrix.h"
#include "framework/Mesh2DFramework.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "graphics/DrawProfileVantor.h"
#include "mesh2d_platform/PlatformManager.h"
#include "mesh2d_viewer/LAppModel.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

using mesh2d::framework::Mesh2DFramework;

LAppMesh2DManager* LAppMesh2DManager::instance = nullptr;

LAppMesh2DManager* LAppMesh2DManager::getInstance() {
    if (!instance) {
        instance = new LAppMesh2DManager();
        instance->init();
    }
    return instance;
}

void LAppMesh2DManager::releaseInstance() {
    if (!instance) return;
    LAppMesh2DManager* m = instance;
    // Cleared before the release, so that hasInstance already answers false while the old manager
    // is torn down.
    instance = nullptr;
    m->release();
}

LAppMesh2DManager::LAppMesh2DManager() {
    vantor::log("==============================================");
    vantor::log("   Mesh2D SDK Sample App1");
    vantor::log("==============================================");
    mesh2d::Mesh2D::init(nullptr);
    vantor::GLView* view = vantor::Director::getInstance()->getOpenGLView();
    const char* extensions = view ? view->getGLExtensions() : nullptr;
    // The trailing space is part of the match, so a longer extension name that begins the same way
    // does not count.
    if (extensions && std::strstr(extensions, "GL_NV_shader_framebuffer_fetch ")) {
        mesh2d::DrawParam_OpenGLES2::setExtShaderMode(true, true);
    }
    // Read before the own manager goes in, because the destructor puts this one back.
    previousManager = Mesh2DFramework::getPlatformManager();
    ownManager = new PlatformManager();
    Mesh2DFramework::setPlatformManager(ownManager);
}

LAppMesh2DManager::~LAppMesh2DManager() {
    // Models go first, while the runtime and the platform manager they were loaded through are
    // still in place.
    removeModel();
    // Back to the manager that was there before, unless someone installed another since.
    if (Mesh2DFramework::getPlatformManager() == ownManager) Mesh2DFramework::setPlatformManager(previousManager);
    delete ownManager;
    mesh2d::Mesh2D::dispose();
}

mesh2d::framework::IPlatformManager* LAppMesh2DManager::getPlatformManager() const { return ownManager; }

void LAppMesh2DManager::addModel(float scale) {
    auto* model = new LAppModel();
    model->load(vantor::FileUtils::instance().getWritablePath() + kModelFolder, kModelFile);
    model->setScale(scale);
    // setScale only stores the number for later reloads; setWidth is what sizes the model now.
    if (model->getModelMatrix()) model->getModelMatrix()->setWidth(scale);
    model->setMotion("idle");
    model->setPosition(vantor::Vec2(0, 0.8f));
    // The stored position is where a walk starts and the matrix centre is where the model is
    // drawn, so both get the same point.
    if (model->getModelMatrix()) model->getModelMatrix()->setCenterPosition(0, 0.8f);
    models.push_back(model);
}

void LAppMesh2DManager::removeModel() {
    for (auto it = models.rbegin(); it != models.rend(); ++it) delete *it;
    models.clear();
}

void LAppMesh2DManager::onDrag(float x, float y) {
    for (LAppModel* m : models) m->setDrag(x, y);
}

void LAppMesh2DManager::onTap(float x, float y) {
    vantor::log("tapEvent");
    for (LAppModel* m : models) m->moveToTarget(vantor::Vec2(x, y));
}

void LAppMesh2DManager::updateOne(float dt) {
    (void)dt;
    vantor::log("updateOne");
    for (LAppModel* m : models) {
        if (!m->isMoving()) m->moveToRandom();
    }
}

void LAppMesh2DManager::onUpdate() {
    const bool gl = vantor::Renderer::instance().hasGLContext();
    if (gl) mesh2d::DrawProfileVantor::preDraw();
    const vantor::Size size = vantor::Director::getInstance()->getWinSize();
    mesh2d::framework::M2DMatrix44 projection;
    // In a 1280 x 720 window y is scaled by 1280 / 720 = 1.78, which makes one unit as long
    // vertically as horizontally. A height of 0 falls back to 1 instead of dividing by it.
    projection.scale(1, size.height > 0 ? size.width / size.height : 1);
    if (viewMatrix) projection.append(*viewMatrix);
    for (LAppModel* m : models) {
        m->update();
        // draw also takes the walking step, so it is called without a GL context too.
        m->draw(projection);
    }
    if (gl) mesh2d::DrawProfileVantor::postDraw();
}
