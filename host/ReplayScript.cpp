/*
 * Turns replay script text into a list of commands, then plays that list against the running game
 * one frame at a time. parseReplayScript checks words, counts and ranges up front, so beforeFrame
 * can use a command's fields without checking them again. The caller runs beforeFrame ahead of
 * each engine step: commands that need no waiting run back to back in one call, while a wait, an
 * unmet condition, a tap or a screenshot returns true to let a frame pass. The position in the
 * list, the time spent on the current command and the half-done taps and screenshots live in the
 * player between calls. Any failure ends the script at once.
 */
#include "ReplayScript.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/Transition.h"
#include "base/Director.h"
#include "input/TouchInjector.h"
#include "ui/EditBox.h"

namespace quillmoor::host {

namespace {

// Limit in game time, summed from the dt of each frame, unlike the await limit below.
constexpr float kDefaultUntilSeconds = 60.f;
// An await stands for another game or the test that runs it, on a machine that may be
// busy: minutes of wall time without the mark before it counts as stuck.
constexpr float kDefaultAwaitSeconds = 300.f;
// How far a node must go for "until moved".
constexpr float kMovedDistance = 10.f;

// Accepts a word only if the whole of it is a finite number, so "1.5s", "nan" and an overflowing
// "1e50" are refused. The empty check is needed because strtof would stop on the terminator at
// once and the word would pass as 0. On failure out keeps its old value.
bool parseFloat(const std::string& word, float& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    const float value = std::strtof(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// A screenshot name stays inside the screenshot folder.
bool safeName(const std::string& name) {
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Depth first, a parent before its children. A hidden node ends the search of its whole branch, so
// a child that is itself visible under a hidden parent is not found. The node passed in must not
// be null.
vantor::Node* visibleNode(vantor::Node* node, const std::string& name) {
    if (!node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (vantor::Node* child : node->getChildren())
        if (vantor::Node* found = visibleNode(child, name)) return found;
    return nullptr;
}

// The scene being shown, not a transition between two.
vantor::Scene* settledScene() {
    // Null stands for no director, no running scene or a transition in progress. Scene and node
    // waits therefore hold on through a transition instead of matching a half-shown scene.
    if (!vantor::Director::hasInstance()) return nullptr;
    vantor::Scene* scene = vantor::Director::getInstance()->getRunningScene();
    if (dynamic_cast<vantor::TransitionScene*>(scene)) return nullptr;
    return scene;
}

} // namespace

// Stops at the first bad line and returns no commands, so a script never plays in part because of
// a typing mistake. Text with only blanks and comments is valid and gives an empty list.
ScriptParse parseReplayScript(const std::string& text) {
    ScriptParse result;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(number) + ": " + why;
        result.commands.clear();
        return result;
    };
    while (std::getline(lines, raw)) {
        // Counted before blanks and comments are skipped, so the number in an error is the line in
        // the script as written.
        ++number;
        // Scripts with CRLF line ends leave a carriage return here. The trimming for "text"
        // removes only spaces and tabs, so it would otherwise be typed into the edit box.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t hash = raw.find('#');
        // The cut comes before the line is split and applies to every command, so "text a#b" types
        // just "a".
        const std::string line = hash == std::string::npos ? raw : raw.substr(0, hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);

        ScriptCommand c;
        c.line = number;
        using K = ScriptCommand::Kind;
        if (word == "wait") {
            c.kind = K::Wait;
            if (args.size() != 1 || !parseFloat(args[0], c.seconds) || c.seconds < 0) return fail("wait needs seconds");
        } else if (word == "tap" || word == "down" || word == "move" || word == "up") {
            c.kind = word == "tap" ? K::Tap : word == "down" ? K::Down : word == "move" ? K::Move : K::Up;
            float x = 0, y = 0;
            if (args.size() != 2 || !parseFloat(args[0], x) || !parseFloat(args[1], y)) return fail(word + " needs X Y");
            c.point = vantor::Vec2(x, y);
        } else if (word == "text") {
            c.kind = K::Text;
            // The rest of the line as written, one space after the command dropped.
            const size_t at = line.find("text") + 4;
            // Taken from the line and not from args, which keeps the spacing between words: "text
            // a  b" types both spaces, and "text  a" types one space before the a.
            c.text = at < line.size() ? line.substr(at + 1) : "";
            while (!c.text.empty() && (c.text.back() == ' ' || c.text.back() == '\t')) c.text.pop_back();
            if (c.text.empty()) return fail("text needs something to type");
        } else if (word == "key") {
            c.kind = K::Key;
            if (args.size() != 1 || (args[0] != "return" && args[0] != "backspace" && args[0] != "close"))
                return fail("key needs return, backspace or close");
            c.text = args[0];
        } else if (word == "screenshot") {
            c.kind = K::Screenshot;
            if (args.size() != 1 || !safeName(args[0])) return fail("screenshot needs a NAME of [A-Za-z0-9_.-]");
            c.text = args[0];
        } else if (word == "until") {
            static const std::map<std::string, K> kinds = {
                {"scene", K::UntilScene}, {"node", K::UntilNode}, {"gone", K::UntilGone}, {"moved", K::UntilMoved}};
            // The count is tested first because args[0] does not exist on a bare "until".
            if (args.size() < 2 || args.size() > 3 || kinds.count(args[0]) == 0)
                return fail("until needs scene|node|gone|moved NAME [SECONDS]");
            c.kind = kinds.at(args[0]);
            c.text = args[1];
            c.seconds = kDefaultUntilSeconds;
            if (args.size() == 3 && (!parseFloat(args[2], c.seconds) || c.seconds <= 0))
                return fail("until: the limit must be a positive number of seconds");
        } else if (word == "mark") {
            c.kind = K::Mark;
            if (args.size() != 1 || !safeName(args[0])) return fail("mark needs one LABEL of [A-Za-z0-9_.-]");
            c.text = args[0];
        } else if (word == "await") {
            c.kind = K::Await;
            if (args.empty() || args.size() > 2 || !safeName(args[0]))
                return fail("await needs a LABEL of [A-Za-z0-9_.-] [SECONDS]");
            c.text = args[0];
            c.seconds = kDefaultAwaitSeconds;
            if (args.size() == 2 && (!parseFloat(args[1], c.seconds) || c.seconds <= 0))
                return fail("await: the limit must be a positive number of seconds");
        } else if (word == "quit") {
            c.kind = K::Quit;
            if (!args.empty()) return fail("quit takes nothing");
        } else {
            return fail("unknown command '" + word + "'");
        }
        result.commands.push_back(c);
    }
    result.ok = true;
    return result;
}

// The clock that marks report starts with construction. Both callbacks must hold a function, since
// calling an empty std::function throws.
ReplayPlayer::ReplayPlayer(std::vector<ScriptCommand> commands, std::string screenshotDir, Screenshot screenshot, Say say)
    : commands_(std::move(commands)), screenshotDir_(std::move(screenshotDir)), screenshot_(std::move(screenshot)),
      say_(std::move(say)) {}

// Moving index_ to the end makes finished() true after a failure as well, so failed() has to be
// asked first, as runLoop does. The false result is passed straight on by beforeFrame to end the
// script.
bool ReplayPlayer::fail(const ScriptCommand& c, const std::string& why) {
    failed_ = true;
    failure_ = "script line " + std::to_string(c.line) + ": " + why;
    index_ = commands_.size();
    return false;
}

bool ReplayPlayer::sceneHasVisibleNode(const std::string& name) { return findVisibleNode(name) != nullptr; }

vantor::Node* ReplayPlayer::findVisibleNode(const std::string& name) {
    vantor::Scene* scene = settledScene();
    return scene ? visibleNode(scene, name) : nullptr;
}

// Gives the name of the main layer, not of the scene itself. The empty result never matches an
// "until scene", whose name is at least one character.
std::string ReplayPlayer::runningSceneName() {
    vantor::Scene* scene = settledScene();
    vantor::Node* layer = scene ? scene->getMainLayer() : nullptr;
    return layer ? layer->getName() : "";
}

bool ReplayPlayer::beforeFrame(float dt) {
    using K = ScriptCommand::Kind;
    // Comes before the command loop because index_ has already moved past the tap, perhaps past
    // the end of the script. For "tap" then "wait 1", the first call begins the touch, the second
    // ends it and the third starts the wait.
    if (pendingUp_) {
        vantor::TouchInjector().ended(tapPoint_);
        pendingUp_ = false;
        return true;  // the up gets a frame of its own
    }
    // Nothing acts before the screenshot's frame is drawn and saved, so it shows the
    // screen as the commands before it left it.
    if (*shotPending_) return true;
    while (index_ < commands_.size()) {
        const ScriptCommand& c = commands_[index_];
        switch (c.kind) {
        case K::Wait:
            // The small tolerance absorbs rounding in the summed dt, which could otherwise cost
            // one more frame. With 0.1 s frames, "wait 0.5" holds for five calls and the sixth
            // goes on to the next command.
            if (waited_ + 1e-4f < c.seconds) {
                waited_ += dt;
                return true;
            }
            break;
        case K::UntilScene:
        case K::UntilNode:
        case K::UntilGone:
        case K::UntilMoved: {
            bool met = false;
            const char* what = "node";
            if (c.kind == K::UntilScene) {
                met = runningSceneName() == c.text;
                what = "scene";
            } else if (c.kind == K::UntilNode) {
                met = sceneHasVisibleNode(c.text);
            } else if (c.kind == K::UntilGone) {
                met = !sceneHasVisibleNode(c.text);
                what = "end of the node";
            } else {
                what = "move of the node";
                if (vantor::Node* node = findVisibleNode(c.text)) {
                    const vantor::Vec2 at = node->convertToWorldSpace(vantor::Vec2(0, 0));
                    // Distance is measured from the first sighting, not from the previous frame,
                    // so a slow drift adds up. A node first seen at (100, 200) has not moved
                    // enough at (110, 200), but has at (111, 200). If it is out of sight for a
                    // while, the first position is kept.
                    if (!seen_) {
                        seen_ = true;
                        seenAt_ = at;
                    }
                    met = at.distance(seenAt_) > kMovedDistance;
                }
            }
            if (!met) {
                // The condition is tested before the limit, so one met on the last frame still
                // passes. With a limit of 1 s and frames of 0.25 s, four calls wait and the fifth
                // fails if nothing has changed.
                if (waited_ >= c.seconds) {
                    char why[160];
                    std::snprintf(why, sizeof why, "waited %.1f s for the %s %s", c.seconds, what, c.text.c_str());
                    return fail(c, why);
                }
                waited_ += dt;
                return true;
            }
            // Cleared so that the next "until moved" takes a starting position of its own.
            seen_ = false;
            break;
        }
        case K::Tap:
            vantor::TouchInjector().began(c.point);
            tapPoint_ = c.point;
            pendingUp_ = true;
            // Returning from inside the switch skips the advance at the bottom of the loop, so the
            // tap does it here.
            ++index_;
            waited_ = 0.f;
            return true;
        case K::Down:
            vantor::TouchInjector().began(c.point);
            // Leaves the switch without ending the frame: "down", "move" and "up" on successive
            // lines all reach the game before the same frame unless a wait stands between them.
            break;
        case K::Move:
            vantor::TouchInjector().moved(c.point);
            break;
        case K::Up:
            vantor::TouchInjector().ended(c.point);
            break;
        case K::Text:
        case K::Key: {
            vantor::EditBox* box = vantor::EditBox::getFocusedEditBox();
            if (!box) return fail(c, "no edit box is being edited");
            if (c.kind == K::Text) box->typeText(c.text);
            else if (c.text == "return") box->pressReturn();
            else if (c.text == "backspace") box->deleteBackward();
            else box->closeKeyboard();
            break;
        }
        case K::Screenshot:
            if (screenshotDir_.empty()) return fail(c, "screenshot needs --screenshot-dir");
            *shotPending_ = true;
            // The flag is raised and the position advanced before the callback is handed over, so
            // a capture that completes at once finds the player in order and its clearing of the
            // flag is not overwritten.
            ++index_;
            waited_ = 0.f;
            screenshot_(screenshotDir_ + "/" + c.text + ".png", [pending = shotPending_] { *pending = false; });
            return true;
        case K::Mark: {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
            char line[160];
            std::snprintf(line, sizeof line, "mark %s %.3f", c.text.c_str(), seconds);
            say_(line);
            if (!marksDir_.empty()) {
                // Written under another name and renamed, so an awaiting game never sees
                // a half-made mark.
                const std::string at = marksDir_ + "/" + c.text;
                // The temporary stream closes at the end of its statement, so the seconds are
                // written out before the rename.
                std::error_code ec;
                { std::ofstream(at + ".part") << seconds << "\n"; }
                std::filesystem::rename(at + ".part", at, ec);
                if (ec) return fail(c, "cannot leave the mark in " + marksDir_ + ": " + ec.message());
            }
            break;
        }
        case K::Await: {
            if (marksDir_.empty()) return fail(c, "await needs --marks");
            std::error_code ec;
            // With the error code form, a folder that cannot be looked at counts as no mark yet,
            // and the wait goes on until its limit instead of throwing. A mark that is already
            // there passes at once, and the file is left in place.
            if (!std::filesystem::exists(marksDir_ + "/" + c.text, ec)) {
                const auto now = std::chrono::steady_clock::now();
                if (!awaiting_) {
                    awaiting_ = true;
                    awaitSince_ = now;
                }
                if (std::chrono::duration<double>(now - awaitSince_).count() >= c.seconds) {
                    char why[160];
                    std::snprintf(why, sizeof why, "waited %.0f s for the mark %s", c.seconds, c.text.c_str());
                    return fail(c, why);
                }
                return true;
            }
            // Lets the next await start its own wall clock limit.
            awaiting_ = false;
            break;
        }
        case K::Quit:
            // Commands after "quit" are dropped, and finished() becomes true so the run counts as
            // complete.
            index_ = commands_.size();
            return false;
        }
        // Reached by each command that is done without needing a frame. Resetting waited_ gives
        // the next command its full time.
        ++index_;
        waited_ = 0.f;
    }
    return false;
}

} // namespace quillmoor::host
