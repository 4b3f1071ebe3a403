// The town scene (node name "TownScene"). For now the part the app chrome needs: the scene
// builds its footer when its entry transition has finished (z 15, tag 16), and hands it
// the town's callbacks:
//   may-touch        true unless the player's own avatar is in the town and plays a
//                    motion other than "pause" (an empty motion name counts as idle)
//   avatar changed   refreshes the own avatar in the town (the text is not read)
//   coin changed     onChangeCoinCount: the coin widget shows the count anew
// The map, the avatars and the coin widget come with the town; until then there is no
// own avatar in the town and no coin widget, so the footer may always act and the two
// refreshes find nothing to refresh.
//
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"

class FooterLayer;

class TownScene : public vantor::Layer {
public:
    static constexpr int kFooterTag = 16, kFooterZ = 15;

    /// A new autoreleased scene holding a new town layer, centred on the visible area.
    static vantor::Scene* createScene();
    VANTOR_CREATE_FUNC(TownScene)

    bool init() override;
    void onEnterTransitionDidFinish() override;

    /// A new footer with the town's callbacks, hosted by this scene (not yet added).
    FooterLayer* createFooterLayer();
    /// The coin widget re-reads the balance, when there is one.
    void onChangeCoinCount();

    /// The footer's may-touch answer.
    bool canTouchFooter() const;

protected:
    TownScene() = default;

    /// The motion the own avatar plays, or nothing while it is not in the town.
    virtual std::optional<std::string> getOwnAvatarMotion() const;
    /// Reloads the own avatar in the town after a dress-up.
    virtual void changeAvatar();
};
