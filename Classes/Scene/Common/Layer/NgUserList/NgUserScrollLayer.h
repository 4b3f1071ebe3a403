// The block list's rows: the records sorted by their last update date (compared as text),
// in a vertical scroll view at (0, 75) of the list's width and height - 193 (tag 1; its
// container tag 2). Rows are kept only for the window [near - 2n, near + n] of record
// indexes, near being the record at the view's lower edge and n the rows per view; the
// window is recomputed when the list is built and after a net scroll of more than one view
// height, so at most 3n + 1 rows exist however long the list is. Rows are not reused: one
// that leaves the window is destroyed and made anew when it comes back.
//
// Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "2d/Layer.h"
#include "ui/ScrollView.h"

namespace vantor {
class EventListenerTouchOneByOne;
}

class NgUserCellData;

class NgUserScrollLayer : public vantor::Layer, public vantor::ScrollViewDelegate {
public:
    enum SortCondition : int { OLDEST_FIRST = 0, NEWEST_FIRST = 1 };
    using TapCallback = std::function<void(NgUserCellData*, bool)>;
    using Comparator = std::function<bool(const NgUserCellData*, const NgUserCellData*)>;

    static constexpr int kScrollViewTag = 1, kContainerTag = 2;
    static constexpr float kRowHeight = 90.f, kTopMargin = 63.f, kViewBottom = 75.f, kViewInset = 193.f;

    static NgUserScrollLayer* create(const std::vector<NgUserCellData*>& records, TapCallback on_tap);
    virtual bool init(const std::vector<NgUserCellData*>& records, TapCallback on_tap);

    void onEnter() override;

    /// Sorts the records for condition and builds the view anew at its top.
    void createNgUserCellBySortCondition(SortCondition condition);
    /// The order of condition; empty for any other value.
    static Comparator getSortAlgorithmBySortCondition(SortCondition condition);

    vantor::ScrollView* createScrollView();
    int cellCountInView(vantor::ScrollView* view) const;
    int cellIndexOfNearLowerEndOfView(float y) const;
    float cellIndexToLowerEndPositionYToContainer(int index) const;
    void updateCell(vantor::ScrollView* view);
    void updateCellByIndexes(const std::vector<int>& indexes);
    bool needsCellUpdate(vantor::ScrollView* view);

    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    void onTouchNgUserCellSprite(NgUserCellData* data, bool on_release_button);

    const std::vector<NgUserCellData*>& getRecords() const { return _records; }
    vantor::ScrollView* getScrollView() const;
    /// The record indexes that have a row, ascending.
    std::vector<int> rowIndexes() const;
    /// Rows made and destroyed since the list was created.
    int rowsMade() const { return _rows_made; }
    int rowsDestroyed() const { return _rows_destroyed; }

protected:
    NgUserScrollLayer() = default;

private:
    void initEventListener();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    std::vector<NgUserCellData*> _records;
    float _last_offset = 0.f;
    float _scrolled_distance = 0.f;
    int _cells_in_view = 0;
    TapCallback _on_tap;
    int _rows_made = 0;
    int _rows_destroyed = 0;
};
