/*
 * Turns a JSON list of rewards into a grid of tile sprites and wraps that grid in a scroll view.
 * buildTiles places the tiles by list position through rowCount, tileX and tileY, which count y
 * upwards from the bottom of the content. The caller then passes the container and a content
 * height to addGridView, which picks the offset that shows the first row.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusTiles.h"

#include "ui/ScrollView.h"

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"

namespace login_bonus_tiles {

using popup_parts::serverPicture;

// Eleven entries give 10 / 5 + 1 = 3 rows. Zero needs its own case because -1 / 5 truncates to 0
// and would yield one row.
int rowCount(int entries) { return entries > 0 ? (entries - 1) / kColumns + 1 : 0; }

// With tiles 150 wide the step is 123, so position 7, in column 2, is centred at 118 + 2 x 123 =
// 364.
float tileX(int i, float w) { return kFirstColumnX + static_cast<float>(i % kColumns) * (w - kOverlapX); }

// Rows are flipped because y grows upwards. With 3 rows of height 150, position 0 has rowCounter 2
// and lies at 3 x 130 - 75 = 315, so its upper edge meets the content height of 390; position 10
// lies at 130 - 75 = 55.
float tileY(int i, int rows, float h) {
    const int rowCounter = rows - 1 - i / kColumns;
    return static_cast<float>(rowCounter + 1) * (h - kOverlapY) - h / 2;
}

Built buildTiles(vantor::Node* container, const json11::Json& list, int tileZ,
                 const std::function<void(int, vantor::Sprite*, const json11::Json&)>& extra) {
    Built built;
    const int n = countJsonData(list);
    built.rows = rowCount(n);
    for (int i = 0; i < n; ++i) {
        const json11::Json& entry = list[toString(i)];
        vantor::Sprite* tile = vantor::Sprite::create("init/LoginBonus/day/bk_thum" + toString(i + 1) + ".png");
        if (tile == nullptr) {
            QelConsoleUtil::Log("login bonus: no tile background for position %d", i + 1);
            // Positions come from i and not from the number of tiles made, so the later tiles keep
            // their places. extra is not called for this entry.
            continue;
        }
        const float w = tile->getContentSize().width, h = tile->getContentSize().height;
        if (built.tiles.empty()) built.tileHeight = h;
        tile->setPosition(tileX(i, w), tileY(i, built.rows, h));
        container->addChild(tile, tileZ, kTileTag);
        built.tiles.push_back(tile);

        if (vantor::Sprite* reward = serverPicture(entry["reward_image_path"].string_value(), "login bonus tile")) {
            reward->setPosition(w / 2, h / 2);
            tile->addChild(reward, 0);
        }
        const std::string count = entry["reward_count"].string_value();
        // The number is used just for the comparison; the badge's file name takes the count text
        // as the server sent it.
        if (fromString<int>(count) > 1) {
            if (vantor::Sprite* badge = serverPicture("init/LoginBonus/day/num" + count + ".png", "login bonus badge")) {
                badge->setAnchorPoint(vantor::Vec2(1.f, 0.f));
                badge->setPosition(w, 0.f);
                tile->addChild(badge, 1);
            }
        }
        if (extra) extra(i, tile, entry);
    }
    return built;
}

vantor::ScrollView* addGridView(vantor::Node* owner, vantor::ScrollViewDelegate* delegate, vantor::Node* container,
                                int viewTag, int containerTag, float viewHeight, float contentHeight, float shift) {
    vantor::ScrollView* view = vantor::ScrollView::create(vantor::Size(720.f, viewHeight), container);
    view->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    view->setPosition(0.f, 356.f);
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(delegate);
    container->setTag(containerTag);
    view->setContentSize(vantor::Size(720.f, contentHeight));
    // Aligns the content's top with the view's top. In a view 490 high, content of 780 gets offset
    // -290, and shorter content of 390 gets +100 and so still hangs from the top.
    view->setContentOffset(vantor::Vec2(0.f, viewHeight - contentHeight + shift), false);
    owner->addChild(view, 0, viewTag);
    return view;
}

} // namespace login_bonus_tiles
