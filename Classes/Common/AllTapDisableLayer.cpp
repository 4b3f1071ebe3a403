/*
 * Logs its creation and registers a listener that swallows touches, with no handlers of its own to
 * run.
 */
#include "Common/AllTapDisableLayer.h"

#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"

bool AllTapDisableLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("AllTapDisableLayer::init()");
    initEventListener();
    return true;
}

void AllTapDisableLayer::initEventListener() { _touch_listener = popup_parts::swallowAllTouches(this); }
