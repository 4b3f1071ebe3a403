/*
 * Turns raw message fields into what a list shows and reacts to: a short date, a sort key,
 * coloured link letters, opened web pages and requests for older history. Links from parseLinks
 * feed both colourLinks and openLinksAt, whose ranges count the letters of the same label. A tap
 * passes through tappedLetter, urlsAtLetter and isOpenableUrl before a page is created. The only
 * state that outlasts a call is the caller's loading flag, which pageOnScroll sets and later
 * clears.
 */
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"

#include <cctype>
#include <ctime>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/WebViewLoadLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kOldest = "0000-00-00 00:00:00";
constexpr int kWebPageZ = 1000001;

bool digitsAt(const std::string& text, size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
        // isdigit is undefined for a negative char, hence the cast. Running past the end counts as
        // no digit, so a short text fails instead of being read out of bounds.
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// The fixed form as far as dateText reads it: year, month, day, hour and minute digits.
bool isReadableDate(const std::string& date) {
    return date.size() >= 16 && digitsAt(date, 0, 4) && digitsAt(date, 5, 2) && digitsAt(date, 8, 2) &&
           digitsAt(date, 11, 2) && digitsAt(date, 14, 2);
}

// Two digits written back as a number, without a leading zero.
std::string number(const std::string& text, size_t at) { return toString(fromString<int>(text.substr(at, 2))); }

} // namespace

std::string MessageRule::localNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char buffer[32];
    const size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
    return std::string(buffer, n);
}

std::string MessageRule::dateText(const std::string& date, DateVariant variant) {
    return dateText(date, variant, localNowText());
}

std::string MessageRule::dateText(const std::string& date, DateVariant variant, const std::string& localNow) {
    if (date.empty() || !isReadableDate(date) || localNow.size() < 10) return "";
    // Both texts hold year, month and day at the same offsets, so the digits are compared in place
    // although one uses "-" and the other "/".
    if (date.compare(0, 4, localNow, 0, 4) != 0) {
        return date.substr(0, 4) + "/" + date.substr(5, 2) + "/" + date.substr(8, 2);
    }
    if (date.compare(5, 2, localNow, 5, 2) == 0 && date.compare(8, 2, localNow, 8, 2) == 0) {
        return number(date, 11) + ":" + date.substr(14, 2);
    }
    // number drops a leading zero while the minutes keep two digits: month "11", day "04", hour
    // "00" and minute "05" give "11/4 0:05".
    std::string text = number(date, 5) + "/" + number(date, 8);
    if (variant == DateVariant::WithTime) text += " " + number(date, 11) + ":" + date.substr(14, 2);
    return text;
}

std::string MessageRule::sortKey(const std::string& date) {
    // Seconds are required here although dateText does without them: keys must all be 19
    // characters wide for plain string comparison to follow time.
    if (date.size() < 19 || !isReadableDate(date) || !digitsAt(date, 17, 2)) return kOldest;
    return date.substr(0, 19);
}

MessageRule::Links MessageRule::parseLinks(const std::string& urlList, const std::string& urlIndexList, LoneIndex lone) {
    Links links;
    if (urlList.empty()) return links;
    links.urls = split(urlList, ",");
    const QelVector<std::string> ranges = split(urlIndexList, ",");
    for (int i = 0; i < static_cast<int>(ranges.size()); ++i) {
        const QelVector<std::string> ends = split(ranges[i], "-");
        const int first = ends.size() > 0 ? fromString<int>(ends[0]) : 0;
        // "5-9,12" gives (5, 9) and then, by default, (12, 0), a range that holds no letter; with
        // BothEnds the second is (12, 12).
        const int last = ends.size() > 1 ? fromString<int>(ends[1]) : (lone == LoneIndex::BothEnds ? first : 0);
        links.ranges.push_back(std::make_pair(first, last));
    }
    return links;
}

