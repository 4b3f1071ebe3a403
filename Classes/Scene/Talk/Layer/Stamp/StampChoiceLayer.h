// The stamp picker that a chat input bar opens in the footer (tag 10, z 10000; node name
// "StampChoiceLayer"). Laid out around x 0 from its bottom edge (the bar places it at x
// 360): the wide shade (z 0), the background "init/Talk/stamp/bk_stamp.png" (z 1, y scale
// 1.254777), the package strip (a horizontal scroll view 720 x 80 at y 0, z 3) with the
// shop button first, and the stamp grid (720 x 314 at y 80, z 4) in two rows filled
// column by column, 171 points apart from x 171 (top row y 321, bottom row y 161).
//
// On init it asks the area socket for the player's packages ("get_possession_stamp" with
// "[]"); the reply fills the strip and shows the first package. Without a package it shows
// "スタンプを所持していません" and a shop button instead. A tapped stamp hands its
// "stamp_list_id" to stampChosenCallback and closes the picker; either shop button opens
// the stamp shop in "FooterLayer" (z 5) when the touch begins, closes the keyboard and the
// picker. A touch that begins on the anchor (the input bar) is left to the bar; any other
// is swallowed and, unless it ends on the background while packages are shown, closes the
// picker. Closing waits 0.1 s and acts once.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json/json11.hpp"
#include "net/TalkSocketDelegate.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}
class ScrollAbleMenu;

class StampChoiceLayer : public vantor::Layer, public vantor::ScrollViewDelegate, public TalkSocketDelegate {
public:
    /// One package tab of the strip.
    class PackageBlockSprite : public vantor::Node {
    public:
        VANTOR_CREATE_FUNC(PackageBlockSprite)
        /// Takes the package's id, name, pictures and stamps; its highlight goes to owner.
        void setBlock(const json11::Json& package, StampChoiceLayer* owner);

        int getStampPackageListId() const { return _stamp_package_list_id; }
        const std::string& getName() const { return _name; }
        const json11::Json& getStampList() const { return _stamp_list; }
        /// The tab action: this package's stamps in the grid, only this tab highlighted.
        void select();

    protected:
        PackageBlockSprite() = default;

    private:
        int _stamp_package_list_id = 0;
        std::string _name;
        std::string _image_path_thumbnail_gray;
        json11::Json _stamp_list;
        StampChoiceLayer* _owner = nullptr;
        vantor::Sprite* _highlight = nullptr;
    };

    static constexpr float kBackgroundScaleY = 1.254777f;
    static constexpr float kColumnPitch = 171.f;
    static constexpr float kTopRowY = 321.f;
    static constexpr float kBottomRowY = 161.f;
    static constexpr int kShopZ = 5;
    static constexpr const char* kNoStampText = "スタンプを所持していません";

    static StampChoiceLayer* create(vantor::Sprite* anchor);
    virtual bool init(vantor::Sprite* anchor);

    void setCloseKeyBoardFunc(const std::function<void()>& callback) { _close_keyboard = callback; }
    /// Closes the picker 0.1 s later; only the first call acts.
    void removeDisplay();
    bool hasStamp() const { return !_tabs.empty(); }
    /// Rebuilds the grid with these stamps.
    void setStampScroll(const json11::Json& stampList);
    /// Hides every tab's highlight.
    void setupSelectedImage();

    virtual void scrollViewDidScroll(vantor::ScrollView* view) override;
    virtual void scrollViewDidZoom(vantor::ScrollView* view) override;
    void receiveGetPossessionStamp(std::string data) override;

    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    /// Gets the chosen stamp's id; set by the owner after create.
    std::function<void(int)> stampChosenCallback;

    // --- State (tests) ---
    bool isClosing() const { return _closing; }
    const std::vector<PackageBlockSprite*>& getTabs() const { return _tabs; }
    const std::vector<ScrollAbleMenu*>& getCells() const { return _cells; }
    const QelVector<vantor::Sprite*>& getHighlights() const { return _highlights; }
    int getTabWidth() const { return _tab_width; }
    int getGridWidth() const { return _grid_width; }
    vantor::ScrollView* getGridView() const { return _grid_view; }
    vantor::ScrollView* getTabView() const { return _tab_view; }
    vantor::Sprite* getBackground() const { return _background; }
    /// The stamp action of a stamp id (as a tap on its cell runs it).
    void chooseStamp(int stampId);
    /// Runs the shop action (as either shop button does when a touch begins on it).
    void openShop();

protected:
    StampChoiceLayer() = default;

private:
    friend class PackageBlockSprite;
    vantor::Node* makeShopButton(const char* picture);

    bool _closing = false;
    std::function<void()> _close_keyboard;
    vantor::Sprite* _anchor = nullptr;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::ScrollView* _grid_view = nullptr;
    vantor::ScrollView* _tab_view = nullptr;
    vantor::Layer* _grid_container = nullptr;
    vantor::Layer* _tab_container = nullptr;
    vantor::Sprite* _background = nullptr;
    int _tab_width = 0;
    int _grid_width = 0;
    QelVector<vantor::Sprite*> _highlights;
    std::vector<PackageBlockSprite*> _tabs;
    std::vector<ScrollAbleMenu*> _cells;
};
