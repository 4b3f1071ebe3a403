/*
 * Shows the town's channels page by page and moves the player to the one tapped. Entering the
 * layer builds the frame and fetches the groups and channels into _group_list and _server_list;
 * createChannelList draws the page that _current_group_index selects, so paging needs no new
 * request. The channel and page pictures are plain sprites, and onTouchBegan does their hit tests
 * itself. A channel tap leads through getChannelRequest to getChannelCallback, which swaps the
 * area socket, the avatars and the area chat in a set order. _channel_asked and _closing together
 * hold back a second move.
 */
#include "Scene/Talk/Layer/ChannelList/ChannelListLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "net/TalkSocketArea.h"

namespace {

constexpr int kHeaderZ = 1;
constexpr int kButtonZ = 1;
// Must stay above kHeaderZ: listeners with scene graph priority are asked from the front node to
// the back one.
constexpr int kTouchZ = 10;

void playButtonSound() { vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f); }

// The stored account and town, the start of both request bodies.
std::string requestBody() {
    return "&resource_version=" + SaveData::loadString("resource_version") +
           "&user_master_id=" + SaveData::loadString("user_master_id") + "&town_id=" + toString(SaveData::loadInt("town_id"));
}

// The reply's JSON, or nothing (logged) when the request failed or the body is no JSON.
bool parseReply(vantor::HttpClient* client, vantor::HttpResponse* response, json11::Json& out) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (text == HttpConnect::kNotConnect || text == HttpConnect::kResponseNG) return false;
    QelConsoleUtil::Log("%s", text.c_str());
    std::string error;
    // out is written even when the parse fails, so a caller may use it only after a true result.
    out = json11::Json::parse(text, error);
    if (!error.empty()) {
        QelConsoleUtil::Log("ChannelListLayer: not a JSON reply: %s", error.c_str());
        return false;
    }
    return true;
}

// The drawer asks for the area chat of the new channel once its socket is in: a request
// made before would be dropped and leave the area chat empty.
void askAreaChatWhenIn(TalkScene* talk, int triesLeft) {
    // Fetched again on each try, since the socket may not exist yet on the first one.
    TalkSocketArea* area = TalkSocketArea::getInstance();
    if (triesLeft > 0 && (area == nullptr || !area->isAuthenticated())) {
        // Each round lowers triesLeft by one. Starting from 20 with 0.5 s between the rounds, the
        // count reaches 0 after 10 s, and then the chat is asked for whether the socket is in or
        // not.
        talk->runAction(vantor::Sequence::create(
            vantor::DelayTime::create(ChannelListLayer::kAreaChatRetryDelay),
            vantor::CallFunc::create([talk, triesLeft] { askAreaChatWhenIn(talk, triesLeft - 1); })));
        return;
    }
    talk->getAreaChat();
}

} // namespace

bool ChannelListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ChannelListLayer::init()");
    setName("ChannelListLayer");
    return true;
}

void ChannelListLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    buildFrame();
    getChannelListRequest();
}

void ChannelListLayer::initEventListener() {
    // A second entry into the scene keeps the listener and the touch node of the first.
    if (_touch_listener != nullptr) return;
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan accepts stops here; one it turns down goes on to the next
    // listener, which is how the header gets its share.
    _touch_listener->setSwallowTouches(true);
    _touch_listener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    _touch_listener->onTouchMoved = [this](vantor::Touch* t, vantor::Event* e) { onTouchMoved(t, e); };
    _touch_listener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    _touch_listener->onTouchCancelled = [this](vantor::Touch* t, vantor::Event* e) { onTouchCancelled(t, e); };
    // The page buttons straddle the header's lower edge: the listener sits on a node above
    // the header, so that they are asked first, and hands the rest of the bar on to it.
    vantor::Node* touchNode = vantor::Node::create();
    addChild(touchNode, kTouchZ);
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, touchNode);
}

void ChannelListLayer::buildFrame() {
    // _shade also serves as the mark that the frame is built. The fallback below fills it even
    // without the picture, so the later call from setup adds nothing.
    if (_shade != nullptr) return;
    _shade = vantor::Sprite::create("init/Common/back_shadow_wide50.png");
    if (_shade == nullptr) {
        _shade = vantor::Sprite::create();
        // Centred on x 360, a width of 1440 covers -360 to 1080 and so reaches past both sides of
        // a 720 wide screen. The opacity of 128 out of 255 darkens by about half.
        _shade->setTextureRect(vantor::Rect(0, 0, 1440, 1280));
        _shade->setOpacity(128);
    }
    _shade->setAnchorPoint(vantor::Vec2(0.5f, 0));
    _shade->setPosition(vantor::Vec2(360, 0));
    addChild(_shade, 0);

    HeaderData* data = HeaderData::create();
    data->setTitle("ch一覧");
    data->setOnTouchReturnButton([this] {
        playButtonSound();
        removeButtons();
    });
    if ((_header = HeaderLayer::create(data, HeaderLayer::WOOD)) != nullptr) addChild(_header, kHeaderZ);
}

