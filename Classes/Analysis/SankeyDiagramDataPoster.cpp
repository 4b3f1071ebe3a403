/*
 * Feeds queued node ids to the server one request at a time, with _sending as the gate between the
 * scheduler tick and the HTTP replies. getInstance makes the object and init sends the first
 * request; its reply supplies _flow_id, which the later posts carry. Both reply handlers pass
 * through acceptReply, which lowers the gate and decides whether the reply may be read. _stopped
 * is the shared end state: once it is true, postInit and postDataRequest return without sending.
 */
#include "Analysis/SankeyDiagramDataPoster.h"

#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

SankeyDiagramDataPoster* SankeyDiagramDataPoster::_instance = nullptr;

namespace {

const int kConnectTimeout = 4;
const int kReadTimeout = 6;

// The reply's "error_message" when it is a non-empty text.
std::string errorMessageOf(const json11::Json& reply) { return reply["error_message"].string_value(); }

} // namespace

// An empty id makes the poster start out stopped, so the postInit call inside init returns before
// a request is built.
SankeyDiagramDataPoster::SankeyDiagramDataPoster(const std::string& userMasterId)
    : _user_master_id(userMasterId), _stopped(userMasterId.empty()) {}

SankeyDiagramDataPoster::~SankeyDiagramDataPoster() {
    // The scheduler is reached only while a director exists. _instance is cleared only when it
    // still names this object: after resetInstance a newer poster may already stand there while
    // the old one waits for its reply.
    if (vantor::Director::hasInstance()) vantor::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (_instance == this) _instance = nullptr;
}

SankeyDiagramDataPoster* SankeyDiagramDataPoster::getInstance() {
    if (!_instance) {
        const std::string id = SaveData::loadString("user_master_id");
        auto* poster = new SankeyDiagramDataPoster(id);
        if (id.empty()) {
            QelConsoleUtil::Log(
                "\nerror: user_master_idが空の時点で呼ばれた。 信ぴょう性のないデータなので送信を停止する。\n");
        }
        // Stored before init runs, so a getInstance call made during init finds this object and
        // does not make a second one.
        _instance = poster;
        poster->init();
    }
    return _instance;
}

void SankeyDiagramDataPoster::resetInstance() {
    SankeyDiagramDataPoster* poster = _instance;
    if (!poster) return;
    _instance = nullptr;
    if (vantor::Director::hasInstance())
        vantor::Director::getInstance()->getScheduler()->unscheduleAllForTarget(poster);
    // A request still out holds the poster until its reply; only then is it gone.
    poster->_stopped = true;
    // Gives up the reference that came with new in getInstance.
    poster->release();
}

bool SankeyDiagramDataPoster::init() {
    QelConsoleUtil::Log("SankeyDiagramDataPoster::init()");
    postInit();
    vantor::Director::getInstance()->getScheduler()->schedule(
        VANTOR_SCHEDULE_SELECTOR(SankeyDiagramDataPoster::postDataCheckUpdate), this, 1.0f, vantor::REPEAT_FOREVER,
        1.0f, false);
    return true;
}

void SankeyDiagramDataPoster::postData(int id) { _node_queue.push(id); }

void SankeyDiagramDataPoster::postInit() {
    if (_stopped) return;
    // "0" is the value before a reply has supplied a flow id. Finding another value here means the
    // init reply has already been read, so a second flow is not requested.
    if (_flow_id != "0") {
        QelConsoleUtil::Log("実行済み(想定外です)");
        _stopped = true;
        return;
    }
    postInitRequest();
}

void SankeyDiagramDataPoster::postInitRequest() {
    // Raised before the send, so ids queued meanwhile wait. With 3 and 5 queued before the init
    // reply, the ticks leave both alone; the first tick after the reply posts 3, and 5 follows on
    // a tick after the reply to 3.
    _sending = true;
    send(&SankeyDiagramDataPoster::postInitCallback, HostManager::getInstance()->getHostName() + "sankey_diagram/post_init.php",
         "user_master_id=" + _user_master_id);
}

void SankeyDiagramDataPoster::postInitCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json reply;
    if (!acceptReply(client, response, reply)) return;
    _flow_id = reply["sankey_diagram_user_flow_id"].string_value();
    // acceptReply has returned true, so _stopped was false and this assignment cannot undo an
    // earlier stop. A missing flag reads as false in json11 and lets the posting go on.
    _stopped = reply["post_stop_flg"].bool_value();
}

void SankeyDiagramDataPoster::postDataCheckUpdate(float) {
    if (_stopped) {
        vantor::Director::getInstance()->getScheduler()->unschedule(
            VANTOR_SCHEDULE_SELECTOR(SankeyDiagramDataPoster::postDataCheckUpdate), this);
    }
    if (!_sending && !_node_queue.empty()) {
        const int id = _node_queue.front();
        _node_queue.pop();
        postDataRequest(id);
    }
}

void SankeyDiagramDataPoster::postDataRequest(int id) {
    if (_stopped) return;
    _sending = true;
    send(&SankeyDiagramDataPoster::postNodeCallback, HostManager::getInstance()->getHostName() + "sankey_diagram/post_data.php",
         "user_master_id=" + _user_master_id + "&sankey_diagram_user_flow_id=" + _flow_id +
             "&sankey_diagram_node_id=" + std::to_string(id));
}

void SankeyDiagramDataPoster::postNodeCallback(vantor::HttpClient* client, vantor::HttpResponse* response) {
    json11::Json reply;
    if (!acceptReply(client, response, reply)) return;
    _stopped = reply["post_stop_flg"].bool_value();
}

bool SankeyDiagramDataPoster::acceptReply(vantor::HttpClient* client, vantor::HttpResponse* response,
                                          json11::Json& reply) {
    // Lowered before the early returns below, so the gate opens again whatever the reply holds.
    _sending = false;
    const std::string text = getRecieveString(client, response);
    // Covers two cases: a failure that getRecieveString has just recorded, and a stop set while
    // the request was out, as resetInstance does.
    if (_stopped) return false;
    std::string error;
    reply = json11::Json::parse(text, error);
    const std::string message = errorMessageOf(reply);
    if (!message.empty()) {
        QelConsoleUtil::Log("error_message:%s", message.c_str());
        _stopped = true;
        return false;
    }
    return true;
}

void SankeyDiagramDataPoster::send(ReplyHandler callback, const std::string& url, const std::string& body) {
    auto* request = new vantor::HttpRequest();
    request->setUrl(url);
    request->setRequestType(vantor::HttpRequest::Type::POST);
    request->setRequestData(body);
    request->setHeaders(HttpCredential::headers());
    request->setResponseCallback(this, callback);
    vantor::HttpClient* client = vantor::HttpClient::getInstance();
    // The timeouts are set on the shared client and not on the request, so they are written again
    // before this send.
    client->setTimeoutForConnect(kConnectTimeout);
    client->setTimeoutForRead(kReadTimeout);
    client->send(request);
    request->release();
}

std::string SankeyDiagramDataPoster::getRecieveString(vantor::HttpClient*, vantor::HttpResponse* response) {
    if (!response || !response->isSucceed()) {
        _stopped = true;
        QelConsoleUtil::Log("通信失敗");
        return std::string();
    }
    return response->getResponseDataString();
}
