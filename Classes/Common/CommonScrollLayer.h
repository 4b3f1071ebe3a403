// The base of the full-screen list pages (the talk list, area chat and chat room panes,
// the talk-group screens and the friend screens): a layer that is its scroll view's
// delegate and holds its touch listener, the scroll view, the scrolled container, the
// row nodes and the height of the laid-out rows.
//
// Each page fills the listener, the scroll view and the container in its own init
// (calling the layer's own initialisation) and implements the touch and scroll
// operations. The rows sequence holds plain pointers; the rows belong to the container.
#pragma once

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
}

class CommonScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override = 0;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override = 0;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override = 0;
    /// The layer's initialisation; the two numbers are not used.
    virtual bool init(int width, int height);
    void scrollViewDidScroll(vantor::ScrollView* view) override = 0;
    void scrollViewDidZoom(vantor::ScrollView* view) override = 0;

    /// What the talk drawer switches and sizes: null until the page has made them.
    vantor::EventListenerTouchOneByOne* getTouchListener() const { return _touch_listener; }
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    int getContentHeight() const { return _content_height; }

protected:
    CommonScrollLayer() = default;
    ~CommonScrollLayer() override = default;

    /// For a page's init: a one-by-one listener bound to the page's touch handlers (not
    /// swallowing, registered on the page), a vertical scroll view of viewSize with this
    /// page as its delegate, and the container layer inside it.
    void makeListAndListener(const vantor::Size& viewSize);
    /// For the chat drawer's pages: the same listener (not swallowing), and a vertical,
    /// non-bouncing scroll view 720 wide whose top-left corner stands at (0, top), its
    /// container anchored at its top-left, added at z 10. The drawer sizes it later.
    void makeTopAnchoredList(float top);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::ScrollView* _scroll_view = nullptr;
    vantor::Layer* _container = nullptr;
    QelVector<vantor::Node*> _rows;
    int _content_height = 0;
};
