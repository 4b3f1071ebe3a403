/*
 * Gathers stateless helpers for the screens: node geometry and search, layout sums, number
 * sprites, popup animations, sound volumes, paths and text formatting. The one piece of state is
 * the cached answer of isTest. The node helpers work on the live tree, by walking up the parents
 * or recursing through the children, and most of them expect a node that is not null. The popup
 * helpers find their frames by tag among the direct children, so a frame nested deeper is not
 * animated.
 */
#include "Tools/Utility.h"

#include <dirent.h>

#include <cstring>
#include <ctime>

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "Tools/Helpers.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "net/HostManager.h"
#include "platform/AppSettings.h"
#include "platform/FileUtils.h"

// 0 means undecided, 1 a test server, 2 production.
int Utility::_test_state = 0;

namespace {

void playEffect(const char* path) { vantor::AudioEngine::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f); }

// A match ends the search below this node but not in its siblings' subtrees, so a later match
// overwrites result. The start node's own name is not compared.
void visitForName(vantor::Node* node, const std::string& name, vantor::Node*& result) {
    if (vantor::Node* child = node->getChildByName(name)) {
        result = child;
        return;
    }
    for (vantor::Node* child : node->getChildren()) visitForName(child, name, result);
}

} // namespace

bool Utility::containsPoint(vantor::Node* node, const vantor::Vec2& point) {
    if (!node) return false;
    // The content size is in the node's own units, so it is multiplied by the scales up to the
    // root before it is compared with a world point.
    const float s = getCascadeAbsoluteScale(node);
    const vantor::Vec2 origin = node->convertToWorldSpace(vantor::Vec2::ZERO);
    const vantor::Size size = node->getContentSize();
    return vantor::Rect(origin.x, origin.y, size.width * s, size.height * s).containsPoint(point);
}

float Utility::getCascadeAbsoluteScale(vantor::Node* node) {
    float scale = 1.f;
    for (vantor::Node* n = node; n; n = n->getParent()) scale *= n->getScale();
    return scale;
}

vantor::Node* Utility::searchNodeByName(vantor::Node* node, const std::string& name) {
    if (!node) return nullptr;
    // The climb to the root makes the result independent of where node sits: any node of the same
    // tree gives the same answer.
    vantor::Node* root = node;
    while (root->getParent()) root = root->getParent();
    vantor::Node* result = nullptr;
    visitForName(root, name, result);
    return result;
}

float Utility::calcFlexibleFontSize(const std::string& text, float maxSize, float width) {
    int longest = 0;
    for (const std::string& line : split(text, "\n")) longest = std::max(longest, calcStrLength(line));
    // Without this an empty text would divide by zero.
    if (longest == 0) return maxSize;
    // The cast cuts the fraction so that the line still fits: width 300 and a longest line of 7
    // give 42.86, hence 42.
    const float size = static_cast<float>(static_cast<int>(width / static_cast<float>(longest)));
    return size > maxSize ? maxSize : size;
}

// With 3 columns, index 7 lands in column 1 of row 2. The sign of step.y sets the direction in
// which rows advance; columns must not be 0.
vantor::Vec2 Utility::calcGridPositionHorizontal(const vantor::Vec2& origin, const vantor::Vec2& step, int columns,
                                                 int index) {
    return vantor::Vec2(origin.x + static_cast<float>(index % columns) * step.x,
                        origin.y + static_cast<float>(index / columns) * step.y);
}

// With 3 rows, index 7 lands in column 2 at row 1; rows must not be 0.
vantor::Vec2 Utility::calcGridPositionVertical(const vantor::Vec2& origin, const vantor::Vec2& step, int rows,
                                               int index) {
    return vantor::Vec2(origin.x + static_cast<float>(index / rows) * step.x,
                        origin.y + static_cast<float>(index % rows) * step.y);
}

vantor::Sprite* Utility::makeNumberSprite(const std::string& format, int n, const std::string& separatorImage,
                                         bool withSeparators) {
    vantor::Sprite* container = vantor::Sprite::create();
    // In 64 bits, so that the magnitude of the smallest int fits.
    long long v = n;
    if (v < 0) v = -v;

    std::vector<std::string> names;
    int digits = 0;
    // Digits come off lowest first, and the loop runs at least once so that 0 still shows one
    // digit.
    do {
        std::string name = format;
        const size_t at = name.find("%d");
        if (at != std::string::npos) name.replace(at, 2, toString<int>(static_cast<int>(v % 10)));
        names.push_back(name);
        ++digits;
        v /= 10;
        // The test for remaining digits prevents a leading separator: 123 gets none, while 1234567
        // collects 7 6 5, separator, 4 3 2, separator, 1.
        if (withSeparators && digits % 3 == 0 && v > 0) names.push_back(separatorImage);
    } while (v > 0);

    float x = 0.f, h = 0.f;
    // Walked backwards, since the names were collected from the lowest digit up.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        vantor::Sprite* piece = vantor::Sprite::create(*it);
        if (!piece) continue;
        // With the anchor at the lower left corner, x is the left edge of each piece and the
        // widths simply add up.
        piece->setAnchorPoint(vantor::Vec2(0.f, 0.f));
        piece->setPosition(x, 0.f);
        container->addChild(piece);
        x += piece->getContentSize().width;
        h = std::max(h, piece->getContentSize().height);
    }
    container->setContentSize(vantor::Size(x, h));
    return container;
}

vantor::Sprite* Utility::makeNumberSprite(const std::string& format, int n) {
    return makeNumberSprite(format, n, "", false);
}

