/*
 * Keeps the block list's records sorted and builds row sprites only for those in or near the
 * visible part. init takes the records as children; onEnter or a tab then calls
 * createNgUserCellBySortCondition, which sorts them and starts a new scroll view. As the view
 * moves, scrollViewDidScroll adds up the distance, and past one view height updateCell picks a
 * window of indexes for updateCellByIndexes to fill. An index into _records is the shared key: it
 * sets a row's place in the container and is its tag. Sorting changes what an index means, so the
 * old rows must go with it.
 */
#include "Scene/Common/Layer/NgUserList/NgUserScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellSprite.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

namespace {

// Byte-wise over the shorter length, the shorter text first when those bytes are equal.
bool textLess(const std::string& a, const std::string& b) {
    // "10" sorts before "9" because the first bytes decide, and "ab" before "abc" by length. An
    // empty text makes n 0 and comes before any other text.
    const size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    return c != 0 ? c < 0 : a.size() < b.size();
}

} // namespace

NgUserScrollLayer* NgUserScrollLayer::create(const std::vector<NgUserCellData*>& records, TapCallback on_tap) {
    auto* layer = new NgUserScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(records, std::move(on_tap)));
}

bool NgUserScrollLayer::init(const std::vector<NgUserCellData*>& records, TapCallback on_tap) {
    if (!Layer::init()) return false;
    for (NgUserCellData* record : records) {
        if (record == nullptr) continue;
        // The records are nodes only so that addChild can keep them alive; they draw nothing. Null
        // entries are skipped, so later code can use _records without null checks.
        record->setVisible(false);
        addChild(record);
        _records.push_back(record);
    }
    _on_tap = std::move(on_tap);
    return true;
}

void NgUserScrollLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    createNgUserCellBySortCondition(NEWEST_FIRST);
}

void NgUserScrollLayer::initEventListener() {
    if (_touch_listener != nullptr) return;
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    _touch_listener->setSwallowTouches(false);
    _touch_listener->onTouchBegan = [](vantor::Touch*, vantor::Event*) {
        QelConsoleUtil::Log("touch NgUserScrollLayer!");
        return true;
    };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
}

NgUserScrollLayer::Comparator NgUserScrollLayer::getSortAlgorithmBySortCondition(SortCondition condition) {
    switch (condition) {
    case OLDEST_FIRST:
        return [](const NgUserCellData* a, const NgUserCellData* b) {
            return textLess(a->getLastUpdateDate(), b->getLastUpdateDate());
        };
    case NEWEST_FIRST:
        return [](const NgUserCellData* a, const NgUserCellData* b) {
            return textLess(b->getLastUpdateDate(), a->getLastUpdateDate());
        };
    }
    // An unknown condition gives an empty function, which the caller tests before sorting, so the
    // records then keep their order.
    return {};
}

void NgUserScrollLayer::createNgUserCellBySortCondition(SortCondition condition) {
    if (vantor::Node* old = getChildByTag(kScrollViewTag)) {
        // Rows that leave with the old view are counted here and single removals in
        // updateCellByIndexes, so _rows_made minus _rows_destroyed stays the number of rows
        // present.
        _rows_destroyed += static_cast<int>(old->getChildByTag(kContainerTag) != nullptr
                                                ? old->getChildByTag(kContainerTag)->getChildrenCount()
                                                : 0);
        old->removeFromParentAndCleanup(true);
    }
    // std::sort is not stable, so records with equal dates may come in any order.
    if (Comparator less = getSortAlgorithmBySortCondition(condition)) std::sort(_records.begin(), _records.end(), less);
    vantor::ScrollView* view = createScrollView();
    addChild(view, 0, kScrollViewTag);
    // updateCell reads _cells_in_view and finds the view by its tag, so both the addChild and this
    // line must come before it.
    _cells_in_view = cellCountInView(view);
    updateCell(view);
}

vantor::ScrollView* NgUserScrollLayer::createScrollView() {
    const vantor::Size size = getContentSize();
    const float view_height = size.height - kViewInset;
    auto* view = vantor::ScrollView::create(vantor::Size(size.width, view_height));
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(vantor::Vec2(0, 0));
    view->setPosition(vantor::Vec2(0, kViewBottom));
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(this);
    auto* container = vantor::Layer::create();
    container->setTag(kContainerTag);
    view->setContainer(container);
    // The height decides the starting offset below. A view of 1000 with content of 3000 starts at
    // -2000, which shows the top and so the first record; content of 400 starts at +600 and hangs
    // from the view's upper edge.
    const float content_height = kRowHeight * static_cast<float>(_records.size()) + kTopMargin;
    view->setContentSize(vantor::Size(size.width, content_height));
    // The first notice comes now, before the view is a child: it moves the offsets only.
    view->setContentOffset(vantor::Vec2(0, view_height - content_height), false);
    return view;
}

int NgUserScrollLayer::cellCountInView(vantor::ScrollView* view) const {
    if (view == nullptr) return 0;
    // Rounded up so that a partly visible row counts: a view 6.2 rows high gives 7.
    return static_cast<int>(std::ceil(view->getViewSize().height / kRowHeight));
}

