/*
 * Builds the month's reward table once, on first entry. init keeps the JSON list and the kind, and
 * onEnter leads through createScrollView to createList, which makes one picture row per entry with
 * three labels and then the empty filler rows. createList also records the height of the first row
 * made. createScrollView needs that height to size the content and to open the view at the top
 * entry.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryScrollLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"

LoginBonusHistoryScrollLayer* LoginBonusHistoryScrollLayer::create(json11::Json list, int kind) {
    auto* layer = new LoginBonusHistoryScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(list), kind));
}

LoginBonusHistoryScrollLayer::~LoginBonusHistoryScrollLayer() {
    // The delegate is this layer, so a scroll view that something else keeps alive must not go on
    // calling it.
    if (_scroll_view != nullptr) _scroll_view->setDelegate(nullptr);
}

bool LoginBonusHistoryScrollLayer::init(json11::Json list, int kind) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusHistoryScrollLayer::init()");
    _list = std::move(list);
    _kind = kind;
    // With _columns at 1 this is the number of entries. Filler rows are not counted, so they never
    // add to the scrolling height.
    _row_count = countJsonData(_list) / _columns;
    return true;
}

void LoginBonusHistoryScrollLayer::onEnter() {
    Layer::onEnter();
    if (_built) return;
    _built = true;
    createScrollView();
}

vantor::Node* LoginBonusHistoryScrollLayer::createList() {
    const LoginBonusHistoryLayer::KindArt& art = LoginBonusHistoryLayer::artOf(_kind);
    vantor::Layer* container = vantor::Layer::create();
    const int n = countJsonData(_list);
    // Node coordinates grow upwards, so the counter runs down to put entry 0 on top. addRow lowers
    // it before use: with 3 entries and rows 50 high, the centres are at 125, 75 and 25, and the
    // first filler follows at -25.
    int rowCounter = n + 1;
    auto addRow = [&](int i) -> vantor::Sprite* {
        --rowCounter;
        vantor::Sprite* row = vantor::Sprite::create(i % 2 == 0 ? art.evenRow : art.oddRow);
        // The counter has already gone down, so a picture that fails to load leaves a gap and the
        // later rows keep their places.
        if (row == nullptr) return nullptr;
        const float h = row->getContentSize().height;
        if (_row_height == 0.f) _row_height = h;
        row->setPosition(360.f, rowCounter * h - h / 2);
        container->addChild(row, 2);
        _rows.push_back(row);
        return row;
    };
    for (int i = 0; i < n; ++i) {
        vantor::Sprite* row = addRow(i);
        if (row == nullptr) continue;
        // The list is an object keyed "0", "1" and so on, not an array. In json11 a missing key or
        // a value that is no string reads as "", which gives an empty cell.
        const json11::Json& entry = _list[toString(i)];
        const float h = row->getContentSize().height;
        struct Cell {
            const char* key;
            float x;
            bool left;
        };
        for (const Cell& c : {Cell{"no", 40.f, false}, Cell{"date", 163.f, false}, Cell{"reward_name", 260.f, true}}) {
            vantor::Label* label =
                QELFontUtil::createWithTTFBySystemFontArgument(entry[c.key].string_value(), "Helvetica", 27);
            label->setTextColor(art.rowTextColor);
            label->enableOutline(vantor::Color4B(255, 255, 255, 255), 1);
            label->setHorizontalAlignment(c.left ? vantor::TextHAlignment::Left : vantor::TextHAlignment::Center);
            label->setAnchorPoint(c.left ? vantor::Vec2(0.f, 0.5f) : vantor::Vec2(0.5f, 0.5f));
            label->setPosition(c.x, h / 2);
            // All three labels of a row share this tag, so the tag alone cannot tell them apart.
            row->addChild(label, 3, kLabelTag);
        }
    }
    // Fillers carry on the index, which keeps the even and odd pictures alternating. They lie
    // below y = 0, outside the content height.
    for (int i = n; i < kMinimumRows; ++i) addRow(i);
    return container;
}

void LoginBonusHistoryScrollLayer::createScrollView() {
    vantor::Node* container = createList();
    // Must come after createList, which sets _row_height. One height serves for all rows, so the
    // even and odd pictures need to be equally high.
    const float contentHeight = _row_count * _row_height;
    _scroll_view = vantor::ScrollView::create(vantor::Size(720.f, kViewHeight), container);
    _scroll_view->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    _scroll_view->setPosition(0.f, 356.f);
    _scroll_view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    _scroll_view->setBounceable(false);
    _scroll_view->setDelegate(this);
    container->setTag(kContainerTag);
    _scroll_view->setContentSize(vantor::Size(720.f, contentHeight));
    // Lines up the top of the content with the top of the view: 20 rows of 50 are 1000 high and
    // give 497 - 1000 = -503. With 3 rows the offset is 347, and the fillers take up the space
    // beneath.
    _scroll_view->setContentOffset(vantor::Vec2(0.f, kViewHeight - contentHeight), false);
    addChild(_scroll_view, 0, kScrollViewTag);
}

void LoginBonusHistoryScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void LoginBonusHistoryScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
