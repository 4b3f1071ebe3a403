// Log sinks of the engine: the platform log, the engine console, the engine log,
// standard output and the engine's assertion line.
//
// Every line goes to its real destination (standard error or standard output) and,
// while a LogCapture is alive, is also recorded so that tests can read it line by line.
// Thread safe: the HTTP and socket workers and the Java threads may log too.
#pragma once

#include <string>
#include <vector>

namespace vantor {

enum class LogSink {
    Platform,  // the phone's system log: a priority and a tag ("mesh2d", "GpsJni", ...)
    Console,   // the engine console
    Engine,    // the engine log, printf style
    Stdout,    // plain standard output (printf from the game)
    Assert,    // the engine assertion line "Assert failed: %s"; it logs and returns
};

/// One captured line: which sink, the platform tag (empty for other sinks) and the text.
struct LogLine {
    LogSink sink;
    std::string tag;
    std::string text;
};

/// Writes one line to a sink. A trailing newline is dropped.
void logLine(LogSink sink, const std::string& text, const std::string& tag = std::string());

/// The engine log, printf style.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The engine console, printf style.
void consoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The platform log at debug priority with a tag, printf style.
void platformLog(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Standard output, printf style (what the game prints with printf).
void stdoutLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The engine assertion: when cond is false, logs "Assert failed: <message>" and returns.
/// Never aborts. Returns cond so callers can bail out.
bool assertLog(bool cond, const std::string& message);
/// The same for a fixed message: nothing is built unless cond is false (the checks of
/// reference counts and matrix stacks run many times a frame).
inline bool assertLog(bool cond, const char* message) {
    return cond ? true : assertLog(false, std::string(message ? message : ""));
}

/// Formats like printf into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Records every line logged while it is alive. Captures nest; each sees every line.
/// Set quiet to keep the lines off the terminal while capturing.
class LogCapture {
public:
    explicit LogCapture(bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// All lines, in order.
    std::vector<LogLine> lines() const;
    /// The texts of one sink's lines, in order.
    std::vector<std::string> texts(LogSink sink) const;
    /// The texts of every sink's lines, in order.
    std::vector<std::string> allTexts() const;
    /// True when some line of any sink contains needle.
    bool contains(const std::string& needle) const;
    void clear();

private:
    friend void logLine(LogSink, const std::string&, const std::string&);
    void add(const LogLine& line);
    bool quiet_;
    std::vector<LogLine> lines_;
};

} // namespace vantor