vantor::Sprite* Utility::makeNumberSpriteWithComma(const std::string& format, int n,
                                                   const std::string& separatorImage) {
    return makeNumberSprite(format, n, separatorImage, true);
}

// The starting scale is not set here: a frame already at scale 1 shows no growth.
void Utility::openPopupAction(vantor::Node* node) {
    for (vantor::Node* child : node->getChildren()) {
        if (child->getTag() != kPopupFrameTag) continue;
        child->runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::ScaleTo::create(0.1f, 1.0f),
                                                  nullptr));
    }
    playEffect("init/SE/popup.mp3");
}

void Utility::closePopupAction(vantor::Node* node, const std::function<void()>& done) {
    playEffect("init/SE/button.mp3");
    for (vantor::Node* child : node->getChildren()) {
        if (child->getTag() == kPopupFrameTag) child->runAction(vantor::ScaleTo::create(0.1f, 0.0f));
    }
    // The 0.2 s wait outlasts the 0.1 s shrinking, so the frame is gone from view before the node
    // is removed. done runs first, while node is still in the tree.
    node->runAction(vantor::Sequence::create(vantor::DelayTime::create(0.2f), vantor::CallFunc::create([node, done] {
                                                 if (done) done();
                                                 node->removeFromParent();
                                             }),
                                             nullptr));
}

// The node stays in the tree with its frames at scale 0, so openPopupAction can bring them back.
void Utility::hidePopupAction(vantor::Node* node) {
    playEffect("init/SE/button.mp3");
    for (vantor::Node* child : node->getChildren()) {
        if (child->getTag() == kPopupFrameTag) child->runAction(vantor::ScaleTo::create(0.1f, 0.0f));
    }
}

bool Utility::isTest() {
    if (_test_state == 0) {
        const std::string host = HostManager::getInstance()->getHostName();
        const std::string production = AppSettings::getProductionServerUrl();
        // The empty check is needed because find with an empty string matches at position 0, which
        // would make every host count as production.
        const bool isProduction = !production.empty() && host.find(production) != std::string::npos;
        // The answer is kept, so a later change of host goes unnoticed until resetTestState.
        _test_state = isProduction ? 2 : 1;
    }
    return _test_state == 1;
}

void Utility::setSearchPath(const std::string& path) { vantor::FileUtils::instance().prependSearchPath(path); }

std::string Utility::getDownloadSavePath() { return vantor::FileUtils::instance().getWritablePath() + "Resources/"; }

// The test is on plain text: "img/a.png" and an empty path pass, while ".." is refused anywhere,
// even inside a name such as "a..b.png".
bool Utility::isServerPicturePathAllowed(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
    return path.find("..") == std::string::npos;
}

QelVector<std::string> Utility::getFilelistInDirectory(const std::string& dir) {
    QelVector<std::string> names;
    if (!vantor::FileUtils::instance().isDirectoryExist(dir)) return names;
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return names;  // exists but cannot be opened: nothing to list
    while (struct dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || std::strcmp(name, "avatar") == 0 ||
            std::strcmp(name, "common") == 0) {
            continue;
        }
        // Stored as a string of its own, because readdir may reuse the entry's buffer on its next
        // call. Subfolders are listed like files, by bare name.
        names.insert(name);
    }
    ::closedir(folder);
    return names;
}

vantor::Vec2 Utility::getAbsolutePoint(vantor::Node* node) { return node->convertToWorldSpace(vantor::Vec2::ZERO); }

// Sets the flag on node and on each descendant present now; children added later are not covered.
void Utility::_setCascadeOpacityEnabled(vantor::Node* node, bool enabled) {
    node->setCascadeOpacityEnabled(enabled);
    for (vantor::Node* child : node->getChildren()) _setCascadeOpacityEnabled(child, enabled);
}

void Utility::_setCascadeColorEnabled(vantor::Node* node, bool enabled) {
    node->setCascadeColorEnabled(enabled);
    for (vantor::Node* child : node->getChildren()) _setCascadeColorEnabled(child, enabled);
}

// Maps percent to the engine's fraction, 80 to 0.8, without clamping.
void Utility::setBGMVolume(int volume) {
    vantor::AudioEngine::instance().setBackgroundMusicVolume(static_cast<float>(volume) * 0.01f);
}

void Utility::setEffectVolume(int volume) {
    vantor::AudioEngine::instance().setEffectsVolume(static_cast<float>(volume) * 0.01f);
}

std::string Utility::replaceStr(const std::string& text, const std::string& from, const std::string& to) {
    std::string copy = text;
    return strReplace(copy, from, to);
}

std::string Utility::dbtimeFormat(const std::string& text, const std::string& format) {
    struct tm time {};
    const char* end = ::strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &time);
    // strptime reports where it stopped, and that is not compared with the end of text, so
    // trailing characters such as ".123" are accepted.
    if (!end) return std::string();
    time.tm_isdst = -1;
    std::mktime(&time);  // lets the C library settle daylight saving from the time zone
    char buffer[100];
    // strftime returns 0 when the result does not fit the buffer, which yields an empty string.
    const size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &time);
    return std::string(buffer, n);
}

// Key "a" with values x and y gives {a:{0:x,1:y}}. Quotes appear just where the caller has put
// them into key or values.
std::string createJsonString(const std::string& key, const QelVector<std::string>& values) {
    std::string json = "{" + key + ":{";
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0) json += ",";
        json += toString<int>(i) + ":" + values.at(i);
    }
    json += "}}";
    QelConsoleUtil::Log("jsonString = %s", json.c_str());
    return json;
}
