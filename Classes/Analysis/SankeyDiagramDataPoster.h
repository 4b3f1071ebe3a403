// The screen-flow analytics poster: reports the player's path through the main screens
// as numbered nodes of one user flow.
//
// At its first use it asks the server for a flow id ("sankey_diagram/post_init.php");
// screens then drop node ids into its queue with postData(id), and a one-second tick on
// the engine's global scheduler posts them one at a time ("sankey_diagram/post_data.php"),
// each only after the reply to the one before. It talks to the shared HTTP client
// directly (4 s connect, 6 s read, no version suffix); every request carries the stored
// account's credential header beside its body.
//
// It stops for good, for the rest of the process, on: an empty stored user id when it is
// made, a flow id other than "0" when the init runs, a non-empty "error_message", a true
// "post_stop_flg" in any reply, or a failed request. Once stopped its tick removes itself;
// ids queued afterwards stay in the queue and are never sent.
//
// Main thread only. A process-wide object, made on first use and never released
// (resetInstance for tests).
#pragma once

#include <queue>
#include <string>

#include "json11.hpp"
#include "base/Ref.h"

namespace vantor {
class HttpClient;
class HttpResponse;
}

class SankeyDiagramDataPoster : public vantor::Ref {
public:
    /// The reply handler form of send.
    using ReplyHandler = void (SankeyDiagramDataPoster::*)(vantor::HttpClient*, vantor::HttpResponse*);

    /// The poster; the first call makes it and starts the init request and the tick.
    static SankeyDiagramDataPoster* getInstance();
    /// Lets the poster go and stops its tick (tests); the next getInstance makes a new one.
    static void resetInstance();

    ~SankeyDiagramDataPoster() override;
    /// Logs, runs postInit and schedules the one-second tick (first after 1 s). True.
    virtual bool init();

    /// Queues a node id; nothing is sent from inside the call.
    void postData(int id);

    void postInit();
    void postInitRequest();
    void postInitCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// The one-second sender tick.
    void postDataCheckUpdate(float dt);
    void postDataRequest(int id);
    void postNodeCallback(vantor::HttpClient* client, vantor::HttpResponse* response);
    /// One POST of body to url through the shared client, answered to callback.
    void send(ReplyHandler callback, const std::string& url, const std::string& body);
    // Common to both replies: clears the sending flag, stops on a failure or an
    // error_message; true with the parsed reply when the caller should read it.
    bool acceptReply(vantor::HttpClient* client, vantor::HttpResponse* response, json11::Json& reply);
    /// The reply body, or "" after a failed request (which stops the poster).
    std::string getRecieveString(vantor::HttpClient* client, vantor::HttpResponse* response);

    // --- State, for tests and the log ---
    bool isStopped() const { return _stopped; }
    bool isSending() const { return _sending; }
    const std::string& getFlowId() const { return _flow_id; }
    size_t getQueuedCount() const { return _node_queue.size(); }

private:
    explicit SankeyDiagramDataPoster(const std::string& userMasterId);

    std::string _user_master_id;
    std::queue<int> _node_queue;
    bool _sending = false;
    std::string _flow_id = "0";
    bool _stopped = false;

    static SankeyDiagramDataPoster* _instance;
};
