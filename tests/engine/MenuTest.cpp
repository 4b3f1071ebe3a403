// Menus and menu items: defaults, taps through the real dispatcher (activation on
// release inside), selection, disabled and hidden items, scaled parents, the item
// kinds' faces, and a subclass with its own listener.
#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "image/TextureCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "platform/FileUtils.h"
#include "text/Fonts.h"

using namespace vantor;
using namespace enginetest;

namespace {

/// A solid w x h sprite (no file).
Sprite* box(float w, float h) {
    // Setting a texture rectangle gives the sprite its size without an image, so hit areas and
    // face sizes can be tested without files.
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, w, h));
    return s;
}

// Each test starts with a running scene. Menus sit at its origin, and item callbacks, the
// catch-all listener and the polled selection write to one log, so comparing that log checks the
// order of events too.
class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
    }

    /// A 100x50 item at position p (its centre) in a menu at the origin, logging its taps.
    MenuItemSprite* item(const std::string& name, const Vec2& p) {
        // The callback outlives this call, so it copies the name instead of referring to the
        // parameter.
        auto* i = MenuItemSprite::create(box(100, 50), box(100, 50),
                                         [this, name](Ref*) { log.push_back("activate:" + name); });
        i->setName(name);
        i->setPosition(p);
        return i;
    }

    /// A swallowing catch-all listener under everything.
    void catchAll() {
        // At z -10 the layer lies below menus added at z 0, so they get a touch first. A "below"
        // entry therefore means that the touch was not swallowed above.
        Layer* back = Layer::create();
        scene->addChild(back, -10);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this](Touch*, Event*) {
            log.push_back("below");
            return true;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back);
    }

    Menu* menuWith(std::vector<MenuItem*> items) {
        Menu* m = Menu::createWithArray(items);
        // With the menu at the origin, the item positions are scene coordinates and can be
        // compared directly with the touch points.
        m->setPosition(0, 0);
        scene->addChild(m);
        return m;
    }

    // Not an owning pointer. Tests that reset the Director must assign the new scene before they
    // use it or call catchAll() or menuWith().
    Scene* scene = nullptr;
    TouchInjector touch;
};

} // namespace

