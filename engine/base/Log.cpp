/*
 * Turns printf-style calls into strings, which the log functions pass to logLine. That hands each
 * line to the registered LogCapture objects and then, unless one of them is quiet, prints it. One
 * mutex guards the capture list, the lines stored in the captures and the terminal write. It is
 * not recursive, so code that runs under it, such as LogCapture::add, must neither lock it nor
 * log.
 */
#include "base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace vantor {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

// Callers hold logMutex while they use the list. The pointers are borrowed: a capture adds itself
// when built and removes itself when destroyed.
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}

// Formats in two passes: the first only measures, and uses up the list it reads, hence the copy.
// For "%d" with 42 it returns 2, so the buffer gets 3 bytes to fit the terminator and is cut back
// to 2. An empty result and a formatting error both give an empty string.
std::string vformat(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

const char* sinkPrefix(LogSink sink) {
    switch (sink) {
    case LogSink::Platform: return "D/";
    case LogSink::Console: return "console: ";
    case LogSink::Engine: return "";
    case LogSink::Stdout: return "";
    case LogSink::Assert: return "";
    }
    return "";
}

} // namespace

void logLine(LogSink sink, const std::string& text, const std::string& tag) {
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    std::lock_guard<std::mutex> lock(logMutex());
    bool quiet = false;
    for (LogCapture* c : captures()) {
        c->add(LogLine{sink, tag, line});
        // One quiet capture is enough to silence the terminal, even when others are not quiet.
        quiet = quiet || c->quiet_;
    }
    if (quiet) return;
    FILE* out = sink == LogSink::Stdout ? stdout : stderr;
    if (sink == LogSink::Platform)
        std::fprintf(out, "%s%s: %s\n", sinkPrefix(sink), tag.c_str(), line.c_str());
    else
        std::fprintf(out, "%s%s\n", sinkPrefix(sink), line.c_str());
    std::fflush(out);
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    return s;
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    logLine(LogSink::Engine, s);
}

void consoleLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    logLine(LogSink::Console, s);
}

void platformLog(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    // A std::string must not be built from null, so a null tag turns into an empty one.
    logLine(LogSink::Platform, s, tag ? tag : "");
}

void stdoutLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = vformat(format, args);
    va_end(args);
    logLine(LogSink::Stdout, s);
}

bool assertLog(bool cond, const std::string& message) {
    if (!cond) logLine(LogSink::Assert, "Assert failed: " + message);
    return cond;
}

LogCapture::LogCapture(bool quiet) : quiet_(quiet) {
    std::lock_guard<std::mutex> lock(logMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void LogCapture::add(const LogLine& line) { lines_.push_back(line); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return lines_;
}

std::vector<std::string> LogCapture::texts(LogSink sink) const {
    std::lock_guard<std::mutex> lock(logMutex());
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.sink == sink) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::allTexts() const {
    std::lock_guard<std::mutex> lock(logMutex());
    std::vector<std::string> out;
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

// An empty needle is found in every line, so the answer is then true as soon as one line was
// recorded.
bool LogCapture::contains(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(logMutex());
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(logMutex());
    lines_.clear();
}

} // namespace vantor
