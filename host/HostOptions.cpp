/*
 * Turns the argument list into HostOptions or into the first error met. parseHostOptions() walks
 * the arguments once, and small parsers check a whole text before they store anything. Rules that
 * join several options run after the walk, so the order on the command line does not matter to
 * them. The environment comes last and fills in the server URL and the writable folder just where
 * no option gave them. usage() is separate text, so a new option has to be added in both places.
 */
#include "HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#ifndef QM_DEFAULT_ASSETS_DIR
// Must be a string literal, as usage() joins it to its neighbours at compile time. This fallback
// is relative to the working directory.
#define QM_DEFAULT_ASSETS_DIR "assets"
#endif

namespace quillmoor::host {

namespace {

// The largest logical screen side we accept; larger is a typo, not a phone.
constexpr long kMaxSide = 8192;

// A whole decimal number in [min, max], nothing around it.
bool parseNumber(const std::string& text, long min, long max, long& out) {
    // The digit test comes first because strtol itself skips leading blanks and takes a sign; here
    // " 5", "+5" and "-5" all fail. Leading zeros pass, and base 10 reads "010" as ten.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno == ERANGE || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x': "720x1280" gives 720 and 1280, while "720x1280x2" leaves "1280x2"
    // for the height and fails, as does the empty half of "720x". Both sides are parsed before
    // either is stored, so a failure leaves width and height as they were.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!parseNumber(text.substr(0, x), 1, kMaxSide, w) || !parseNumber(text.substr(x + 1), 1, kMaxSide, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The window scale: "fit" (0) or a decimal number in [kMinScale, kMaxScale], nothing around it.
constexpr double kMinScale = 0.1, kMaxScale = 4.0;
bool parseScale(const std::string& text, float& out) {
    if (text == "fit") {
        // Zero cannot clash with a number given by the user, since those start at kMinScale.
        out = 0.f;
        return true;
    }
    // strtod alone would also take signs, exponents, hexadecimal and "inf", so the characters are
    // limited first. ".5" and "2." pass; "." and "1.2.3" do not.
    const size_t dot = text.find('.');
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
        (dot != std::string::npos && text.find('.', dot + 1) != std::string::npos) || text == ".")
        return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod expects the decimal point of the current C locale. Where that is a comma it stops at
    // the '.' of "1.5", and this test refuses the text instead of taking it as 1.
    if (*end != '\0' || value < kMinScale || value > kMaxScale) return false;
    out = static_cast<float>(value);
    return true;
}

// A backward search from position 0 can match at the start alone, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A base URL: http(s)://host..., normalised to end in "/".
bool normaliseServerUrl(const std::string& text, std::string& out) {
    // Holds what follows the scheme, just to check that a host is there: a bare scheme, or one
    // followed by a third slash, fails. The scheme must be in lower case. out is written on
    // success alone.
    std::string rest;
    if (startsWith(text, "http://"))
        rest = text.substr(7);
    else if (startsWith(text, "https://"))
        rest = text.substr(8);
    else
        return false;
    if (rest.empty() || rest[0] == '/' || text.find_first_of(" \t\r\n") != std::string::npos) return false;
    out = text.back() == '/' ? text : text + "/";
    return true;
}

// An http:// or https:// address with a host and no blanks, kept as it is.
bool isWebAddress(const std::string& text) {
    std::string unused;
    return normaliseServerUrl(text, unused);
}

// A variable that is set but empty counts as unset. Each result ends in "/", and the last one is
// relative to the working directory.
std::string defaultWritablePath(const EnvLookup& env) {
    const char* data = env("XDG_DATA_HOME");
    if (data && *data) return std::string(data) + "/quillmoor/";
    const char* home = env("HOME");
    if (home && *home) return std::string(home) + "/.local/share/quillmoor/";
    return "quillmoor-data/";
}

} // namespace

ParseResult parseHostOptions(const std::vector<std::string>& args, const EnvLookup& envIn) {
    // An empty std::function tests false, so a caller that passes no lookup gets the real
    // environment.
    const EnvLookup env = envIn ? envIn : EnvLookup([](const char* name) { return std::getenv(name); });
    ParseResult result;
    HostOptions& o = result.options;
    o.assetsPath = QM_DEFAULT_ASSETS_DIR;
    bool serverGiven = false, writableGiven = false;

    // Returns a copy of result; its options still hold what was parsed before the error, so
    // callers must look at ok first.
    auto fail = [&](const std::string& message) {
        result.ok = false;
        result.error = message;
        return result;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options that take a value accept "--opt VALUE" and "--opt=VALUE".
        std::string name = arg, value;
        // Tells "--opt=" (a value that is empty) from "--opt" (the value is the next argument).
        // The split is at the first '=', so a value may contain more of them.
        bool inlineValue = false;
        if (startsWith(arg, "--")) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inlineValue = true;
            }
        }
        // Takes the next argument whatever it looks like: in "--script --demo" the file is
        // "--demo". Advancing i makes the loop skip it, so this must run once per option, and
        // before value is read.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        auto noValue = [&]() { return !inlineValue; };

