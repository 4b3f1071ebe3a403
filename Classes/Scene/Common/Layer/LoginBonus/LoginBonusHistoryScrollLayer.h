// The table of one month's login-bonus rewards (in LoginBonusHistoryLayer): one row per
// reward with its day number, the date it was received and its name, in a vertical scroll
// view at (0, 356) of 720 x 497 (z 0, tag 0; container tag 1) that does not bounce and
// opens at the first entry. Rows alternate between the kind's even and odd row pictures;
// a month of fewer than 11 rewards is filled up with empty rows to 11, below the entries.
//
// Main thread only.
#pragma once

#include <vector>

#include "2d/Layer.h"
#include "json11.hpp"
#include "ui/ScrollView.h"

namespace vantor {
class Sprite;
}

class LoginBonusHistoryScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    static constexpr float kViewHeight = 497.f;
    static constexpr int kScrollViewTag = 0, kContainerTag = 1, kLabelTag = 2;
    /// The table always shows at least this many rows.
    static constexpr int kMinimumRows = 11;

    static LoginBonusHistoryScrollLayer* create(json11::Json list, int kind);
    ~LoginBonusHistoryScrollLayer() override;
    void onEnter() override;
    virtual bool init(json11::Json list, int kind);
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    const std::vector<vantor::Sprite*>& getRows() const { return _rows; }
    vantor::ScrollView* getScrollView() const { return _scroll_view; }
    int getRowCount() const { return _row_count; }

protected:
    LoginBonusHistoryScrollLayer() = default;

private:
    void createScrollView();
    vantor::Node* createList();

    int _columns = 1;
    int _kind = 3;
    std::vector<vantor::Sprite*> _rows;
    json11::Json _list;
    int _row_count = 0;
    float _row_height = 0.f;
    vantor::ScrollView* _scroll_view = nullptr;  // child
    bool _built = false;
};
