// The simplest requester: a POST with the version suffix and the 4 s / 6 s time-outs,
// the reply handed to a callable. No overlay, no numbering, no watchdog; the stored
// account rides along as an "Authorization: Basic" header (HttpCredential). No screen
// of the game uses it yet.
#pragma once

#include <functional>
#include <string>

namespace vantor {
class HttpClient;
class HttpResponse;
class Node;
}

class HttpConnectQel {
public:
    using Callback = std::function<void(vantor::HttpClient*, vantor::HttpResponse*)>;

    static constexpr const char* kMaintenanceMessage = "メンテナンス中です。タイトルに戻ります。";
    static constexpr const char* kVersionMessage = "アプリを最新のバージョンに更新してください。";

    /// POSTs body + "&" + the version suffix to url; callback gets the reply.
    static void sendHttpRequest(const std::string& url, const Callback& callback, const std::string& body);
    /// The reply data as text, whether or not the transfer succeeded. For "maintenance"
    /// and "application_version_NG" (outside the title) it first adds to node, at z
    /// 1000000, a PopupOk whose OK replaces the running scene by the title.
    static std::string getHttpResponse(vantor::Node* node, vantor::HttpClient* client, vantor::HttpResponse* response);
    static std::string addVersionAndOS(const std::string& base, const std::string& separator);

private:
    HttpConnectQel() = delete;
};
