// The notification list ("通知"): the comments and likes other players left on the
// player's posts. The footer opens it as its content at z 4, tag 4, and closes it on a
// second tap of its button; the footer, not this screen, keeps the time it was opened.
//
// Children (z, tag), made when the screen enters a scene:
//   white back "init/Common/back_white.png" at (360, 640)     0, -
//   rows NotificationListScrollLayer                          1, 1   when the reply came
//   error popup PopupOk (its OK closes the screen)            3, 0   instead, on "error_message"
//   title bar HeaderLayer, wood design                        5, 4   return closes the screen;
//                                                                    settings (button sound) opens
//   switches NotificationConfigurePopupLayer                  7, 6
// On entry it asks "notification/get_notification_list.php" (resent until it succeeds) and
// builds the list once from the reply; nothing reloads it. The screen swallows every touch
// while it is shown. Leaving the scene withdraws its request and the queued avatar
// thumbnails (tag -9999), as every list screen does when it closes.
//
// Main thread only.
#pragma once

#include <string>

#include "Common/SwallowingLayer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

class NotificationListLayer : public SwallowingLayer {
public:
    static constexpr int kBackZ = 0;
    static constexpr int kListZ = 1, kListTag = 1;
    static constexpr int kErrorPopupZ = 3, kErrorPopupTag = 0;
    static constexpr int kHeaderZ = 5, kHeaderTag = 4;
    static constexpr int kConfigureZ = 7, kConfigureTag = 6;
    static constexpr const char* kTitle = "通知";

    /// A new autoreleased screen; null when init fails.
    VANTOR_CREATE_FUNC(NotificationListLayer)

    ~NotificationListLayer() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void initEventListener();
    void createBackguround();
    void getNotificationListRequest();
    void getNotificationListCallback(std::string text);

protected:
    NotificationListLayer() = default;

private:
    void createHeader();

    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    bool _built = false;
};
