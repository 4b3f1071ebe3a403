// The profile popup of one user, opened by the main menu for the player's own profile at
// z 9, tag 6 (and by the friend and chat screens for others). For now the stand-in page
// with a return button that removes it; the profile, its actions and the editor come with
// the friend screens.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"

class ProfilePopupLayer : public vantor::Layer {
public:
    /// A new autoreleased popup of the user to_user_master_id; null when init fails.
    static ProfilePopupLayer* create(int to_user_master_id);

    virtual bool init(int to_user_master_id);
    void onEnter() override;

    int getToUserMasterId() const { return _to_user_master_id; }

protected:
    ProfilePopupLayer() = default;

private:
    int _to_user_master_id = 0;
};
