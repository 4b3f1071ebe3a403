// The row layout the friend screens share (the friend page, the recommended users list,
// the friend check-lists and the user search): rows ordered by their user names in UTF-8
// byte order (a name that begins another comes first; equal names keep their order), then
// stacked from the top of the scroll view's content.
//
//   std::vector<vantor::Node*> order = FriendListLayout::sortedByName(rows, nameOfRow);
//   _content_height = FriendListLayout::stackFromTop(order, _scroll_view, 720, true);
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vantor {
class Node;
class ScrollView;
}

class FriendListLayout {
public:
    /// A copy of rows, stably sorted by nameOf(row) in byte order.
    static std::vector<vantor::Node*> sortedByName(const std::vector<vantor::Node*>& rows,
                                                   const std::function<const std::string&(vantor::Node*)>& nameOf);

    /// Content height = the rows' heights added one by one, cut to a whole number after
    /// each addition (at least the view height, cut, when fillView); row i gets anchor
    /// (0, 1) at (0, height - the heights of the rows before it, each subtraction cut).
    /// The view's content size becomes (width, height), its offset (0, view - height) so
    /// the first row shows, its view size (720, current view height). Returns the height.
    static int stackFromTop(const std::vector<vantor::Node*>& order, vantor::ScrollView* view, float width, bool fillView);

private:
    FriendListLayout() = delete;
};
