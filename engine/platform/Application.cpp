/*
 * Keeps one process-wide pointer to the application object, which the constructor fills and the
 * destructor clears; appInit therefore ignores what the factory returns and hands out the pointer
 * instead. The factory runs only while the pointer is null, so after shutdown appInit can make a
 * new object.
 */
#include "platform/Application.h"

#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLView.h"

namespace vantor {

namespace {
Application* gInstance = nullptr;
Application::Factory gFactory = nullptr;
} // namespace

Application* Application::getInstance() { return gInstance; }

void Application::setFactory(Factory factory) { gFactory = factory; }

Application* Application::appInit() {
    if (!gInstance && gFactory) gFactory();
    return gInstance;
}

void Application::shutdown() { delete gInstance; }

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

Application::Application() {
    if (assertLog(gInstance == nullptr, "Application: an application object exists already")) gInstance = this;
}

Application::~Application() {
    if (ownedView_) {
        // Clear the director only while it still shows this view; one put there later by other
        // code stays.
        if (Director::hasInstance() && Director::getInstance()->getOpenGLView() == ownedView_) {
            Director::getInstance()->setOpenGLView(nullptr);
        }
        ownedView_->release();
        ownedView_ = nullptr;
    }
    if (gInstance == this) gInstance = nullptr;
}

void Application::installGLView(GLView* view) {
    if (!view) return;
    view->retain();
    if (ownedView_) ownedView_->release();
    ownedView_ = view;
    Director::getInstance()->setOpenGLView(view);
}

} // namespace vantor
