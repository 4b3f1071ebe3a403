// Keeps late composition answers of a screen's avatar preview harmless. A screen that
// shows a look (the dress-up preview, the gacha costume preview, the profile popup, the
// sign-up) asks Mesh2DAppModel::prepare and adds its avatar either at once (true) or in
// onReady (false). onReady comes a frame or two later: by then the screen may have gone,
// or a newer look may have been asked for and already shown, and adding the avatar then
// would reach a dead screen or show two avatars.
//
//   guard = AvatarPreviewGuard(this);                       // a member of the screen
//   auto ready = guard.wrap([this] { addAvatar(); });      // one request
//   if (Mesh2DAppModel::prepare(0, sex, parts, ready)) addAvatar();
//
// Each wrap starts a new request; the callbacks of earlier ones do nothing, nor does any
// callback once the screen is destroyed or out of the running scene. The guard may be
// destroyed with its screen before the callbacks run.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "2d/Node.h"
#include "base/Ref.h"
#include "mesh2d_app/Mesh2DAppModel.h"

class AvatarPreviewGuard {
public:
    explicit AvatarPreviewGuard(vantor::Node* owner) : owner(owner), generation(std::make_shared<int>(0)) {}

    /// A callback for prepare that runs show only for the newest request while the owner
    /// is alive and running.
    Mesh2DAppModel::ReadyCallback wrap(std::function<void()> show) {
        const int mine = ++*generation;
        std::shared_ptr<int> counter = generation;
        vantor::WeakRef<vantor::Node> weak(owner);
        return [counter, mine, weak, show](vantor::RenderTexture*, const std::string&) {
            if (*counter != mine) return;
            vantor::Node* node = weak.get();
            if (!node || !node->isRunning()) return;
            if (show) show();
        };
    }

    /// Makes every pending callback do nothing (the screen shows something else now).
    void cancel() { ++*generation; }

private:
    vantor::Node* owner;
    std::shared_ptr<int> generation;
};
