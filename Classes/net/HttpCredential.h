// The player's credential on HTTP requests.
//
// Most requests name the player by "user_master_id" alone, so the server could not tell
// who really sends them. Every request of the game therefore carries the stored account
// beside its body, as the header "Authorization: Basic " + Base64(id ":" password): the
// bodies stay exactly as the screens build them, and a server that ignores the header
// sees nothing new. Before an account exists (no stored id) no header is sent.
//
// The request queue, the older requester and the screen-flow poster all take their
// header from here. The header is read from the store at every send, so a password
// changed by the title's registration is used from the next request on. Nothing here
// writes to the log.
#pragma once

#include <string>
#include <vector>

class HttpCredential {
public:
    /// "Authorization: Basic <Base64 of id:password>" for the stored account, "" when no
    /// id is stored.
    static std::string authorizationHeader();
    /// The header lines a request carries: the one above, or none.
    static std::vector<std::string> headers();
    /// Standard Base64 (RFC 4648, with "=" padding).
    static std::string base64(const std::string& bytes);

private:
    HttpCredential() = delete;
};
