// The host's replay script (--script FILE): a short list of touches, typed text and waits
// that the run plays against the game, so that an end-to-end run (or a person's bug
// report) replays the same way every time. One command a line; "#" starts a comment,
// blank lines are skipped. Coordinates are design units (720x1280, origin bottom left,
// y up), the space the game's layout uses, whatever --size is.
//
//   wait S                  let S seconds of game time pass (frames at the frame interval)
//   tap X Y                 touch 0 begins at (X, Y), ends there one frame later
//   down X Y | move X Y | up X Y    one event of touch 0
//   text WORDS              types the rest of the line into the edit box being edited
//   key return|backspace|close      the keyboard's return key, a backspace, or closing it
//   screenshot NAME         saves the screen as NAME.png in --screenshot-dir
//                           (NAME of [A-Za-z0-9_.-], no ".."): the next frame as drawn,
//                           and the command after it runs only once that file is written
//   until scene NAME [S]    waits until the running scene's main layer is named NAME
//                           (default limit 60 s of game time)
//   until node NAME [S]     waits until a visible node named NAME is in the running scene
//   until gone NAME [S]     waits until no visible node named NAME is in the running scene
//   until moved NAME [S]    waits until the first visible node named NAME stands more than
//                           10 units away from where it was first seen during this wait
//   mark LABEL              prints "mark LABEL <seconds since the run started>"
//   quit                    ends the run (the end of the script does too)
//
// A command that cannot act (text or key with no edit box being edited, an until whose
// limit runs out) stops the run with exit status 1 and a line saying which line failed.
//
// Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/Math.h"

namespace vantor {
class Node;
}

namespace quillmoor::host {

struct ScriptCommand {
    enum class Kind { Wait, Tap, Down, Move, Up, Text, Key, Screenshot, UntilScene, UntilNode, UntilGone, UntilMoved, Mark, Await, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    float seconds = 0.f;    // wait, until and await (limit)
    vantor::Vec2 point;     // tap, down, move, up
    std::string text;       // text, key, screenshot and until names, mark and await label
};

struct ScriptParse {
    bool ok = false;
    std::string error;  // "line N: ..." when !ok
    std::vector<ScriptCommand> commands;
};

/// Parses a script's text.
ScriptParse parseReplayScript(const std::string& text);

/// Plays parsed commands, one frame at a time.
class ReplayPlayer {
public:
    /// What the run does for the player: save the screen to a path, and call written once
    /// the capture is done (written or failed).
    using Screenshot = std::function<void(const std::string& path, std::function<void()> written)>;
    /// Where a line of output goes.
    using Say = std::function<void(const std::string& line)>;

    ReplayPlayer(std::vector<ScriptCommand> commands, std::string screenshotDir, Screenshot screenshot, Say say);

    /// The folder that marks are posted to and awaited in, shared by the games of one run:
    /// "mark L" leaves a file L there, "await L" waits for one, left by another game or by
    /// the test that runs them. Empty: marks are only said, and an await fails.
    void setMarksDir(std::string dir) { marksDir_ = std::move(dir); }

    /// Runs the commands due before the next frame of dt seconds. False once the script
    /// is over (finished() tells whether it ended well).
    bool beforeFrame(float dt);
    bool finished() const { return index_ >= commands_.size(); }
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

    /// True when the running scene holds a visible node named name (tests).
    static bool sceneHasVisibleNode(const std::string& name);
    /// The first visible node named name (depth first), or null (tests).
    static vantor::Node* findVisibleNode(const std::string& name);
    /// The name of the running scene's main layer, "" when there is none (tests).
    static std::string runningSceneName();

private:
    bool fail(const ScriptCommand& c, const std::string& why);

    std::vector<ScriptCommand> commands_;
    std::string screenshotDir_;
    Screenshot screenshot_;
    Say say_;
    size_t index_ = 0;
    float waited_ = 0.f;      // game time spent on the current command
    bool pendingUp_ = false;  // the second half of a tap
    // A screenshot asked for and not yet written; shared with its callback, which may
    // come after the player is gone.
    std::shared_ptr<bool> shotPending_ = std::make_shared<bool>(false);
    bool seen_ = false;       // until moved: the node has been seen, at seenAt_ (world)
    vantor::Vec2 seenAt_;
    vantor::Vec2 tapPoint_;
    bool failed_ = false;
    std::string failure_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::string marksDir_;
    // await: when the current await began. Another process is awaited, so its limit is
    // wall time, not game time.
    std::chrono::steady_clock::time_point awaitSince_;
    bool awaiting_ = false;
};

} // namespace quillmoor::host