int NgUserScrollLayer::cellIndexOfNearLowerEndOfView(float y) const {
    // Index 0 is at the top while y is measured from the bottom. With 10 records and y at 2.5 row
    // heights the result is 7, the row crossing the view's lower edge; y 0 gives 10, one past the
    // last, which updateCell clamps.
    return static_cast<int>(static_cast<float>(_records.size()) - y / kRowHeight);
}

float NgUserScrollLayer::cellIndexToLowerEndPositionYToContainer(int index) const {
    // With 10 records, index 0 has its lower edge at 9 row heights and index 9 at 0.
    return static_cast<float>(static_cast<int>(_records.size()) - index - 1) * kRowHeight;
}

bool NgUserScrollLayer::needsCellUpdate(vantor::ScrollView* view) {
    if (view == nullptr || view->getChildByTag(kContainerTag) == nullptr) return false;
    const float y = view->getContentOffset().y;
    // The distance is signed, so scrolling 600 one way and 600 back adds up to 0 and rebuilds
    // nothing.
    _scrolled_distance += _last_offset - y;
    _last_offset = y;
    if (std::fabs(_scrolled_distance) > view->getViewSize().height) {
        _scrolled_distance = 0.f;
        return true;
    }
    return false;
}

void NgUserScrollLayer::updateCell(vantor::ScrollView* view) {
    if (view == nullptr || view->getChildByTag(kContainerTag) == nullptr || _records.empty()) return;
    const int count = static_cast<int>(_records.size());
    const int near = cellIndexOfNearLowerEndOfView(std::fabs(view->getContentOffset().y));
    const int n = _cells_in_view;
    // Rows near - n to near are about what is visible, and the window adds one view height on each
    // side. With near 20 and n 7 it runs from 6 to 27, cut to the existing indexes. That reserve
    // covers the scrolling needsCellUpdate lets pass before the next update.
    const int first = std::max(near - 2 * n, 0);
    const int last = std::min(near + n, count - 1);
    std::vector<int> window;
    for (int i = first; i <= last; ++i) window.push_back(i);
    updateCellByIndexes(window);
}

void NgUserScrollLayer::updateCellByIndexes(const std::vector<int>& indexes) {
    vantor::Node* view = getChildByTag(kScrollViewTag);
    vantor::Node* container = view != nullptr ? view->getChildByTag(kContainerTag) : nullptr;
    if (container == nullptr) return;
    const std::unordered_set<int> wanted(indexes.begin(), indexes.end());
    std::unordered_set<int> present;
    const auto rows = container->getChildren();  // a copy: rows leave while we walk
    for (vantor::Node* row : rows) {
        if (wanted.count(row->getTag()) == 0) {
            QelConsoleUtil::Log("cresate_indexesに含まれない作成対象ではないindexなので削除");
            row->removeFromParentAndCleanup(true);
            ++_rows_destroyed;
        } else {
            present.insert(row->getTag());
        }
    }
    for (int index : indexes) {
        // Rows kept from the last window are not built again, which spares them a new thumbnail
        // request.
        if (present.count(index) != 0 || index < 0 || index >= static_cast<int>(_records.size())) continue;
        NgUserCellSprite* row = NgUserCellSprite::create(
            [this](NgUserCellData* data, bool on_release) { onTouchNgUserCellSprite(data, on_release); }, _records[index]);
        // A row whose picture fails to load leaves a gap; its index is not present, so the next
        // update tries again.
        if (row == nullptr) continue;
        row->setAnchorPoint(vantor::Vec2(0.5f, 0));
        row->setPosition(vantor::Vec2(360, cellIndexToLowerEndPositionYToContainer(index)));
        row->setCascadeOpacityEnabled(true);
        container->addChild(row, 0, index);
        ++_rows_made;
    }
}

void NgUserScrollLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    if (needsCellUpdate(view)) updateCell(view);
}

void NgUserScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void NgUserScrollLayer::onTouchNgUserCellSprite(NgUserCellData* data, bool on_release_button) {
    QelConsoleUtil::Log("NgUserScrollLayer::onTouchNgUserCellSprite release=%d", on_release_button ? 1 : 0);
    if (_on_tap) _on_tap(data, on_release_button);
}

vantor::ScrollView* NgUserScrollLayer::getScrollView() const {
    return dynamic_cast<vantor::ScrollView*>(getChildByTag(kScrollViewTag));
}

std::vector<int> NgUserScrollLayer::rowIndexes() const {
    std::vector<int> out;
    vantor::ScrollView* view = getScrollView();
    vantor::Node* container = view != nullptr ? view->getChildByTag(kContainerTag) : nullptr;
    if (container == nullptr) return out;
    for (vantor::Node* row : container->getChildren()) out.push_back(row->getTag());
    // Rows are added as scrolling needs them, so child order is not index order.
    std::sort(out.begin(), out.end());
    return out;
}
