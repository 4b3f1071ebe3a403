/*
 * Turns printf-style calls, byte dumps and number lists into text and hands it to one replaceable
 * sink. Debug lines pass through a fixed 256-byte buffer, while error and assert reports are built
 * at full length and numbered from one shared counter. Every path ends in emit, so installing a
 * sink redirects them all at once.
 */
#include "util/UtDebug.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "type/LDVector.h"

namespace mesh2d {

namespace {

void defaultSink(LogLevel level, const char* text) {
    if (level == LogLevel::Error) {
        std::fputs(text, stdout);
        std::fflush(stdout);
    } else {
        std::fprintf(stderr, "mesh2d: %s", text);
    }
}

// Never null: setLogSink puts defaultSink in place of null, so emit can call it unchecked.
LogSink currentSink = defaultSink;

void emit(LogLevel level, const char* text) { currentSink(level, text); }

std::string vformat(const char* fmt, va_list args) {
    // A va_list can be walked once, so the measuring pass uses a copy and the writing pass the
    // original. For "abc" n is 3: four bytes are made to give vsnprintf room for its terminator,
    // then the string is cut back to 3.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// A debug line, cut at 255 bytes.
void emitDebug(const char* fmt, va_list args) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, args);
    emit(LogLevel::Debug, buf);
}

// The head of error report number, then the formatted text.
std::string errorReport(int number, const char* fmt, va_list args) {
    char head[96];
    std::snprintf(head, sizeof head, "******************** < ERROR[%3d] @UtDebug > ********************\n", number);
    return head + vformat(fmt, args);
}

}  // namespace

int UtDebug::errorCount = 0;

void UtDebug::setLogSink(LogSink sink) { currentSink = sink ? sink : defaultSink; }
LogSink UtDebug::getLogSink() { return currentSink; }

void UtDebug::print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emitDebug(fmt, args);
    va_end(args);
}

void UtDebug::println(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    emitDebug(fmt, args);
    va_end(args);
}

void UtDebug::error(const char* fmt, ...) {
    ++errorCount;
    va_list args;
    va_start(args, fmt);
    std::string text = errorReport(errorCount, fmt, args);
    va_end(args);
    text += "\n*****************************************************************\n";
    emit(LogLevel::Error, text.c_str());
}

// Reports and returns; the program is not stopped here. The closing stars are added after the
// where text, so a path long enough to be cut cannot cost the report its last line.
void UtDebug::assertF(const char* file, int line, const char* fmt, ...) {
    ++errorCount;
    va_list args;
    va_start(args, fmt);
    std::string text = errorReport(errorCount, fmt, args);
    va_end(args);
    char where[512];
    std::snprintf(where, sizeof where, "\n      @ %s : %d\n", file, line);
    text += where;
    text += "*****************************************************************\n";
    emit(LogLevel::Error, text.c_str());
}

void UtDebug::dumpByte(const void* data, int n) {
    // Read as unsigned, or a byte such as FF could be sign-extended and print as FFFFFFFF.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    char cell[8];
    for (int i = 0; i < n; ++i) {
        // The test for 16 comes first because multiples of 16 also divide by 8. With n = 20, two
        // spaces stand before byte 8 and a line break before byte 16.
        if (i > 0 && i % 16 == 0) {
            text += "\n";
        } else if (i > 0 && i % 8 == 0) {
            text += "  ";
        }
        std::snprintf(cell, sizeof cell, "%02X ", bytes[i]);
        text += cell;
    }
    emit(LogLevel::Debug, text.c_str());
}

void UtDebug::printVectorUShort(const char* head, LDVector<unsigned short>* vector, const char* tail) {
    std::string text;
    char cell[32];
    // The head line ends in a full-width backslash and "n", as the runtime always printed it.
    text += head;
    text += "\xEF\xBC\xBCn";
    for (int i = 0; i < vector->size(); ++i) {
        std::snprintf(cell, sizeof cell, "%5d", (*vector)[i]);
        text += cell;
        text += tail;
        text += ",";
    }
    emit(LogLevel::Debug, text.c_str());
}

}  // namespace mesh2d
