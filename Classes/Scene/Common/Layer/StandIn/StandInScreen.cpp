/*
 * Assembles a placeholder page from sprites, a label and a one-item menu, all added directly to
 * the given screen. Missing pictures for the page or the button's normal state are replaced by
 * plain rectangles, so the page still covers the screen and the button keeps an area to tap.
 */
#include "Scene/Common/Layer/StandIn/StandInScreen.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Tools/QELFontUtil.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

namespace standin {

void buildPage(vantor::Node* screen, const std::string& title, const std::function<void()>& onReturn) {
    vantor::Sprite* page = vantor::Sprite::create("init/Common/back_white.png");
    if (page == nullptr) {
        // Without the picture the page is a plain white panel of the design size.
        page = vantor::Sprite::create();
        page->setTextureRect(vantor::Rect(0, 0, 720, 1280));
    }
    page->setPosition(360, 640);
    page->setName(kPageName);
    screen->addChild(page, 0);

    if (!title.empty()) {
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(title, "Helvetica", 28);
        label->setTextColor(vantor::Color4B(82, 58, 0, 255));
        label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        label->setPosition(kTitlePosition);
        label->setName(kTitleName);
        screen->addChild(label, 1);
    }

    // Two sprites are made from the same picture because a node can have only one parent, and the
    // item needs one for each state.
    vantor::Sprite* normal = vantor::Sprite::create("init/Common/Header/bt_return_wood.png");
    vantor::Sprite* pressed = vantor::Sprite::create("init/Common/Header/bt_return_wood.png");
    if (normal == nullptr) {
        normal = vantor::Sprite::create();
        normal->setTextureRect(vantor::Rect(0, 0, 80, 80));
    }
    // The item keeps its own copy of the callback: the tap comes long after this call, when the
    // caller's object may be gone.
    const std::function<void()> action = onReturn;
    auto* item = vantor::MenuItemSprite::create(normal, pressed, [action](vantor::Ref*) {
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        if (action) action();
    });
    vantor::Menu* menu = vantor::Menu::create(item);
    menu->setPosition(kReturnButtonPosition);
    menu->setName(kReturnMenuName);
    screen->addChild(menu, 2);
}

} // namespace standin
