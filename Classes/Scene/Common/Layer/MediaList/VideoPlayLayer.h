// The movie overlay of the photo slide: the engine's video player, 720x1000 at (360, 640)
// keeping the movie's aspect, over the shade "init/Common/back_shadow100.png", with a close
// menu at (670, 1205), anchor (1, 0.5). Closing runs the close callback (none for
// create(url)) and removes the overlay. The player's own reports (playing, paused,
// stopped, completed) are ignored: the overlay stays after the movie ends until closed.
//
// Children (z): the shade (0), the player (1), the close menu (2). The overlay installs no
// touch listener (initEventListener exists and is not called), so touches beside the
// player reach the screens beneath it. Named kNodeName.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class VideoPlayer;
}

class VideoPlayLayer : public vantor::Layer {
public:
    static constexpr const char* kNodeName = "VideoPlayLayer";
    static constexpr int kShadeZ = 0, kPlayerZ = 1, kCloseMenuZ = 2;

    static VideoPlayLayer* create(const std::string& url, const std::function<void()>& onClose);
    static VideoPlayLayer* create(const std::string& url);
    virtual bool init(const std::string& url, const std::function<void()>& onClose);

    void onEnter() override;
    /// A swallowing listener that claims every touch; not called by the overlay itself.
    void initEventListener();

    const std::string& getUrl() const { return _url; }
    /// The player once the overlay has entered (tests).
    vantor::VideoPlayer* getVideoPlayer() const { return _player; }
    /// Runs the close item's callback as a tap on it would.
    void close();

protected:
    VideoPlayLayer() = default;
    ~VideoPlayLayer() override = default;

private:
    void setup();

    std::string _url;
    std::function<void()> _on_close;
    vantor::VideoPlayer* _player = nullptr;
};
