// The channel list of the town (node name "ChannelListLayer"; added by the town menu to
// the town scene, z 3, tag 11): a full-screen overlay that swallows every touch and lists
// the channels of the current town in pages of channel groups, each channel as the picture
// of its load ("init/Main/Channel/bk_server" + traffic + ".png", its name on it), in two
// columns at x 185 and 535 from y 1005 down by 180. "bt_1.png" (476, 1142) pages to the
// next group while there is one, "bt_2.png" (235, 1142) to the previous one; the group's
// name sits between them. Without groups it shows the channels 1 to 10.
//
// Requests (older requester, no loading overlay): on entering, "town/get_channel_list.php?a=a"
// with the stored resource version, user and town; a tapped channel other than the stored
// "channel_no", "town/get_channel.php?a=a" with the same and "&channel_no=". The shade and
// the header "ch一覧" with its return button are there before the first request goes out,
// so a failed or superseded request still leaves an overlay that closes.
//
// The channel change, on a reply with a "uri": the area socket finishes, the town layer
// drops every avatar and NPC, the area socket is set to the uri and the town layer, then
// the drawer listen to it, the reply's "channel_no" is stored and shown by the town menu,
// the area chat empties and asks again 1.0 s later (or, when the new socket is not in yet,
// as soon as it is, checked every 0.5 s for 10 s), and the overlay closes. A reply with
// no "uri", or arriving once the overlay is out of the town scene or with no drawer there
// yet, changes nothing.
//
// Touches: the overlay takes every touch but those on the header's bar away from the page
// buttons, which the header takes for its return button.
//
// Closing (the return button, a tap on the shade, a change) removes the overlay 0.1 s
// later, once.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "json11.hpp"

namespace vantor {
class EventListenerTouchOneByOne;
class HttpClient;
class HttpResponse;
class Label;
class Sprite;
}

class HeaderLayer;

class ChannelListLayer : public vantor::Layer {
public:
    static constexpr const char* kListPath = "town/get_channel_list.php?a=a";
    static constexpr const char* kChannelPath = "town/get_channel.php?a=a";
    static constexpr float kCloseDelay = 0.1f;
    static constexpr float kAreaChatDelay = 1.0f;
    /// When the new socket is not in 1.0 s after the change: asked again this often, at most
    /// this many times, before the area chat is asked for all the same.
    static constexpr float kAreaChatRetryDelay = 0.5f;
    static constexpr int kAreaChatRetries = 20;

    VANTOR_CREATE_FUNC(ChannelListLayer)
    bool init() override;
    void onEnter() override;

    void initEventListener();
    void getChannelListRequest();
    void getChannelListCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void setup();
    void createChannelList();
    /// Asks for a move to channelNo; false (nothing sent) for the channel already shown.
    bool getChannelRequest(int channelNo);
    void getChannelCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    void removeButtons();

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    // --- State (tests) ---
    vantor::Sprite* getNextButton() const { return _next_button; }
    vantor::Sprite* getPrevButton() const { return _prev_button; }
    vantor::Sprite* getShade() const { return _shade; }
    vantor::Label* getGroupNameLabel() const { return _group_name_label; }
    int getCurrentGroupIndex() const { return _current_group_index; }
    const QelVector<vantor::Sprite*>& getServerButtons() const { return _server_buttons; }
    const QelVector<int>& getServerNumbers() const { return _server_numbers; }
    bool isClosing() const { return _closing; }

protected:
    ChannelListLayer() = default;

private:
    /// The shade and the header, once.
    void buildFrame();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _next_button = nullptr;
    vantor::Sprite* _prev_button = nullptr;
    vantor::Sprite* _shade = nullptr;
    vantor::Label* _group_name_label = nullptr;
    json11::Json _group_list;
    json11::Json _server_list;
    int _current_group_index = 0;
    QelVector<vantor::Sprite*> _server_buttons;
    QelVector<int> _server_numbers;
    bool _closing = false;
    /// A channel was asked for: further channel taps wait for its answer, and after a
    /// move there is nothing more to choose (the list closes).
    bool _channel_asked = false;
    vantor::Sprite* _display = nullptr;
    HeaderLayer* _header = nullptr;
};
