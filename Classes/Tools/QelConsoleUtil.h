// The game's debug log: silent until switched on, then one line per call to the
// platform log and the engine console.
//
// No line ever shows a password: before a line is written, the value of every field
// named "password" is replaced by asterisks, in both forms the game logs, a form or
// query field (password=VALUE, up to the next "&" or white space) and a JSON member
// ("password": "VALUE"). Every other field is left as it was.
#pragma once

#include <cstdarg>
#include <string>

class QelConsoleUtil {
public:
    /// The platform-log tag of the lines, the one the engine's own debug messages use.
    static constexpr const char* kTag = "vantor";
    /// Longest text of one line, in bytes; longer output is cut there.
    static constexpr int kMaxLineBytes = 16380;

    static void setVisibleLog(bool visible) { _visible_log = visible; }
    static bool isVisibleLog() { return _visible_log; }

    /// printf style; writes nothing while the log is off.
    static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    /// Formats and writes one line (with the password masking above).
    static void _log(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

    /// The text with every credential replaced by asterisks: "password" fields of forms,
    /// queries, JSON (also escaped) and key-value texts, user_auth's [id, "pw"] and the
    /// Basic credential of an Authorization header.
    static std::string maskPasswords(const std::string& text);

private:
    static bool _visible_log;
};
