// The present box ("プレゼント一覧"), opened by the footer as its content at z 1, tag 1: the
// presents the server holds for the player, one page at a time, each with its receive
// button, and a button that receives the whole page. On entry it asks
// "present/get_present_list.php?a=a" for page 1; every list reply replaces the page's nodes
// (tags 4 to 10: the list, its scroll bar, the page plate, both arrows, the page label and
// the receive-all button). The arrows are enabled only by the reply's "has_next_page" and
// "has_prev_page" and ask for the page beside the current one.
//
// Both receives are granting requests: they carry a request token that their resends keep,
// so a reply lost after the server granted them never grants again (above all receive-all,
// whose resend would otherwise take the presents that moved up into the page). While one
// runs a tap-blocking layer (z 12, tag 13) covers the box; its answer shows in an OK popup
// (z 11, tag 12), and only a success reloads the page.
//
// A list error shows its text in a panel in place of the list; while no list is shown a tap
// on the background closes the box, as does the header's return button at any time.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

namespace vantor {
class Sprite;
}

class PresentListLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr int kShadowZ = 0, kShadowTag = 0;
    static constexpr int kErrorPanelZ = 2, kErrorLabelTag = 3;
    static constexpr int kListZ = 3, kListTag = 4;
    static constexpr int kScrollBarZ = 4, kScrollBarTag = 5;
    static constexpr int kPageBackZ = 5, kPageBackTag = 6;
    static constexpr int kNextZ = 6, kNextTag = 7;
    static constexpr int kPrevZ = 7, kPrevTag = 8;
    static constexpr int kPageLabelZ = 8, kPageLabelTag = 9;
    static constexpr int kAllReceiveZ = 9, kAllReceiveTag = 10;
    static constexpr int kHeaderZ = 10, kHeaderTag = 11;
    static constexpr int kPopupZ = 11, kPopupTag = 12;
    static constexpr int kModalZ = 12, kModalTag = 13;
    static constexpr int kContainerTag = 2, kRowTag = 1;
    static constexpr float kListY = 188.f;
    static constexpr float kViewHeight = 1280.f - 188.f - 108.f;
    static constexpr float kRowGap = 8.f;
    /// A button release this far or farther from its touch-down is a drag, not a press.
    static constexpr float kTapDistance = 50.f;

    /// A new autoreleased box; null when init fails.
    VANTOR_CREATE_FUNC(PresentListLayer)
    ~PresentListLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void initEventListener();
    void createShadow();
    void getPresentListRequest(int page);
    void getPresentListCallback(const std::string& text);
    void receiveSpecificOnePresentRequest(const std::string& naviPresentLogId);
    void receiveAllPresentInOnePageRequest(int page);
    void receiveSpecificOnePresentCallback(const std::string& text);
    void receiveAllPresentInOnePageCallback(const std::string& text);

    void createPresentItemList(const json11::Json& list);
    vantor::ScrollView* createVerticalScrollView(vantor::Node* container, float contentHeight, float viewHeight);
    vantor::Sprite* createPresentItem(const json11::Json& present);
    void createPageBack();
    void createButtonAllReceive();
    void createPageLabel(int current, int last);
    void createNextButton(bool enabled);
    void createPrevButton(bool enabled);
    void createModalLayer();
    void removeModalLayer();

    int getCurrentPage() const { return currentPage; }
    bool getIsListShown() const { return isListShown; }
    /// The token of the last receive sent ("" before the first).
    const std::string& getLastRequestToken() const { return lastRequestToken; }

protected:
    PresentListLayer() = default;

private:
    void showReceiveReply(const std::string& text, int popupSize);
    /// A button that runs action on a release less than 50 points from its touch-down.
    void onPress(vantor::Node* button, const std::function<void()>& action);

    int currentPage = 1;
    bool isListShown = false;
    vantor::Sprite* shadowSprite = nullptr;  // a child
    std::string lastRequestToken;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
