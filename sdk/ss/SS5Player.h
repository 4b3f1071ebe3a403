// Stand-in for the sprite animation player: the shared resource store of ".ssbp" data,
// the player node and the effect buffer. What is real is the timing: which animation
// plays, its frame, its loops, pause and resume, and the end callback. What is drawn is a
// placeholder of the animation, so that a screen shows which animation plays where.
//
// Data: ResourceManager::addData(path) reads a ".ssbp" file and registers it under its
// data name, the file's name without folder and extension ("init/Loading/download.ssbp"
// -> "download"). Our ".ssbp" files are JSON:
//     {"format": "quillmoor-ssbp", "version": 1, "fps": F,
//      "animations": {"download/anime_1": {"frames": N, "width": W, "height": H}}}
// One loop of an animation lasts N / F seconds; W x H is its canvas (files without it
// get kDefaultWidth x kDefaultHeight). An animation may name a still "picture": a PNG
// beside the data file, drawn over the canvas in place of the framed rectangle (an
// animation whose art says what it shows: a map, a pointer at a button). A file that is missing or not of this
// format is logged and its data name still registered, with no animations; an animation
// that the data does not hold plays with the default length, kDefaultFrames at
// kDefaultFps (one second), after a log line. Adding a path again reads it again.
//
// Player: a node made on the store. play(name, loop, startFrame) starts the animation at
// startFrame; loop 0 plays without end, n plays it n times (later loops start at frame 0).
// Time advances only while the player is in a running scene and not paused, in the
// director's frame-step phase (after actions): each frame adds dt x fps frames. When the
// last loop ends, the player stops on its last frame and the end callback runs once, in
// that frame step, while the player is held alive (the callback may remove it). An
// endless animation never calls it. pause() holds the current frame (right after play,
// frame startFrame); resume() goes on from there.
//
// Drawing: while an animation plays (paused included), the player draws its canvas as a
// framed, lightly coloured rectangle centred on the player's position (the animation's
// origin; the player's own content size stays 0, so its anchor does not move it), with
// the data file's name, the animation's name and the frame number in small text (those
// the canvas has room for) and a bar along the bottom that fills as the loop goes on. It
// is drawn with the player's transform, visibility and displayed opacity, from its
// draw(), between its children below and above it. Nothing is drawn before play, after
// stop, or once the last loop has ended.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/Sprite.h"

namespace ss {

/// The effect buffer made once at start-up.
class SS5Manager {
public:
    static SS5Manager* getInstance();
    /// Makes (or remakes) the buffer for size effect particles. Returns true.
    bool createEffectBuffer(int size);
    void releaseEffectBuffer();
    /// The size of the buffer made, 0 before createEffectBuffer.
    int getEffectBufferSize() const { return effectBufferSize_; }

private:
    SS5Manager() = default;
    int effectBufferSize_ = 0;
};

/// The shared store of animation data.
class ResourceManager {
public:
    static constexpr int kDefaultFrames = 30;
    static constexpr int kDefaultFps = 30;
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultHeight = 100;

    /// The one length an animation has, and its canvas.
    struct Animation {
        int frames = kDefaultFrames;
        int fps = kDefaultFps;
        int width = kDefaultWidth;
        int height = kDefaultHeight;
        std::string picture;  // drawn in place of the framed rectangle, when it loads
    };

    /// The shared store players are made on by default.
    static ResourceManager* getInstance();

    /// Reads a ".ssbp" file (through the search paths) and registers its data; returns
    /// the data name.
    std::string addData(const std::string& ssbpPath);
    /// Forgets one data name.
    void removeData(const std::string& dataName);
    /// Forgets all data (screens do this when they leave).
    void removeAllData();
    bool isDataKeyExists(const std::string& dataName) const;
    /// The animation's length; false (and the default) when the data or the animation is
    /// not known.
    bool findAnimation(const std::string& dataName, const std::string& animationName, Animation& out) const;
    /// The path the data was added from; empty when the data name is not known.
    std::string dataPath(const std::string& dataName) const;

    // Test hooks.
    /// Every path given to addData, in order, repeats included (removeAllData keeps them).
    const std::vector<std::string>& addedPaths() const { return addedPaths_; }
    /// The registered data names, sorted.
    std::vector<std::string> dataNames() const;
    /// Back to the start state: no data, no added paths.
    void reset();

private:
    ResourceManager() = default;
    struct Data {
        std::string path;
        std::map<std::string, Animation> animations;
    };
    std::map<std::string, Data> data_;
    std::vector<std::string> addedPaths_;
};

class Player : public vantor::Node {
public:
    using PlayEndCallback = std::function<void(Player*)>;

    /// A player on the given store (the shared one when null). Autoreleased.
    static Player* create(ResourceManager* resourceManager = nullptr);

    /// Chooses the data the animations come from.
    void setData(const std::string& dataName);
    /// Starts an animation ("<data>/anime_1") with a loop count (0 = endless) from a frame.
    void play(const std::string& animationName, int loop = 0, int startFrameNo = 0);
    void pause();
    void resume();
    /// Stops without calling the end callback.
    void stop();
    void setPlayEndCallback(const PlayEndCallback& callback) { endCallback_ = callback; }

    /// Playing: started and not yet ended or stopped (a paused player is still playing).
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    /// The current frame, 0 to getMaxFrame() - 1.
    int getFrameNo() const;
    /// Frames of one loop of the current animation.
    int getMaxFrame() const { return animation_.frames; }
    int getFps() const { return animation_.fps; }
    /// The loop count given to play.
    int getLoop() const { return loop_; }
    /// Loops completed so far.
    int getLoopCount() const { return loopsDone_; }
    const std::string& getPlayDataName() const { return dataName_; }
    const std::string& getPlayAnimeName() const { return animationName_; }
    ResourceManager* getResourceManager() const { return resourceManager_; }

    /// Advances the animation by dt seconds, as the frame step does.
    void stepAnimation(float dt);

    // Test hooks.
    /// Uses up the remaining loops at once: the player ends and its end callback runs
    /// now. False (nothing done) for an endless animation or one not playing.
    bool finishNow();
    /// Every player alive, in the order they were made.
    static std::vector<Player*> livePlayers();
    /// The placeholder drawn for the animation (children: the fill, the frame, the bar and
    /// the texts), in the player's coordinates; null before the first play.
    vantor::Node* getPlaceholder() const { return placeholder_.get(); }
    /// Whether draw() draws the placeholder now: from the first play on. A player that
    /// ended or was stopped keeps showing the frame it stopped at, as the phone's player
    /// does; the game removes the players it wants gone.
    bool isPlaceholderShown() const { return placeholder_.get() != nullptr; }

    void draw(vantor::Renderer* renderer, const vantor::Mat4& transform, uint32_t flags) override;

    void onEnter() override;
    void onExit() override;
    ~Player() override;

protected:
    Player();
    bool initWithResourceManager(ResourceManager* resourceManager);

private:
    void end();
    void buildPlaceholder();
    void updatePlaceholder();

    ResourceManager* resourceManager_ = nullptr;
    std::string dataName_;
    std::string animationName_;
    ResourceManager::Animation animation_;
    int loop_ = 0;
    int loopsDone_ = 0;
    double position_ = 0.0;  // in frames, within the current loop
    bool playing_ = false;
    bool paused_ = false;
    PlayEndCallback endCallback_;
    vantor::RefPtr<vantor::Node> placeholder_;
    vantor::Sprite* bar_ = nullptr;        // a child of placeholder_
    vantor::Label* frameText_ = nullptr;   // a child of placeholder_
    int shownFrame_ = -1;
};

} // namespace ss
