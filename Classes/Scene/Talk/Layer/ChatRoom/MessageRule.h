// The small rules every list of messages shares: the short date text of a message or room
// row, the link fields of a message ("url_list" / "url_index_list") with their colouring
// and the tap that opens a link, the read-mark key of a room, and the history paging
// trigger of the room and area lists. Rows keep their own private dateCasting, each of
// which calls dateText with its variant.
//
// Dates are read at fixed positions of "YYYY-MM-DD hh:mm:ss" (the separators are not
// read). A date shorter than 16 characters, or without digits where a number is read,
// gives "" and sorts as "0000-00-00 00:00:00", the oldest.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "Tools/QelVector.h"
#include "math/Math.h"

namespace vantor {
class Label;
class Node;
class ScrollView;
}

class MessageRule {
public:
    enum class DateVariant {
        WithTime,  ///< another day of this year: "3/7 9:05"
        DateOnly,  ///< another day of this year: "3/7"
    };
    /// The date text against the current local time.
    static std::string dateText(const std::string& date, DateVariant variant);
    /// The date text against localNow, the local time as "%Y/%m/%d %H:%M:%S".
    static std::string dateText(const std::string& date, DateVariant variant, const std::string& localNow);
    /// The current local time as "%Y/%m/%d %H:%M:%S".
    static std::string localNowText();
    /// The first 19 characters of a well-formed date, else "0000-00-00 00:00:00".
    static std::string sortKey(const std::string& date);

    /// A message's links: URL k and the letters first..last (inclusive) of range k.
    struct Links {
        QelVector<std::string> urls;
        QelVector<std::pair<int, int>> ranges;
    };
    /// How a range without "-" reads: a chat message's as (first, 0), a board post's or
    /// reply's as (first, first).
    enum class LoneIndex { EndsAtZero, BothEnds };
    /// Both lists from the message's fields; none when urlList is "".
    static Links parseLinks(const std::string& urlList, const std::string& urlIndexList,
                            LoneIndex lone = LoneIndex::EndsAtZero);
    /// Every letter of the label black, then the letters of each range blue.
    static void colourLinks(vantor::Label* label, const Links& links);
    /// The first letter (in text order) whose world rectangle holds worldPoint; -1 for none.
    static int tappedLetter(vantor::Label* label, const vantor::Vec2& worldPoint);
    /// The URLs of every range that holds letter index, in range order (a range without a
    /// URL opens nothing).
    static std::vector<std::string> urlsAtLetter(const Links& links, int index);
    /// True for the links a tap may open: "http://" or "https://" ones.
    static bool isOpenableUrl(const std::string& url);
    /// The tap on a message label: opens each openable URL of the tapped letter in a web
    /// page layer on the node "TownScene" (z 1000001). Returns how many were opened.
    static int openLinksAt(vantor::Label* label, const Links& links, const vantor::Vec2& worldPoint);

    /// The setting that holds a room's read mark: "readed_no_" + talk group id.
    static std::string readMarkKey(int talkGroupId);

    /// The history paging test of one scroll event: not loading, content higher than the
    /// view, and the top of the visible area within 300 points of the top of the content.
    static bool wantsOlderPage(bool loading, int contentHeight, const vantor::Size& viewSize, float offsetY);
    /// The whole trigger: when wantsOlderPage holds, sets *loading, runs request and, on
    /// owner, clears *loading 2.0 s later (*loading lives in owner). True when it asked.
    static bool pageOnScroll(vantor::Node* owner, vantor::ScrollView* view, int contentHeight, bool* loading,
                             const std::function<void()>& request);
};
