// Scene-graph and file-system services the screens share: hit tests, the search of the
// running scene by node name, popup open and close actions, fitted font sizes, grid
// positions, numbers drawn from digit pictures, the test-server switch and the paths of
// downloaded resources.
//
// isTest compares the server base URL with the production server's (a setting,
// AppSettings::getProductionServerUrl). With no production address set, no server counts
// as production, so isTest answers true.
//
// Main thread only, except getDownloadSavePath, which the download workers call too.
#pragma once

#include <functional>
#include <string>

#include "Tools/QelVector.h"
#include "math/Math.h"

namespace vantor {
class Node;
class Sprite;
}

class Utility {
public:
    /// The tag of a popup's frame: the open and close actions act on these children.
    static constexpr int kPopupFrameTag = 2500;

    /// The point (world space) lies in the node's content box scaled by its cascaded
    /// scale, edges included; rotation is not taken into account. A null node: false.
    static bool containsPoint(vantor::Node* node, const vantor::Vec2& point);
    /// The node's scale times its ancestors' scales.
    static float getCascadeAbsoluteScale(vantor::Node* node);
    /// Searches the whole scene of node (the root of its parent chain) for a child named
    /// name; among matches in different subtrees the one found last wins, and a node's
    /// own direct child wins over its subtree's. Null when none.
    static vantor::Node* searchNodeByName(vantor::Node* node, const std::string& name);

    /// The whole-number font size that fits the longest line in width, at most maxSize.
    static float calcFlexibleFontSize(const std::string& text, float maxSize, float width);
    /// Row by row: index mod columns across, index div columns down.
    static vantor::Vec2 calcGridPositionHorizontal(const vantor::Vec2& origin, const vantor::Vec2& step, int columns,
                                                   int index);
    /// Column by column: index div rows across, index mod rows down.
    static vantor::Vec2 calcGridPositionVertical(const vantor::Vec2& origin, const vantor::Vec2& step, int rows,
                                                 int index);

    /// A container sprite of digit pictures, the highest digit first: format names each
    /// digit's picture with one "%d" ("init/Purchase/Numbers/num_green%d.png"). The sign
    /// is not shown (every int works, the smallest too); with separators,
    /// separatorImage goes after every third digit from the right that is not the
    /// highest. A picture that does not load is left out. The container's content size
    /// is the summed width and the greatest height.
    static vantor::Sprite* makeNumberSprite(const std::string& format, int n, const std::string& separatorImage,
                                            bool withSeparators);
    static vantor::Sprite* makeNumberSprite(const std::string& format, int n);
    static vantor::Sprite* makeNumberSpriteWithComma(const std::string& format, int n,
                                                     const std::string& separatorImage);

    /// The frames (tag 2500) grow to scale 1 after a 0.1 s delay in 0.1 s; the popup
    /// sound plays.
    static void openPopupAction(vantor::Node* node);
    /// The frames shrink to 0 in 0.1 s; after 0.2 s done runs (when set) and node leaves
    /// its parent. The button sound plays.
    static void closePopupAction(vantor::Node* node, const std::function<void()>& done);
    /// The frames shrink to 0 in 0.1 s; the button sound plays; nothing is removed.
    static void hidePopupAction(vantor::Node* node);

    /// True unless the server base URL holds the production server's address; decided
    /// once per process.
    static bool isTest();
    /// Puts path first among the engine's search paths (no duplicate check).
    static void setSearchPath(const std::string& path);
    /// The writable path + "Resources/".
    static std::string getDownloadSavePath();
    /// False for a picture path named by the server that could reach outside the search
    /// paths: an absolute path (leading "/" or "\\") or one holding "..". Such a path is
    /// refused before it is loaded, as if the reply had named no picture.
    static bool isServerPicturePathAllowed(const std::string& path);
    /// The entry names of an existing folder, in the order the system lists them, without
    /// ".", "..", "avatar" and "common"; empty for a missing folder.
    static QelVector<std::string> getFilelistInDirectory(const std::string& dir);

    /// The world position of the node's local (0, 0).
    static vantor::Vec2 getAbsolutePoint(vantor::Node* node);
    static void _setCascadeOpacityEnabled(vantor::Node* node, bool enabled);
    static void _setCascadeColorEnabled(vantor::Node* node, bool enabled);
    /// Volumes 0 to 100.
    static void setBGMVolume(int volume);
    static void setEffectVolume(int volume);
    /// text with every from replaced by to (the caller's text is unchanged).
    static std::string replaceStr(const std::string& text, const std::string& from, const std::string& to);
    /// Reformats a "%Y-%m-%d %H:%M:%S" time with format; "" when text does not match.
    static std::string dbtimeFormat(const std::string& text, const std::string& format);

    /// Forgets the isTest answer (tests).
    static void resetTestState() { _test_state = 0; }

private:
    Utility() = delete;
    static int _test_state;
};

/// "{" key ":{" 0 ":" values[0] "," 1 ":" values[1] ... "}}", nothing quoted; logged as
/// "jsonString = %s".
std::string createJsonString(const std::string& key, const QelVector<std::string>& values);
