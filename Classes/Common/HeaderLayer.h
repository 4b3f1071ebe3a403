// The title bar across the top of the full-screen lists: a black status strip, the
// design's coloured bar below it with a centred title, and up to four buttons (return,
// search, costume list, notification settings), each shown when its HeaderData entry is
// present.
//
//   auto* data = HeaderData::create();
//   data->setTitle("設定");
//   data->setOnTouchReturnButton([this] { removeFromParent(); });
//   addChild(HeaderLayer::create(data, HeaderLayer::WOOD), 200);
//
// The bar builds itself when it enters a scene. A button acts when the touch that
// pressed it is released on it less than 50 points from where it began; the return
// callback runs 0.01 s after that tap.
//
// Search: the search button fades the title and buttons out and a search box in (an
// edit box of at most 250 characters, a placeholder, a clear button, a loupe and a
// cancel button); the keyboard opens 0.01 s later. Every text change and every return
// key runs the search-input callback with the whole text, never with an empty one. The
// first tap outside the search box closes the keyboard and leaves the box as it is; only
// the cancel button ends the search (then the end-of-search callback runs). While the
// keyboard is in use, and for 0.1 s after each report, the bar swallows every touch; a
// 0.3 s touch block covers each change between the two states. The buttons faded out
// while searching take no touch until they are shown again.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "ui/EditBox.h"

namespace vantor {
class Action;
class Button;
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class Sprite;
}

class HeaderData;

class HeaderLayer : public vantor::Layer, public vantor::EditBoxDelegate {
public:
    enum DesignType : int { NORMAL = 0, GREEN = 1, WOOD = 2, WOOD_GACHA = 3 };

    /// Tags of the bar's parts: the bar's children, the bar back's children and the
    /// search box back's children.
    enum BarTag : int { TAG_BAR_BACK = 0, TAG_TOUCH_BLOCK = 8, TAG_STATUS_STRIP = 9, TAG_KEYBOARD_CLOSE = 10 };
    enum BackTag : int {
        TAG_TITLE = 1,
        TAG_RETURN = 2,
        TAG_SEARCH = 3,
        TAG_CANCEL = 4,
        TAG_SEARCH_BOX = 5,
        TAG_GACHA_OR_SETTINGS = 6
    };
    enum SearchBoxTag : int { TAG_EDIT_BOX = 0, TAG_PLACEHOLDER = 1 };

    static HeaderLayer* create(HeaderData* data, DesignType design);
    static HeaderLayer* create(HeaderData* data);
    virtual bool init(HeaderData* data, DesignType design);

    // Edit-box notifications.
    void editBoxEditingDidBegin(vantor::EditBox* editBox) override;
    void editBoxEditingDidEnd(vantor::EditBox* editBox) override;
    void editBoxTextChanged(vantor::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(vantor::EditBox* editBox) override;

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// Places the bar back at (0, 1280 - status strip height + offset); positive offsets
    /// slide it up behind the strip.
    void updateHeaderBackPositionYFromStanderd(float offset);

    /// The bar's fades: 0.2 s in or out under an exponential ease-out.
    static vantor::FiniteTimeAction* createAnimationShow();
    static vantor::FiniteTimeAction* createAnimationHide();

    // The bar's own steps.
    void createHeaderBack();
    void createTitle(const std::string& title);
    void addReturnFunction(const std::function<void()>& callback);
    void addSearchFunction(const std::function<void(std::string)>& onInput, const std::function<void()>& onEnd);
    void addGachaClothesListFunction(const std::function<void()>& callback);
    void addNotificationConfigureFunction(const std::function<void()>& callback);
    void showEditBoxSearch();
    void createSearchEndButton();
    void searchEnd();
    vantor::EditBox* createEditBox(const std::string& background, int maxLength, vantor::EditBox::InputMode mode);
    void execSearch(vantor::EditBox* editBox);
    void updatePlaceholder(const std::string& text);
    void createPlaceholder();
    void removePlaceholder();
    void appearModalLayer(float duration);
    void recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow);
    void showTitle();
    void hideTitle();
    void showReturnButton();
    void hideReturnButton();
    void showSearchButton();
    void hideSearchButton();
    void initEventListener();

    DesignType getDesignType() const { return _design_type; }
    HeaderData* getHeaderData() const { return _header_data; }
    bool isSearchNow() const { return _search_now_flg; }
    /// The bar back (null before entry).
    vantor::Sprite* getHeaderBack() const;
    /// The search box back, and the edit box inside it (null when not searching).
    vantor::Node* getSearchBoxBack() const;
    vantor::EditBox* getEditBox() const;

protected:
    HeaderLayer() = default;

private:
    /// Makes a bar button that acts on a tap (see the header comment).
    vantor::Button* makeButton(const std::string& image, const std::function<void()>& onTap);
    /// Opens the edit box's keyboard 0.01 s from now, when the box is still in the bar.
    void openEditBoxSoon();
    void showPart(vantor::Node* part, const vantor::Vec2& position);
    void hidePart(vantor::Node* part);
    float barMid() const;

    DesignType _design_type = NORMAL;
    HeaderData* _header_data = nullptr;  // a child
    bool _search_now_flg = false;
    std::function<void(std::string)> _on_input_search_box;
    std::function<void()> _on_end_search;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
