// The store stand-in's one question to the library: the player's password, which the
// development server's purchase check wants beside the store's receipt (the game's own
// requests never say what was bought, so the server credits coins only from a receipt
// posted with the player's credential):
//     jp.zolt.quillmoor.standin.Store.nativeAccountPassword(int userId) -> String
// It answers only for the account stored on this device, the one that starts purchases,
// and "" for any other id or when no account is stored. Nothing here logs.
#pragma once

#include <string>

class StoreAccountJni {
public:
    /// The stored password when userId is the stored "user_master_id", else "".
    static std::string accountPassword(int userId);

private:
    StoreAccountJni() = delete;
};
