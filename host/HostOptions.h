// The host's command line: what the launcher and the Java activity's run-loop call hand
// to the run loop, parsed into HostOptions.
//
//   --server URL            the game server's base URL (http:// or https://); a "/" is
//                           added when it does not end in one. Without it the
//                           environment variable QUILLMOOR_SERVER_URL is used.
//   --web-site URL          the address of the game's web site (http:// or https://), the
//                           link a shared town capture carries; kept as given. Without
//                           it the environment variable QUILLMOOR_WEB_SITE_URL is used.
//   --writable DIR          the folder the game owns (FileUtils' writable path); default
//                           $XDG_DATA_HOME/quillmoor, else ~/.local/share/quillmoor.
//   --assets DIR            the shipped asset root (a search path); default the build's
//                           generated placeholder assets.
//   --size WxH              the logical screen in pixels (default 720x1280): the frame
//                           size the director sees. The window is scaled down to fit the
//                           screen; the director's frame size stays this size.
//   --scale S|fit           the window's size as a share of the logical screen, S from
//                           0.1 to 4 (0.5: a 360x640 window for 720x1280); "fit" (the
//                           default) scales down to fit the display (WindowScale.h). The
//                           design resolution and the touch points stay the same. No
//                           effect on headless runs.
//   --headless              no window: an offscreen EGL view when available, else no GL.
//   --frames N              quit after N frame intervals (default: run until quit).
//   --screenshot-every K    with --screenshot-dir: save the screen after every K-th frame.
//   --screenshot-dir DIR    (alone with --script: the folder of the script's screenshots)
//   --script FILE           replays the touches, text and waits of FILE (ReplayScript.h)
//                           and ends the run with the script: status 0 when it played
//                           through, 1 when a command could not act.
//   --demo                  show the host's built-in scene instead of starting the game.
//   --viewer DIR            show the model viewer over the model set in DIR instead of
//                           starting the game (ViewerStart.h); not with --demo.
//   --help                  print the usage and exit.
//
// A later repetition of an option replaces the earlier value.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillmoor::host {

struct HostOptions {
    std::string serverUrl;     // ends in "/" when set
    std::string webSiteUrl;    // empty: the environment's, else none
    std::string writablePath;
    std::string assetsPath;
    int width = 720;
    int height = 1280;
    float windowScale = 0.f;   // 0: fit the display
    bool headless = false;
    long frames = 0;           // 0: until quit
    long screenshotEvery = 0;  // 0: no screenshots
    std::string screenshotDir;
    bool demo = false;
    std::string viewerDir;     // the model set the viewer shows; empty: no viewer
    std::string scriptPath;    // the replay script; empty: none
    std::string marksDir;      // where the script's marks are left and awaited; empty: none
};

struct ParseResult {
    bool ok = false;
    bool help = false;      // --help was given: print usage(), exit 0
    std::string error;      // when !ok: one line saying what is wrong
    HostOptions options;
};

/// Reads an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char*)>;

/// Parses args (without the program name). env answers QUILLMOOR_SERVER_URL, HOME and
/// XDG_DATA_HOME (the real environment when not given).
ParseResult parseHostOptions(const std::vector<std::string>& args, const EnvLookup& env = {});

/// The usage text printed by --help and after an error.
std::string usage(const std::string& program);

} // namespace quillmoor::host