        // Returns at once, so later arguments and the combined checks are not looked at; an error
        // earlier on the line still wins.
        if (name == "--help" || name == "-h") {
            result.help = true;
            result.ok = true;
            return result;
        } else if (name == "--headless") {
            if (!noValue()) return fail("--headless takes no value");
            o.headless = true;
        } else if (name == "--demo") {
            if (!noValue()) return fail("--demo takes no value");
            o.demo = true;
        } else if (name == "--viewer") {
            // The emptiness test relies on takeValue() having run first. An empty folder is
            // refused because an empty viewerDir means no viewer.
            if (!takeValue() || value.empty()) return fail("--viewer needs the folder of a model set");
            o.viewerDir = value;
        } else if (name == "--server") {
            if (!takeValue()) return fail("--server needs a URL");
            if (!normaliseServerUrl(value, o.serverUrl))
                return fail("--server: not an http:// or https:// base URL: '" + value + "'");
            serverGiven = true;
        } else if (name == "--web-site") {
            if (!takeValue()) return fail("--web-site needs a URL");
            if (!isWebAddress(value)) return fail("--web-site: not an http:// or https:// address: '" + value + "'");
            o.webSiteUrl = value;
        } else if (name == "--writable") {
            if (!takeValue() || value.empty()) return fail("--writable needs a folder");
            o.writablePath = value;
            writableGiven = true;
        } else if (name == "--assets") {
            if (!takeValue() || value.empty()) return fail("--assets needs a folder");
            o.assetsPath = value;
        } else if (name == "--size") {
            if (!takeValue()) return fail("--size needs WIDTHxHEIGHT");
            if (!parseSize(value, o.width, o.height))
                return fail("--size: expected WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxSide) +
                            ", got '" + value + "'");
        } else if (name == "--scale") {
            if (!takeValue()) return fail("--scale needs a number or 'fit'");
            if (!parseScale(value, o.windowScale))
                return fail("--scale: expected 'fit' or a number from 0.1 to 4, got '" + value + "'");
        } else if (name == "--frames") {
            if (!takeValue()) return fail("--frames needs a number");
            // The upper bound keeps the count within int even where long is wider. Zero is
            // refused, since it stands for running until quit, which is had by leaving the option
            // out.
            if (!parseNumber(value, 1, std::numeric_limits<int>::max(), o.frames))
                return fail("--frames: expected a positive whole number, got '" + value + "'");
        } else if (name == "--screenshot-every") {
            if (!takeValue()) return fail("--screenshot-every needs a number");
            if (!parseNumber(value, 1, std::numeric_limits<int>::max(), o.screenshotEvery))
                return fail("--screenshot-every: expected a positive whole number, got '" + value + "'");
        } else if (name == "--screenshot-dir") {
            if (!takeValue() || value.empty()) return fail("--screenshot-dir needs a folder");
            o.screenshotDir = value;
        } else if (name == "--script") {
            if (!takeValue() || value.empty()) return fail("--script needs a file");
            o.scriptPath = value;
        } else if (name == "--marks") {
            if (!takeValue() || value.empty()) return fail("--marks needs a folder");
            o.marksDir = value;
        } else if (startsWith(arg, "-")) {
            return fail("unknown option '" + arg + "'");
        } else {
            return fail("unexpected argument '" + arg + "'");
        }
    }

    // A period without a folder fails even with a script. A folder without a period passes when
    // there is a script, whose screenshots go there.
    if (o.screenshotEvery > 0 && o.screenshotDir.empty())
        return fail("--screenshot-every and --screenshot-dir go together");
    if (!o.screenshotDir.empty() && o.screenshotEvery == 0 && o.scriptPath.empty())
        return fail("--screenshot-every and --screenshot-dir go together");
    if (!o.marksDir.empty() && o.scriptPath.empty()) return fail("--marks goes with --script");
    if (o.demo && !o.viewerDir.empty()) return fail("--demo and --viewer each choose the first scene: give one");
    if (!serverGiven) {
        const char* fromEnv = env("QUILLMOOR_SERVER_URL");
        // A malformed variable stops the run as a malformed option would, even with --demo. Having
        // no URL at all is no error here: startGame() decides that, and the demo and the viewer do
        // without one.
        if (fromEnv && *fromEnv && !normaliseServerUrl(fromEnv, o.serverUrl))
            return fail(std::string("QUILLMOOR_SERVER_URL: not an http:// or https:// base URL: '") + fromEnv + "'");
    }
    if (!writableGiven) o.writablePath = defaultWritablePath(env);
    result.ok = true;
    return result;
}

std::string usage(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --server URL            game server base URL (default: $QUILLMOOR_SERVER_URL)\n"
           "  --web-site URL          the game's web site, the link of shared captures\n"
           "                          (default: $QUILLMOOR_WEB_SITE_URL)\n"
           "  --writable DIR          the game's writable folder (default: $XDG_DATA_HOME/quillmoor)\n"
           "  --assets DIR            shipped asset folder (default: " QM_DEFAULT_ASSETS_DIR
           ")\n"
           "  --size WxH              logical screen size in pixels (default: 720x1280)\n"
           "  --scale S|fit           window size as a share of the logical size, 0.1 to 4\n"
           "                          (default: fit, scaled down to fit the display)\n"
           "  --headless              no window; draw offscreen when EGL is available\n"
           "  --frames N              quit after N frames (default: run until quit)\n"
           "  --screenshot-every K    save the screen every K frames (needs --screenshot-dir)\n"
           "  --screenshot-dir DIR    folder for the screenshots\n"
           "  --script FILE           replay a script of touches, text and waits, then quit\n"
           "  --marks DIR             folder where the script's marks are left and awaited\n"
           "  --demo                  show the host's built-in scene instead of the game\n"
           "  --viewer DIR            show the model viewer over the model set in DIR instead of the game\n"
           "  --help                  show this text\n";
}

} // namespace quillmoor::host