void ChannelListLayer::getChannelListRequest() {
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + kListPath,
                                 &ChannelListLayer::getChannelListCallback, requestBody());
}

void ChannelListLayer::getChannelListCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json reply;
    if (!parseReply(client, response, reply)) return;
    // Both lists are replaced on each good reply, and anything but an object becomes null, so old
    // groups are not mixed with new channels.
    _group_list = reply["websocket_group_list"].is_object() ? reply["websocket_group_list"] : json11::Json();
    _server_list = reply["websocket_server_list"].is_object() ? reply["websocket_server_list"] : json11::Json();
    setup();
}

void ChannelListLayer::setup() {
    buildFrame();
    // This picture is the same on each page: it is made once, after the first good reply, and
    // createChannelList leaves it alone.
    if (_display == nullptr) {
        if ((_display = vantor::Sprite::create("init/Main/Channel/display_server.png")) != nullptr) {
            _display->setPosition(vantor::Vec2(273, 1156));
            addChild(_display, 0);
        }
    }
    createChannelList();
}

void ChannelListLayer::createChannelList() {
    // A page is drawn from scratch. The old sprites leave the layer and their pointers are cleared
    // first, so that onTouchBegan cannot hit-test a button of the previous page.
    for (vantor::Sprite* button : _server_buttons) button->removeFromParentAndCleanup(true);
    _server_buttons.clear();
    _server_numbers.clear();
    for (vantor::Sprite** button : {&_next_button, &_prev_button}) {
        if (*button != nullptr) (*button)->removeFromParentAndCleanup(true);
        *button = nullptr;
    }
    if (_group_name_label != nullptr) _group_name_label->removeFromParentAndCleanup(true);
    _group_name_label = nullptr;

    // This range holds when no group has the current index, as with an empty group list.
    int min = 1;
    int max = 10;
    std::string groupName;
    const int groups = countJsonData(_group_list);
    for (int j = 0; j < groups; ++j) {
        const json11::Json& group = _group_list[toString(j)];
        const std::string name = group["name"].string_value();
        const int groupMin = group["min"].int_value();
        const int groupMax = group["max"].int_value();
        QelConsoleUtil::Log("name=%s, min=%d, max=%d", name.c_str(), groupMin, groupMax);
        // The loop logs each group, but only the current page's sets the range. With groups 1-10
        // and 11-20 and the index 1, min becomes 11 and max 20.
        if (j != _current_group_index) continue;
        min = groupMin;
        max = groupMax;
        groupName = name;
    }

    // A page button exists only where there is a page to go to, and onTouchBegan moves the index
    // only through these buttons. That keeps paging within the groups: with 3 of them, index 2 has
    // no next button and index 0 no previous one.
    if (_current_group_index < groups - 1) {
        if ((_next_button = vantor::Sprite::create("init/Main/Channel/bt_1.png")) != nullptr) {
            _next_button->setPosition(vantor::Vec2(476, 1142));
            addChild(_next_button, kButtonZ);
        }
    }
    if (_current_group_index > 0) {
        if ((_prev_button = vantor::Sprite::create("init/Main/Channel/bt_2.png")) != nullptr) {
            _prev_button->setPosition(vantor::Vec2(235, 1142));
            addChild(_prev_button, kButtonZ);
        }
    }
    _group_name_label = QELFontUtil::createWithTTFBySystemFontArgument(groupName, "Helvetica", 30);
    _group_name_label->setTextColor(vantor::Color4B::BLACK);
    _group_name_label->setPosition(vantor::Vec2(360, 1142));
    addChild(_group_name_label, kButtonZ);

    // d counts the buttons placed, not the entries read, so channels that belong to other pages
    // leave no holes in the grid.
    int d = 0;
    const int servers = countJsonData(_server_list);
    for (int k = 0; k < servers; ++k) {
        const json11::Json& server = _server_list[toString(k)];
        const int no = server["no"].int_value();
        const std::string name = server["name"].string_value();
        const int traffic = server["traffic"].int_value();
        if (no < min || no > max) continue;
        // The load number is part of the file name: 2 asks for bk_server2.png. A channel whose
        // picture does not load is left out, and since d is not raised the next one takes its
        // place.
        vantor::Sprite* button = vantor::Sprite::create("init/Main/Channel/bk_server" + toString(traffic) + ".png");
        if (button == nullptr) continue;
        // An even d goes to the left column, an odd one to the right, and the integer division d /
        // 2 gives the row. d = 3 lands at x 535 and y 1005 - 180 = 825.
        const float x = d % 2 == 0 ? 185.f : 535.f;
        const float y = 1005.f - static_cast<float>(d / 2) * 180.f;
        button->setPosition(vantor::Vec2(x, y));
        addChild(button, kButtonZ);
        // The two vectors grow together, so the index of a tapped picture also finds its channel
        // number.
        _server_buttons.push_back(button);
        _server_numbers.push_back(no);
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(name, "Helvetica", 32);
        const vantor::Size size = button->getContentSize();
        // The label is a child of the button, so this is in the button's own coordinates: 45 above
        // its centre.
        label->setPosition(vantor::Vec2(size.width / 2, size.height / 2 + 45));
        button->addChild(label);
        ++d;
    }
}

