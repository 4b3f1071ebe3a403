// Debug output of the runtime. All text goes to one settable log sink, which the game
// points at its platform log; the default writes debug text to standard error with the
// tag "mesh2d" and error reports to standard output.
#pragma once

namespace mesh2d {

template <class T> class LDVector;

enum class LogLevel { Debug, Error };
using LogSink = void (*)(LogLevel level, const char* text);

class UtDebug {
public:
    // Installs a sink; null restores the default.
    static void setLogSink(LogSink sink);
    static LogSink getLogSink();

    // Formats into 256 bytes (longer text is cut) and logs at debug priority.
    static void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void println(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // A numbered error report between two lines of stars.
    static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    static void assertF(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    static void debugBreak() {}
    static void dumpByte(const void* data, int n);
    static void printVectorUShort(const char* head, LDVector<unsigned short>* vector, const char* tail);

    static int getErrorCount() { return errorCount; }

private:
    static int errorCount;
};

}  // namespace mesh2d
