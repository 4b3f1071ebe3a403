// The game's free helpers: placing the 720x1280 design on other screen shapes, texts,
// UTF-8, percent-encoding, numbered JSON lists, numbers, the clock, random integers and
// deleting files and folder trees.
//
// They keep no state and may be called from any thread, except the display helpers,
// which read the director's visible size (main thread).
//
// File helpers: paths are built without any fixed-size buffer, and no helper ever
// follows a symbolic link: a link inside a tree is deleted as a link (or left, by the
// helpers that delete no files), and what it points to is never entered or touched. A
// folder handed in that is itself a link is not walked either.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "Tools/QelVector.h"
#include "json11.hpp"
#include "math/Math.h"

// --- Display ---
/// h / 1280 when h / w < 1.5, else w / 720 (w, h: the visible size).
float getVisibleRatio();
/// (w - h * 720 / 1280) / 2 when h / w < 16/9, else 0.
float getVisibleSpaceWidth();
/// (h - w * 1280 / 720) / 2 when h / w > 16/9, else 0.
float getVisibleSpaceHeight();
/// A design point on the screen: (x * ratio + 2 * marginW * ax, y * ratio + 2 * marginH * ay).
vantor::Vec2 convertFromDisplaySize(const vantor::Vec2& point, float ax, float ay);
/// The inverse of convertFromDisplaySize.
vantor::Vec2 convertToDisplaySize(const vantor::Vec2& point, float ax, float ay);
vantor::Vec2 convertFrom640x960(const vantor::Vec2& point);
vantor::Vec2 convertTo640x960(const vantor::Vec2& point);

// --- Texts ---
/// Pieces between the delimiters, empty ones included ("" gives one empty piece).
QelVector<std::string> split(const std::string& text, const std::string& delimiter);
/// Pieces between the characters, empty ones dropped.
std::vector<std::string> split_vector(const std::string& text, char ch);
std::string implode_vector(const std::vector<std::string>& pieces, const std::string& delimiter);
/// One piece per UTF-8 character (by the lead byte; continuation bytes not validated).
QelVector<std::string> splitByUtf8(const std::string& text);
int calcStrLength(const std::string& text);
/// The first n characters; a non-empty text always gives at least one.
std::string calcStrSub(const std::string& text, int n);
/// Replaces every from by to in text (in place; the inserted text is not searched again)
/// and returns a copy of the result.
std::string strReplace(std::string& text, const std::string& from, const std::string& to);
/// A-Z a-z 0-9 and "=-_.~" stay; every other byte becomes %XX (upper-case hex). Stops at
/// the first zero byte.
std::string URLEncode(const std::string& text);
/// The credential part of a request body, "user_master_id=<id>&password=<password>", both
/// percent-encoded as above, for every request that sends the password.
std::string credentialBody(const std::string& userMasterId, const std::string& password);

// --- Numbers, JSON, randomness ---
template <class T>
std::string toString(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
/// What an input string stream extracts into a T; 0 when the text holds no number.
template <class T>
T fromString(const std::string& text) {
    std::istringstream in(text);
    T value = T();
    in >> value;
    if (in.fail()) return T();
    return value;
}
/// The length of a numbered list: the keys "0", "1", ... up to the first missing or null.
int countJsonData(const json11::Json& json);
/// An int from min to max, both included, from a freshly seeded generator.
int getRandomInt(int min, int max);
/// A random number of 0 or more, for making a fresh key of a one-shot schedule.
int nextRandomNumber();
float calculateDistance(const vantor::Vec2& a, const vantor::Vec2& b);
/// The distance with the y difference doubled.
float calculateDistanceAtHexMap(const vantor::Vec2& a, const vantor::Vec2& b);

// --- Time ---
int getNowTime();
/// Seconds since the epoch, with the fraction to the microsecond.
double getNowTimeInMilli();
/// 0 for Sunday to 6 for Saturday, local time.
int getNowWeek();
/// The local time t as "%Y%m%d %T".
std::string timeToString(int t);

// --- Files ---
/// Deletes every file (and link) in the tree under path; folders stay.
void delete_file(const std::string& path);
/// Removes the (empty) folders of the tree under path, then path; files stay.
void delete_dir(const std::string& path);
/// 1: path was a file (or a link) and is deleted; 0: path is a folder, left alone; -1: failure.
int is_file_delete(const char* path);
/// 0 when path (a file, or a folder with all it holds) is gone, -1 on failure.
int recursive_dir_clear(const char* path);
/// 0 when everything inside the folder path is gone (the folder stays), -1 on failure.
int dir_clear(const char* path);
/// 0 when the folder path and all it holds are gone, -1 on failure.
int rmdir_path(const char* path);