bool ChannelListLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 location = touch->getLocation();
    // The order of the tests matters where areas overlap: the page buttons come before the header
    // they straddle, and the shade comes last because it lies behind the channels. Tested earlier,
    // it would turn a channel tap into a close.
    if (_next_button != nullptr && Utility::containsPoint(_next_button, location)) {
        playButtonSound();
        ++_current_group_index;
        createChannelList();
    } else if (_prev_button != nullptr && Utility::containsPoint(_prev_button, location)) {
        playButtonSound();
        --_current_group_index;
        createChannelList();
    } else if (_header != nullptr && _header->getHeaderBack() != nullptr &&
               Utility::containsPoint(_header->getHeaderBack(), location)) {
        return false;  // the header's own: its return button
    } else {
        for (int i = 0; i < _server_buttons.size(); ++i) {
            if (!Utility::containsPoint(_server_buttons.at(i), location)) continue;
            // Two quick taps would move the area socket twice: only the first channel
            // asked for counts, until its answer leaves the list open again or closes it.
            if (_channel_asked || _closing) return true;
            playButtonSound();
            const int no = _server_numbers.at(i);
            QelConsoleUtil::Log("no=%d is tapped", no);
            // Tapping the current channel sends nothing and gives false, so the list stays usable;
            // no answer would come to clear a true.
            _channel_asked = getChannelRequest(no);
            return true;
        }
        if (_shade != nullptr && Utility::containsPoint(_shade, location)) removeButtons();
    }
    return true;
}

void ChannelListLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ChannelListLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void ChannelListLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

bool ChannelListLayer::getChannelRequest(int channelNo) {
    // The stored number is the one getChannelCallback saved at the last move.
    if (channelNo == SaveData::loadInt("channel_no")) return false;
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + kChannelPath,
                                 &ChannelListLayer::getChannelCallback, requestBody() + "&channel_no=" + toString(channelNo));
    return true;
}

void ChannelListLayer::getChannelCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    // No move unless this answer makes one: the player may choose again.
    _channel_asked = false;
    json11::Json reply;
    if (!parseReply(client, response, reply)) return;
    const std::string uri = reply["uri"].string_value();
    // A refusal carries no address: moving to it would leave the town without any socket.
    if (uri.empty()) {
        QelConsoleUtil::Log("ChannelListLayer: the channel reply has no uri");
        return;
    }
    // A move needs the list to be a direct child of the TownScene; with any other parent, or none,
    // the cast gives null and the check below ends the move.
    auto* scene = dynamic_cast<TownScene*>(getParent());
    TownLayer* town = scene != nullptr ? scene->getTownLayer() : nullptr;
    auto* talk = scene != nullptr ? dynamic_cast<TalkScene*>(Utility::searchNodeByName(scene, "TalkScene")) : nullptr;
    // Late for a town that is gone, or early for a drawer not there yet: the town stays
    // on the channel it shows.
    if (town == nullptr || talk == nullptr) {
        QelConsoleUtil::Log("ChannelListLayer: the channel reply came with no town or drawer to move");
        return;
    }

    // The checks above have to come first, because from here on the old channel is gone. The old
    // socket ends before its avatars are removed, and the new one is set before the town and the
    // drawer are added to it as delegates.
    TalkSocketArea::finishSocket();
    town->removeModels();
    town->removeNpcModels();
    TalkSocketArea::setTalkSocket(uri);
    TalkSocketArea::addDelegate(town);
    TalkSocketArea::addDelegate(talk);
    // Saved before setChannelNo, which is not given the number. The next getChannelRequest
    // compares a tap with this value too.
    SaveData::saveInt("channel_no", reply["channel_no"].int_value());
    scene->setChannelNo();
    talk->resetAreaChat();
    // The wait runs on the drawer, because this layer removes itself after 0.1 s, long before the
    // 1.0 s are over.
    talk->runAction(vantor::Sequence::create(vantor::DelayTime::create(kAreaChatDelay),
                                             vantor::CallFunc::create([talk] { askAreaChatWhenIn(talk, kAreaChatRetries); })));
    removeButtons();
}

void ChannelListLayer::removeButtons() {
    // The return button, the shade and a finished move all end here; the first call starts the
    // removal and later ones do nothing.
    if (_closing) return;
    _closing = true;
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kCloseDelay), vantor::RemoveSelf::create()));
}