void MessageRule::colourLinks(vantor::Label* label, const Links& links) {
    if (label == nullptr) return;
    const int letters = label->getStringLength();
    // Starting from black clears the blue of an earlier call, so a label coloured again shows only
    // the current ranges.
    for (int i = 0; i < letters; ++i) {
        if (vantor::Sprite* letter = label->getLetter(i)) letter->setColor(vantor::Color3B::BLACK);
    }
    for (int k = 0; k < static_cast<int>(links.ranges.size()); ++k) {
        const std::pair<int, int> range = links.ranges[k];
        // Clamped at both ends: on a 10-letter label the range (-2, 12) colours letters 0 to 9,
        // and (12, 0) colours none.
        for (int i = std::max(range.first, 0); i <= range.second && i < letters; ++i) {
            if (vantor::Sprite* letter = label->getLetter(i)) letter->setColor(vantor::Color3B::BLUE);
        }
    }
}

int MessageRule::tappedLetter(vantor::Label* label, const vantor::Vec2& worldPoint) {
    if (label == nullptr) return -1;
    const int letters = label->getStringLength();
    for (int i = 0; i < letters; ++i) {
        if (Utility::containsPoint(label->getLetter(i), worldPoint)) return i;
    }
    return -1;
}

std::vector<std::string> MessageRule::urlsAtLetter(const Links& links, int index) {
    std::vector<std::string> out;
    if (index < 0) return out;
    const int urls = static_cast<int>(links.urls.size());
    for (int k = 0; k < static_cast<int>(links.ranges.size()); ++k) {
        const std::pair<int, int> range = links.ranges[k];
        // Overlapping ranges each add their URL; the test on k keeps the lookup in bounds when
        // there are more ranges than URLs.
        if (range.first <= index && index <= range.second && k < urls) out.push_back(links.urls[k]);
    }
    return out;
}

bool MessageRule::isOpenableUrl(const std::string& url) {
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

int MessageRule::openLinksAt(vantor::Label* label, const Links& links, const vantor::Vec2& worldPoint) {
    const int letter = tappedLetter(label, worldPoint);
    if (letter < 0) return 0;
    vantor::Node* town = Utility::searchNodeByName(label, "TownScene");
    int opened = 0;
    for (const std::string& url : urlsAtLetter(links, letter)) {
        QelConsoleUtil::Log("url=%s", url.c_str());
        // A message's link is whatever its sender typed: only web pages are opened.
        if (!isOpenableUrl(url) || town == nullptr) continue;
        if (WebViewLoadLayer* page = WebViewLoadLayer::create(url, "", "")) {
            town->addChild(page, kWebPageZ);
            ++opened;
        }
    }
    return opened;
}

std::string MessageRule::readMarkKey(int talkGroupId) { return "readed_no_" + toString(talkGroupId); }

bool MessageRule::wantsOlderPage(bool loading, int contentHeight, const vantor::Size& viewSize, float offsetY) {
    if (loading) return false;
    const float content = static_cast<float>(contentHeight);
    if (!(content > viewSize.height)) return false;
    // The offset falls from 0 at the bottom to view minus content at the top: with a view of 1000
    // and content of 3000 the top is at -2000, and offsets of -1700 or less ask.
    return offsetY - 300.f <= viewSize.height - content;
}

bool MessageRule::pageOnScroll(vantor::Node* owner, vantor::ScrollView* view, int contentHeight, bool* loading,
                               const std::function<void()>& request) {
    if (owner == nullptr || view == nullptr || loading == nullptr) return false;
    if (!wantsOlderPage(*loading, contentHeight, view->getViewSize(), view->getContentOffset().y)) return false;
    *loading = true;
    // *loading is already true here, so a scroll event raised inside request cannot ask again.
    if (request) request();
    // The flag clears by time, whether or not the request has been answered, which spaces the
    // requests about 2 s apart.
    owner->runAction(vantor::Sequence::create(vantor::DelayTime::create(2.0f),
                                              vantor::CallFunc::create([loading] { *loading = false; })));
    return true;
}
