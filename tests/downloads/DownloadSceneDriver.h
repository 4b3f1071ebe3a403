// Plays the title's part in a resource download run, as the title scene does it: the
// save folder first in the search paths, the scene made with its completion callback,
// added to the title layer at z-order 1000 with tag 10, hidden (and framed) for a player
// whose "tutorialStatus" is 0, and set up.
#pragma once

#include <memory>

#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "net/DownloadScene.h"

namespace downloadstest {

class DownloadSceneDriver {
public:
    DownloadScene* start(vantor::Node* title) {
        Utility::setSearchPath(Utility::getDownloadSavePath());
        scene = DownloadScene::create();
        scene->setOnCompleteDownload([this] {
            ++completions;
            parentAtCompletion = scene->getParent();
            gaugeAtCompletion = scene->getChildByTag(DownloadScene::kTagGaugeBar) != nullptr;
        });
        alive.reset(scene);
        counters = scene->getCounters();
        title->addChild(scene, 1000, 10);
        const bool firstTutorial = SaveData::loadInt("tutorialStatus") == 0;
        if (firstTutorial) scene->setVisible(false);
        scene->setup(!firstTutorial);
        return scene;
    }

    /// True when no worker holds the counters block (only the scene, while it lives).
    bool workersIdle() const { return counters.use_count() <= (alive ? 1 : 0); }

    DownloadScene* scene = nullptr;  // owned by the title layer until it removes itself
    vantor::WeakRef<DownloadScene> alive;
    std::weak_ptr<DownloadCounters> counters;
    int completions = 0;
    vantor::Node* parentAtCompletion = nullptr;
    bool gaugeAtCompletion = false;
};

} // namespace downloadstest
