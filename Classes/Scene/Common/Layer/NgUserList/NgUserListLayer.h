// The block list ("ブロック設定"), opened by the main menu at z 8, tag 5: the player's
// blocked users from "ng_user/get_ng_user_list.php?" as rows (NgUserScrollLayer) under a
// title bar with a name search, sorted newest or oldest first by two tabs, and unblocked
// after a confirmation ("ng_user/unregist_ng_user.php?"). Blocking happens elsewhere.
//
// Children (z = tag): 0 shade, 2 rows, 4 title bar, 6 newest-first tab, 7 oldest-first tab,
// 8 popups; an error reply's message panel sits at z 1. The screen swallows every touch.
// Every search change sends its own request and every reply rebuilds the rows, so the
// reply handled last decides what shows. While no list is shown (before the first reply,
// or after an error reply) a tap on the shade closes the screen 0.1 s later.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class NgUserCellData;

class NgUserListLayer : public vantor::Layer {
public:
    enum Tag : int {
        TAG_BACK_SHADOW = 0,
        TAG_LIST = 2,
        TAG_HEADER = 4,
        TAG_TAB_NEW = 6,
        TAG_TAB_OLD = 7,
        TAG_POPUP = 8
    };

    /// A new autoreleased screen; null when init fails.
    static NgUserListLayer* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void getNgUserListRequest(std::string search_word);
    void getNgUserListCallback(std::string reply);
    virtual void onInputSearchBox(std::string text);
    virtual void onEndSearch();
    void onTouchNgUserCellSprite(NgUserCellData* data, bool on_release_button);
    void unregistNgUserRequest(std::string to_user_master_id);
    void unregistNgUserListCallback(std::string reply);
    void updateTabImage(int tag);
    void sortByTabTag(int tag);
    void removeDisplay();

    bool isListShown() const { return _list_shown; }
    bool isClosing() const { return _closing; }

protected:
    NgUserListLayer() = default;

private:
    void createBackShadow();
    void initEventListener();
    bool onTouchBeganScreen(vantor::Touch* touch);
    void addErrorPanel(const std::string& text);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _back_shadow = nullptr;
    bool _list_shown = false;
    bool _closing = false;
};
