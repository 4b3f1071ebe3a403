// One row of the block list: the blocked player's name, avatar thumbnail and release
// button (tag 123) on "init/Footer/Menu/NgUserList/bk_chat_white90.png". A tap - a touch
// that starts and ends on the row, moves less than 10 and ends inside the visible part of
// the list - reports the record and whether it ended on the release button.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Sprite.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Touch;
}

class NgUserCellData;

class NgUserCellSprite : public vantor::Sprite {
public:
    using TapCallback = std::function<void(NgUserCellData*, bool)>;
    static constexpr int kReleaseButtonTag = 123;
    static constexpr float kTapSlop = 10.f;

    /// A row for record (not owned); null when the row picture cannot be loaded.
    static NgUserCellSprite* create(TapCallback on_tap, NgUserCellData* record);
    virtual bool init(TapCallback on_tap, NgUserCellData* record);

    void onEnter() override;
    NgUserCellData* getRecord() const { return _record; }

    /// The tap test of a touch that ended on the row (start and end in screen points).
    void handleTouchEnded(const vantor::Vec2& start, const vantor::Vec2& end);

protected:
    NgUserCellSprite() = default;

private:
    void initEventListener();
    void createContent();

    TapCallback _on_tap;
    NgUserCellData* _record = nullptr;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    bool _built = false;
};
