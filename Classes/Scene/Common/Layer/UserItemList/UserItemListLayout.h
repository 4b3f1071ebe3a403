// The layout the owned-item list and the end-date list share: rows stacked upward from
// the bottom of the content with 8 points between them (entry "0" lowest), in a vertical
// scroll view of 720 x 1097 at (0, 75) that opens at the top of the content, with a
// vertical bar of length 1087 at (714, 620) kept in step by the owner's scroll handler.
//
// Every row starts from the same base: the background "init/Footer/Menu/UserItemList/
// list_item.png" (the row's size), the item's picture from "item_image_path" centred at
// (83, 84) and the "name_and_count" text at (170, 100). A picture path that is absolute
// or holds ".." is refused (the row shows no picture), as is one that cannot be loaded.
//
// Children of the owner (z, tag): scroll view (3, 4), bar (4, 5); inside the view the
// row container (tag 3), each row at z 2, tag 1.
#pragma once

#include <functional>

#include "json11.hpp"

namespace vantor {
class Layer;
class Node;
class ScrollView;
class ScrollViewDelegate;
class Sprite;
}

namespace useritemlist {

constexpr int kBackgroundTag = 0, kBackgroundZ = 0;
constexpr int kRowTag = 1, kRowZ = 2;
constexpr int kContainerTag = 3;
constexpr int kScrollViewTag = 4, kScrollViewZ = 3;
constexpr int kScrollBarTag = 5, kScrollBarZ = 4;
constexpr int kHeaderTag = 6, kHeaderZ = 5;
constexpr float kRowGap = 8.f;
constexpr float kViewHeight = 1097.f;

/// Adds the background "init/Common/blur_back.png" (anchor (0.5, 0) at (360, 0)).
void createShadow(vantor::Layer* owner);
/// Adds the wooden title bar whose return button removes owner from its parent.
void createHeader(vantor::Layer* owner, const char* title);
/// Builds the rows of list with makeRow and adds the scroll view and its bar to owner.
void createUserItemList(vantor::Layer* owner, vantor::ScrollViewDelegate* delegate, const json11::Json& list,
                        const std::function<vantor::Sprite*(const json11::Json&)>& makeRow);
/// The scroll view over container: view 720 x viewHeight, vertical, bouncing, opening at
/// the top (offset (0, viewHeight - contentHeight)).
vantor::ScrollView* createVerticalScrollView(vantor::ScrollViewDelegate* delegate, vantor::Node* container,
                                             float contentHeight, float viewHeight);
/// The row base (background, picture, name and count); null when the background is missing.
vantor::Sprite* createRowBase(const json11::Json& row);
/// The owner's bar (tag 5) follows the view.
void updateScrollBar(vantor::Layer* owner, vantor::ScrollView* view);

} // namespace useritemlist
