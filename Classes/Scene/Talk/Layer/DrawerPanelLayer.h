// The frame of the white panels that open over the chat drawer's pages (the friend
// check-lists, the group check-lists, the recommended users and the user search): a
// 720 x 1100 panel with the drawer's shadow under it, the green header strip at y 1093
// with the screen's title and its one button, and a vertical list whose top edge lies a
// given distance under the top of the 1280-high screen. The panel takes every touch that
// begins on it and none outside it.
//
// The opener puts the screen on the drawer's page layer and its scrollLayers; the drawer
// then sizes the list. Closing takes the screen off the drawer's stack, removes the bar
// named "<node name>_node" from the drawer's page container (when the screen has one) and
// removes the screen.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "Common/CommonScrollLayer.h"
#include "math/Math.h"

namespace vantor {
class Label;
class MenuItem;
class Sprite;
}
class TalkScene;

class DrawerPanelLayer : public CommonScrollLayer {
public:
    static constexpr float kPanelWidth = 720.f;
    static constexpr float kPanelHeight = 1100.f;
    static constexpr int kNoticeZ = 21;

    /// Off the drawer's stack, the bar out of the page container, the screen out of its parent.
    virtual void close();

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    /// "<node name>_node".
    std::string barName() const { return getName() + "_node"; }
    vantor::Sprite* getPanel() const { return _panel; }
    vantor::Label* getTitleLabel() const { return _title_label; }
    /// The header's button (close or return).
    vantor::MenuItem* getHeaderButton() const { return _header_button; }

protected:
    DrawerPanelLayer() = default;

    /// The header's look: its strip picture, the title's size and colour, the button's
    /// picture and x. Tapping the button closes the screen.
    struct Header {
        const char* strip;
        float titleSize;
        vantor::Color4B titleColour;
        const char* button;
        float buttonX;
    };
    /// The dark title on the plain green strip with the close button on the right.
    static Header closingHeader();
    /// The white title on the header picture with the return button on the left.
    static Header returningHeader();

    /// The creation step: node name, the swallowing listener, the list (its top listTop
    /// under the screen's top), the panel, the shadow and the header.
    bool initPanel(const std::string& nodeName, float listTop, const std::string& title, const Header& header);
    /// The drawer this screen is in, or null.
    TalkScene* drawer() const;
    /// Has the drawer size every open list; when that changed this list's view height,
    /// layOut runs again so the first row shows at the top of the panel (the first layout
    /// met the engine's default view height).
    void fitToDrawer(const std::function<void()>& layOut);
    /// An OK popup with text on the parent of the drawer (the town), at kNoticeZ.
    void notice(const std::string& text);

private:
    vantor::Sprite* _panel = nullptr;
    vantor::Label* _title_label = nullptr;
    vantor::MenuItem* _header_button = nullptr;
};