TEST_F(MenuTest, DefaultsOfANewMenu) {
    MenuItem* a = MenuItem::create();
    MenuItem* b = MenuItem::create();
    // The null ends the argument list. Items get their place in it as local z, here 0 and 1, so
    // later items lie on top.
    Menu* m = Menu::create(a, b, nullptr);
    EXPECT_EQ(m->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(m->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(m->getContentSize(), Size(0, 0));
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_TRUE(m->isEnabled());
    EXPECT_EQ(m->getSelectedItem(), nullptr);
    EXPECT_EQ(m->getState(), Menu::State::Waiting);
    EXPECT_TRUE(m->isCascadeColorEnabled());
    EXPECT_TRUE(m->isCascadeOpacityEnabled());
    ASSERT_NE(m->getTouchListener(), nullptr);
    EXPECT_TRUE(m->getTouchListener()->isSwallowTouches());
    {
        LogCapture capture;
        EXPECT_EQ(Menu::create(a)->getChildrenCount(), 0u);  // a is already in the first menu
        EXPECT_TRUE(capture.contains("Assert failed"));
    }
    // The list stops at the first null, so the item after it is never added and the count is 1.
    EXPECT_EQ(Menu::create(MenuItem::create(), nullptr, MenuItem::create())->getChildrenCount(), 1u);
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // Item tag 1 inside menu tag 2.
    a->setTag(1);
    scene->addChild(m, 0, 2);
    EXPECT_EQ(scene->getChildByTag(2)->getChildByTag(1), a);
}

TEST_F(MenuTest, TapsActivateOnReleaseInsideTheSelectedItem) {
    // One touch event and its place; a case plays its steps in order through the injector.
    struct Step {
        enum Kind { Began, Moved, Ended, Cancelled } kind;
        Vec2 at;
    };
    struct Case {
        const char* title;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // The items are 100x50 around their centres: a covers 50..150 x 75..125 and b covers 250..350
    // x 75..125. The point (500, 500) misses both.
    const Vec2 onA(100, 100), onB(300, 100), outside(500, 500);
    const std::vector<Case> cases = {
        {"tap inside", {{Step::Began, onA}, {Step::Ended, onA}}, {"selected:a", "activate:a"}},
        {"release outside", {{Step::Began, onA}, {Step::Ended, outside}}, {"selected:a"}},
        {"drag off and back on", {{Step::Began, onA}, {Step::Moved, outside}, {Step::Moved, onA}, {Step::Ended, onA}},
         {"selected:a", "activate:a"}},
        {"selection follows the finger", {{Step::Began, onA}, {Step::Moved, onB}, {Step::Ended, onB}},
         {"selected:a", "selected:b", "activate:b"}},
        {"cancelled", {{Step::Began, onA}, {Step::Cancelled, onA}}, {"selected:a"}},
        {"began outside every item: not claimed", {{Step::Began, outside}, {Step::Ended, onA}}, {"below"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh Director per case keeps the menus and listeners of the previous case from
        // receiving these touches.
        Director::resetInstance();
        scene = runScene();
        catchAll();
        MenuItemSprite* a = item("a", onA);
        MenuItemSprite* b = item("b", onB);
        Menu* menu = menuWith({a, b});
        log.clear();
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Began: touch.began(s.at); break;
            case Step::Moved: touch.moved(s.at); break;
            case Step::Ended: touch.ended(s.at); break;
            case Step::Cancelled: touch.cancelled(s.at); break;
            }
            // Selection has no callback here, so it is read after each step and logged only if it
            // differs from the last entry. In "drag off and back on" the move outside logs nothing
            // and the return finds "selected:a" still last, which leaves one such entry. On
            // release the activation is logged inside touch.ended() and the selection is already
            // empty when it is read.
            if (menu->getSelectedItem()) {
                std::string line = "selected:" + menu->getSelectedItem()->getName();
                if (log.empty() || log.back() != line) log.push_back(line);
                EXPECT_TRUE(menu->getSelectedItem()->isSelected());
            }
        }
        EXPECT_EQ(log, c.expected);
        // However the touch ended, the menu must be ready for the next one, with no item left
        // looking pressed.
        EXPECT_EQ(menu->getState(), Menu::State::Waiting);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        EXPECT_FALSE(a->isSelected());
        EXPECT_FALSE(b->isSelected());
    }
}

TEST_F(MenuTest, WhatMakesAMenuRefuseATouch) {
    struct Case {
        const char* title;
        // Receives the menu, its item and the node that holds the menu, so a case can change one
        // level of the tree alone.
        std::function<void(Menu*, MenuItem*, Node*)> change;
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"plain", [](Menu*, MenuItem*, Node*) {}, true},
        {"item disabled", [](Menu*, MenuItem* i, Node*) { i->setEnabled(false); }, false},
        {"item invisible", [](Menu*, MenuItem* i, Node*) { i->setVisible(false); }, false},
        {"menu disabled", [](Menu* m, MenuItem*, Node*) { m->setEnabled(false); }, false},
        {"menu invisible", [](Menu* m, MenuItem*, Node*) { m->setVisible(false); }, false},
        {"an ancestor invisible", [](Menu*, MenuItem*, Node* holder) { holder->setVisible(false); }, false},
        {"an ancestor at scale 0", [](Menu*, MenuItem*, Node* holder) { holder->setScale(0.f); }, false},
        {"an ancestor scaled up: the hit area grows",
         [](Menu*, MenuItem* i, Node* holder) {
             // Unscaled, an item centred at (50, 50) would cover 0..100 x 25..75 and miss the tap
             // at (140, 120). A claimed touch thus shows that the ancestor's scale reaches the hit
             // test.
             holder->setScale(3.f);  // the 100x50 item at (100, 100) now spans 0..300 x 75..225 ...
             i->setPosition(50, 50);  // ... once centred at (50, 50): 0..300 x 75..225 in the world
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Director::resetInstance();
        scene = runScene();
        catchAll();
        // The extra node between scene and menu lets the ancestor cases change visibility and
        // scale without touching the catch-all layer.
        Node* holder = Node::create();
        scene->addChild(holder);
        MenuItemSprite* a = item("a", Vec2(100, 100));
        Menu* menu = Menu::create(a, nullptr);
        menu->setPosition(0, 0);
        holder->addChild(menu);
        c.change(menu, a, holder);
        log.clear();
        // The point is 40 right of and 20 above the item's centre, inside its 50..150 x 75..125
        // area. A claimed tap is also swallowed, so exactly one of the two log entries is
        // expected.
        touch.tap(Vec2(140, 120));
        EXPECT_EQ(log, c.claimed ? std::vector<std::string>{"activate:a"} : std::vector<std::string>{"below"});
    }
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    Layer* popup = Layer::create();
    scene->addChild(popup);
    auto* ok = MenuItemSprite::create(box(100, 50), nullptr, [&](Ref* sender) {
        // The sender has to be compared before the removal, while the popup still holds the menu
        // under tag 5.
        log.push_back(sender == popup->getChildByTag(5)->getChildren().at(0) ? "ok" : "other");
        popup->removeFromParent();
    });
    ok->setPosition(100, 100);
    Menu* menu = Menu::create(ok, nullptr);
    menu->setPosition(0, 0);
    popup->addChild(menu, 0, 5);
    // Keeps the menu alive after the callback has detached it, so its running state can still be
    // read below.
    RefPtr<Menu> hold(menu);
    touch.tap(Vec2(100, 100));
    EXPECT_EQ(log, std::vector<std::string>{"ok"});
    EXPECT_FALSE(hold->isRunning());
    // No catch-all is installed here, so zero means that removing the popup also took away the
    // menu's own listener.
    EXPECT_EQ(director()->getEventDispatcher()->getListenerCount(), 0u);
}

TEST_F(MenuTest, SpriteItemFacesFollowSelectionAndEnabledState) {
    Sprite* normal = box(80, 40);
    Sprite* pressed = box(80, 40);
    pressed->setColor(Color3B(180, 180, 180));
    Sprite* off = box(80, 40);
    auto* i = MenuItemSprite::create(normal, pressed, off);
    EXPECT_EQ(i->getContentSize(), Size(80, 40));
    // The item moves its face's anchor to the lower left corner, so the face starts at the item's
    // own origin.
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    // Visibility in the order normal, selected, disabled. Each state shows exactly one face.
    auto shown = [&] {
        return std::vector<bool>{normal->isVisible(), pressed->isVisible(), off->isVisible()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    i->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    i->unselected();
    i->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    i->setEnabled(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

    // Without a selected face the normal one stays; a disabled item never activates.
    int calls = 0;
    auto* plain = MenuItemSprite::create(box(10, 10), nullptr, [&](Ref*) { ++calls; });
    plain->selected();
    EXPECT_TRUE(plain->getNormalImage()->isVisible());
    plain->setEnabled(false);
    plain->activate();
    EXPECT_EQ(calls, 0);
    plain->setEnabled(true);
    plain->activate();
    EXPECT_EQ(calls, 1);
    // Adding 10 tells the callbacks apart: 1 + 10 = 11 means that only the new one ran, while
    // running both would give 12.
    plain->setCallback([&](Ref*) { calls += 10; });
    plain->activate();
    EXPECT_EQ(calls, 11);

    // The item cascades its tint and fade to its faces.
    i->setOpacity(100);
    EXPECT_EQ(normal->getDisplayedOpacity(), 100);

    // Replacing the normal face takes the new size.
    i->setNormalImage(box(30, 20));
    EXPECT_EQ(i->getContentSize(), Size(30, 20));
    EXPECT_EQ(normal->getParent(), nullptr);
}

TEST_F(MenuTest, ImageItemsFromFilesAndLabelItems) {
    media_test::TempDir dir;
    // The items below are created by bare file name, which is found through this search path.
    FileUtils::instance().setSearchPaths({dir.path().string()});
    media_test::writeFile(dir.file("bt_ok.png"), media_test::solidPng(120, 60, 255, 255, 255));
    auto* ok = MenuItemImage::create("bt_ok.png", "bt_ok.png");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getContentSize(), Size(120, 60));
    // One file used for two faces still gives two sprites, since a node can have only one parent.
    EXPECT_NE(ok->getNormalImage(), ok->getSelectedImage());
    EXPECT_EQ(ok->getDisabledImage(), nullptr);
    auto* missing = MenuItemImage::create("nope.png", "nope.png", "nope.png");
    ASSERT_NE(missing, nullptr);  // the item exists, without faces, and is hit by nothing
    EXPECT_EQ(missing->getNormalImage(), nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));

    // Must come before the label is measured. At size 76 the non-ASCII letter is then 76 wide,
    // whatever fonts are installed.
    Fonts::instance().setFakeMetrics(true);
    Label* close = Label::createWithSystemFont("×", "Helvetica", 76.f);
    close->setColor(Color3B(99, 70, 0));
    auto* item = MenuItemLabel::create(close, [this](Ref*) { log.push_back("close"); });
    EXPECT_EQ(item->getContentSize(), close->getContentSize());
    item->setAnchorPoint(Vec2(1, 0.5f));
    item->setString("ab");
    // With fake metrics an ASCII letter is half the font size wide, so "ab" takes 2 * 38 = 76, and
    // a line is 1.2 times the size high.
    EXPECT_EQ(item->getContentSize(), Size(76, 76 * 1.2f));
    item->setEnabled(false);
    // Disabling replaces the label's own colour with grey, and enabling brings back the colour it
    // had before.
    EXPECT_EQ(close->getColor(), Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(close->getColor(), Color3B(99, 70, 0));
    item->setColor(Color3B(255, 0, 255));  // the item's tint reaches the label
    // Each channel is multiplied by the item's and divided by 255: green becomes 70 * 0 / 255 = 0,
    // while red stays 99.
    EXPECT_EQ(close->getDisplayedColor(), Color3B(99, 0, 0));

    Menu* menu = menuWith({item});
    item->setPosition(300, 300);  // anchor (1, 0.5): the label spans 224..300 x 254.4..345.6
    touch.tap(Vec2(250, 300));
    // x 310 lies beyond the right edge at 300, so only the first tap activates the item.
    touch.tap(Vec2(310, 300));
    EXPECT_EQ(log, std::vector<std::string>{"close"});
    EXPECT_EQ(menu->getChildrenCount(), 1u);
    // These objects are shared by the whole process. Without the resets, later tests would inherit
    // the fake metrics, the cached textures and a search path to a deleted folder.
    FileUtils::instance().reset();
    TextureCache::instance().reset();
    Fonts::instance().reset();
}

TEST_F(MenuTest, ItemsLineUpHorizontallyWithPadding) {
    MenuItem* a = MenuItemSprite::create(box(100, 50), nullptr);
    MenuItem* b = MenuItemSprite::create(box(60, 50), nullptr);
    b->setScaleX(2.f);
    Menu* m = Menu::create(a, b, nullptr);
    m->alignItemsHorizontallyWithPadding(30);  // total 100 + 30 + 120 = 250
    // The row is centred on the menu's origin and starts at -125. Item a is centred at -125 + 50 =
    // -75 and b at -125 + 100 + 30 + 60 = 65; b counts with its scaled width.
    EXPECT_EQ(a->getPosition(), Vec2(-75, 0));
    EXPECT_EQ(b->getPosition(), Vec2(65, 0));
}

namespace {

// A menu that sets its fields itself and installs a non-swallowing listener that calls
// the base handlers, as the game's scrolling menu does.
class PassThroughMenu : public Menu {
public:
    // Until autorelease() the new menu belongs to this function, so a failed init must delete it.
    static PassThroughMenu* create(MenuItem* item) {
        auto* m = new PassThroughMenu();
        if (!m->initWithArray({item})) {
            delete m;
            return nullptr;
        }
        m->autorelease();
        return m;
    }
    bool initWithArray(const std::vector<MenuItem*>& items) override {
        // Calls the layer's init and not Menu::initWithArray, which would install the base's
        // swallowing listener. The fields that the base handlers rely on must therefore be set
        // here.
        if (!Layer::init()) return false;
        enabled_ = true;
        setIgnoreAnchorPointForPosition(false);
        setContentSize(Size::ZERO);
        for (size_t i = 0; i < items.size(); ++i) addChild(items[i], static_cast<int>(i));
        selectedItem_.reset();
        state_ = State::Waiting;
        listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(false);
        // The lambdas name the base handlers explicitly and hold a plain pointer to the menu, so
        // the listener does not keep it alive. No move handler is set, so dragging does not change
        // the selection.
        listener->onTouchBegan = [this](Touch* t, Event* e) { return Menu::onTouchBegan(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { Menu::onTouchEnded(t, e); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(), this);
        return true;
    }
    RefPtr<EventListenerTouchOneByOne> listener;
};

} // namespace

TEST_F(MenuTest, SubclassWithItsOwnListenerUsesTheBaseHandlers) {
    catchAll();
    PassThroughMenu* m = PassThroughMenu::create(item("row", Vec2(100, 100)));
    m->setPosition(0, 0);
    scene->addChild(m);
    EXPECT_EQ(m->getTouchListener(), nullptr);
    touch.began(Vec2(100, 100));
    EXPECT_EQ(m->getState(), Menu::State::Tracking);
    // The camera is checked between press and release, while the touch is being tracked.
    EXPECT_EQ(m->getSelectedWithCamera(), scene->getDefaultCamera());
    // The press reaches both listeners, but the item activates only on release, which is why
    // "below" comes first in the log.
    touch.ended(Vec2(100, 100));
    // Not swallowed: the listener below saw the touch too.
    EXPECT_EQ(log, (std::vector<std::string>{"below", "activate:row"}));
}
