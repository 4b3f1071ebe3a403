// The tile grid that the day grid and the stage reward grids share: five tiles to a row,
// neighbours overlapping by 27 points across and 20 down, the top row first, each tile
// its own background "init/LoginBonus/day/bk_thum" + (position + 1) + ".png" with the
// reward picture in its middle and, for a count above 1, the number badge
// "init/LoginBonus/day/num" + count + ".png" on its lower-right corner. Internal to the
// login-bonus pages.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "json11.hpp"

namespace vantor {
class Node;
class ScrollView;
class ScrollViewDelegate;
class Sprite;
}

namespace login_bonus_tiles {

constexpr int kColumns = 5;
constexpr float kOverlapX = 27.f;
constexpr float kOverlapY = 20.f;
constexpr float kFirstColumnX = 118.f;
constexpr int kTileTag = 2;

/// The rows n entries take: (n - 1) / 5 + 1, and 0 for none.
int rowCount(int entries);

/// Where the centre of the tile of list position i goes, for tiles of w x h in a grid of
/// rows rows.
float tileX(int i, float w);
float tileY(int i, int rows, float h);

/// What one list built.
struct Built {
    std::vector<vantor::Sprite*> tiles;  ///< in list order; children of the container
    int rows = 0;
    /// The height of the first tile, 0 when there is none: the content is rows x (h - 20).
    float tileHeight = 0.f;
    float contentHeight() const { return tileHeight > 0.f ? rows * (tileHeight - kOverlapY) : 0.f; }
};

/// Adds the tiles of list ("0", "1", ...) to container at z tileZ with tag 2; extra
/// then dresses each tile that was made (index, tile, entry). A position without its
/// background picture (past the 31st) makes no tile and leaves its place empty.
Built buildTiles(vantor::Node* container, const json11::Json& list, int tileZ,
                 const std::function<void(int, vantor::Sprite*, const json11::Json&)>& extra);

/// The grid's vertical, bounceable view of 720 x viewHeight with its lower-left corner at
/// (0, 356) of owner (z 0, viewTag), told its scrolls by delegate, holding container
/// (tagged containerTag) of contentHeight, shown from its top moved up by shift.
vantor::ScrollView* addGridView(vantor::Node* owner, vantor::ScrollViewDelegate* delegate, vantor::Node* container,
                                int viewTag, int containerTag, float viewHeight, float contentHeight, float shift = 0.f);

} // namespace login_bonus_tiles
