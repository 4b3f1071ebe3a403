/*
 * Asks the server for the players of the stored town and turns the reply into a scrolling strip of
 * tappable rows. Entering the layer sets up the touch listener and the frame before the request
 * goes out; the reply callback stores the user object, and setup then rebuilds the strip from it.
 * A row's tag is its index, and the same index is the key into _user_list, which is how a tap
 * finds its player id. _rows and _row_positions are filled in step, one entry per row.
 */
#include "Scene/Talk/Layer/AreaUserList/AreaUserListLayer.h"

#include "Common/PopupParts.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/RegistrationScrollLayer.h"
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
#include "net/HostManager.h"
#include "net/HttpConnect.h"

bool AreaUserListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("AreaUserListLayer::init()");
    setName("AreaUserListLayer");
    return true;
}

void AreaUserListLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    buildFrame();
    getAreaUserListRequest();
}

void AreaUserListLayer::initEventListener() {
    // onEnter runs again if the layer is put back into a scene; the check keeps it to one
    // listener.
    if (_touch_listener != nullptr) return;
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

void AreaUserListLayer::buildFrame() {
    // Both onEnter and setup call this, so the flag stops a second backdrop and header from being
    // stacked on the first.
    if (_framed) return;
    _framed = true;
    if (vantor::Sprite* backdrop = vantor::Sprite::create("init/Common/back_shadow_wide50.png")) {
        backdrop->setAnchorPoint(vantor::Vec2(0.5f, 0));
        backdrop->setPosition(vantor::Vec2(360, 0));
        addChild(backdrop, 1);
    }
    HeaderData* data = HeaderData::create();
    data->setTitle("ユーザー一覧");
    data->setOnTouchReturnButton([this] {
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        removeButtons();
    });
    if (HeaderLayer* header = HeaderLayer::create(data, HeaderLayer::WOOD)) addChild(header, 1);
}

void AreaUserListLayer::getAreaUserListRequest() {
    const std::string body = "&resource_version=" + SaveData::loadString("resource_version") +
                             "&user_master_id=" + SaveData::loadString("user_master_id") +
                             "&town_id=" + toString(SaveData::loadInt("town_id"));
    HttpConnect::sendHttpRequest(this, HostManager::getInstance()->getHostName() + kListPath,
                                 &AreaUserListLayer::getAreaUserListCallback, body);
}

void AreaUserListLayer::getAreaUserListCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    const std::string text = HttpConnect::getHttpResponse(client, response);
    if (text == HttpConnect::kNotConnect || text == HttpConnect::kResponseNG) return;
    QelConsoleUtil::Log("%s", text.c_str());
    std::string error;
    const json11::Json reply = json11::Json::parse(text, error);
    if (!error.empty()) {
        QelConsoleUtil::Log("AreaUserListLayer: not a JSON reply: %s", error.c_str());
        return;
    }
    // A user_list that is missing or no object replaces the stored one with null, so the players
    // of an earlier reply do not stay on.
    _user_list = reply["user_list"].is_object() ? reply["user_list"] : json11::Json();
    setup();
}

void AreaUserListLayer::setup() {
    buildFrame();
    createAreaUserList();
}

void AreaUserListLayer::createAreaUserList() {
    // The old strip is found by its tag and goes first, so a second reply replaces the rows
    // instead of covering them.
    removeChildByTag(kListTag, true);
    _rows.clear();
    _row_positions.clear();
    const int n = countJsonData(_user_list);
    for (int i = 0; i < n; ++i) {
        // The players sit in an object under the keys "0", "1" and so on, not in an array. A
        // missing key reads as null, which gives the id 0 and an empty name.
        const json11::Json& user = _user_list[toString(i)];
        vantor::Sprite* frame = vantor::Sprite::create("init/Main/AreaUserList/fr_706_132.png");
        if (frame == nullptr) {
            // A blank sprite of the row's size stands in for a picture that does not load, so the
            // row keeps its place and its tag.
            frame = vantor::Sprite::create();
            frame->setTextureRect(vantor::Rect(0, 0, 706, kRowHeight));
        }
        frame->setTag(i);
        vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png");
        if (thumbnail != nullptr) {
            thumbnail->setPosition(vantor::Vec2(60, 66));
            frame->addChild(thumbnail);
            TalkScene::getThumbnailRequest(thumbnail, user["user_master_id"].int_value());
        }
        vantor::Label* name = QELFontUtil::createWithTTFBySystemFontArgument(user["user_name"].string_value(), "Helvetica", 24);
        name->setTextColor(vantor::Color4B(0, 0, 0, 255));
        name->setAnchorPoint(vantor::Vec2(0, 0.5f));
        name->setPosition(vantor::Vec2(120, 66));
        frame->addChild(name);
        _rows.push_back(frame);
        // y grows upwards, so the first player needs the largest value: with 3 players the rows 0,
        // 1 and 2 lie at 274, 137 and 0.
        _row_positions.push_back(vantor::Vec2(0, static_cast<float>(n - i - 1) * (kRowHeight + kRowGap)));
    }
    // A row takes 137 with its gap. 3 players give a content of 411 and a start offset of 1097 -
    // 411 = 686; 10 players give 1370 and -273. Both line the top of the content up with the top
    // of the view.
    const float content = (kRowHeight + kRowGap) * static_cast<float>(n);
    RegistrationScrollLayer* list = RegistrationScrollLayer::create(
        vantor::Vec2(0, 75), vantor::Size(720, kViewHeight), vantor::Size(720, content), vantor::ScrollView::Direction::VERTICAL,
        vantor::Vec2(0, static_cast<float>(static_cast<int>(kViewHeight - content))), _rows, _row_positions,
        [this](int tag) { onTouchAvatarThumb(tag); }, [](vantor::Vec2) {}, 0);
    if (list != nullptr) addChild(list, 1, kListTag);
}

void AreaUserListLayer::onTouchAvatarThumb(int tag) {
    QelConsoleUtil::Log("onTouchAvatarThumb. tag_id=%d", tag);
    // The strip also reports pictures that are not rows (its check mark, -1).
    if (tag < 0 || tag >= countJsonData(_user_list)) return;
    const int user = _user_list[toString(tag)]["user_master_id"].int_value();
    auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(this, "TalkScene"));
    // Without a TalkScene in reach, or with no callback set on it, the tap has no effect.
    if (talk != nullptr && talk->userTapCallback) talk->userTapCallback(user);
}

void AreaUserListLayer::removeButtons() {
    if (_closing) return;
    _closing = true;
    // The layer stays in place for the delay; a second press in that time ends at the _closing
    // check above.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kCloseDelay), vantor::RemoveSelf::create()));
}

bool AreaUserListLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void AreaUserListLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void AreaUserListLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void AreaUserListLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
