// The parts that every block of the board draws for a post or a reply: the board's own
// post block, the thread detail's post block and the detail's reply blocks. Each block
// keeps its own layout (positions, z orders, heights) and hands the numbers in; what is
// written once here is how a part is made, bound to the scroll view and answered.
//
// A block is any node that holds the parts; the callbacks a block gives hold the block
// weakly (a tap that comes after the block has gone does nothing).
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Home/Layer/ThreadList/ThreadBoardLayout.h"
#include "Tools/QelVector.h"
#include "json11.hpp"
#include "base/Ref.h"
#include "ui/ScrollView.h"

class ScrollAbleMenu;
class TalkSocketDelegate;

namespace threadpost {

using Callback = std::function<void()>;
using TextCallback = std::function<void(const std::string&)>;

/// A callback that runs f on b while b lives (it holds b weakly).
template <class B>
Callback weakly(B* b, void (B::*f)()) {
    vantor::WeakRef<B> self(b);
    return [self, f] {
        if (B* x = self.get()) (x->*f)();
    };
}
template <class B>
TextCallback weakly(B* b, void (B::*f)(const std::string&)) {
    vantor::WeakRef<B> self(b);
    return [self, f](const std::string& text) {
        if (B* x = self.get()) (x->*f)(text);
    };
}

/// The author and comment ink and the count grey of the post blocks.
inline const vantor::Color4B kInk(13, 13, 13, 255);
inline const vantor::Color4B kCountGrey(166, 166, 166, 255);
constexpr float kCommentWidth = 680.f;
constexpr int kMaxTiles = 5;
constexpr int kSocketErrorZ = threadboard::kPopupZ;

/// The sprite of file added to parent, or null when the file is missing.
vantor::Sprite* part(vantor::Node* parent, const char* file, const vantor::Vec2& anchor, const vantor::Vec2& at, int z);
/// The sprite of file, or an empty sprite when the file is missing.
vantor::Sprite* picture(const char* file);
/// A left-aligned Helvetica label added at z 200.
vantor::Label* label(vantor::Node* parent, const std::string& text, float size, const vantor::Color4B& colour,
                     const vantor::Vec2& anchor, const vantor::Vec2& at);
/// The comment: 30 points of colour, anchor (0, 1), at most kCommentWidth wide.
vantor::Label* commentLabel(vantor::Node* parent, const std::string& text, const vantor::Vec2& at,
                            const vantor::Color4B& colour = kInk);
/// A transparent sprite of w x h (no texture), opacity 0.
vantor::Sprite* invisibleArea(float w, float h);
/// An invisible target of w x h whose tap runs onTap.
vantor::MenuItem* invisibleTarget(float w, float h, const Callback& onTap);
/// A ScrollAbleMenu of one item at (x, y), z in block, bound to view when there is one.
ScrollAbleMenu* boundMenu(vantor::Node* block, vantor::ScrollView* view, vantor::MenuItem* item, float x, float y, int z,
                          const Callback& onLongPress = nullptr);

/// The board, the detail, the town and the drawer are ancestors or near relatives of
/// every block: the way up is short, where a search from the root walks the whole town
/// for every block. Null when absent.
vantor::Node* findNamed(vantor::Node* from, const std::string& name);
/// The socket error popup over the town, or over the running scene without one.
void showSocketError(vantor::Node* from, int z = kSocketErrorZ);
/// The drawer's user callback for userMasterId, when there is a drawer with one.
void tellUserTap(vantor::Node* from, int userMasterId);
/// The picture and movie viewer that make builds, over the town at threadboard::kViewerZ;
/// without a town nothing is made.
void openViewer(vantor::Node* from, const std::function<vantor::Node*()>& make);
/// The web view of url over the town (nothing without a town).
void openLink(vantor::Node* from, const std::string& url);
/// The copy balloon of text at the label's place, over the town (nothing without one).
void openCopyBalloon(vantor::Node* from, vantor::Label* commentLabel, const std::string& text, int z);

/// The notification bar of host (a clip at tag, z over the top 30 points): the bar slides
/// in, stays 3 s with text and slides out; a new text replaces the one shown.
void showNotificationBar(vantor::Node* host, int tag, int z, const std::string& text);

/// Withdraws owner from the room socket and the area socket.
void leaveSockets(TalkSocketDelegate* owner);

/// Whether the post or reply is the player's own.
bool isOwn(int userMasterId);
/// The edit arrow of an own post or reply at `at` in block, with tag.
void addEditArrow(vantor::Node* block, const vantor::Vec2& at, int tag, const Callback& onTap);
/// The edit balloon's two answers: onRemove after the remove question was answered yes
/// (given the town), and the writer the edit question opens over the town at writerZ.
/// The questions go over the town at popupZ; without a town the buttons do nothing.
vantor::Sprite* editBalloon(vantor::Node* from, const std::function<void(vantor::Node* town)>& onRemove,
                            const std::function<vantor::Node*()>& makeWriter, int popupZ, int writerZ);

/// The author's thumbnail (scaled), its tap target in a bound menu at (x, y) z 100.
struct Thumbnail {
    vantor::Sprite* sprite = nullptr;
    vantor::MenuItem* item = nullptr;
    ScrollAbleMenu* menu = nullptr;
};
Thumbnail addThumbnail(vantor::Node* block, vantor::ScrollView* view, float scale, float x, float y, const Callback& onTap);

/// The comment label's whole size and the room of its link cards (cardStep a link).
struct CommentArea {
    int width = 0;
    int height = 0;
    int linkArea = 0;
    /// Copies the sizes into the block's own fields.
    void keep(int& commentWidth, int& commentHeight, int& linkAreaHeight) const {
        commentWidth = width;
        commentHeight = height;
        linkAreaHeight = linkArea;
    }
};
CommentArea measureComment(vantor::Label* commentLabel, const MessageRule::Links& links, int cardStep);

/// A card per link: image menu, title, description and frame, one card step below the
/// other from commentHeight below the comment.
void addLinkCards(vantor::Node* block, vantor::ScrollView* view, const MessageRule::Links& links, float commentHeight,
                  float cardStep, const TextCallback& onTap, QelVector<vantor::Sprite*>& images,
                  QelVector<ScrollAbleMenu*>& menus);
/// A post block's link cards under its comment: measures the comment (measureComment) and
/// adds a card per link (addLinkCards) from the comment's foot down. Returns the sizes,
/// for the block to keep.
CommentArea addCommentLinkCards(vantor::Node* block, vantor::ScrollView* view, vantor::Label* commentLabel,
                                const MessageRule::Links& links, int cardStep, const TextCallback& onTap,
                                QelVector<vantor::Sprite*>& images, QelVector<ScrollAbleMenu*>& menus);

/// What the tiles of a post's pictures and movies hand back.
struct Tiles {
    std::vector<vantor::Sprite*>& frames;
    std::vector<vantor::MenuItem*>& targets;
    vantor::Label*& more;
};
/// Up to kMaxTiles tiles from top (the sixth and later counted over the fifth as "他N件").
/// idKey names each item's image id that onTap gets; onLoaded runs when a fetched
/// picture or movie frame arrives (weakly: never after the tile has gone).
void addTiles(vantor::Node* block, vantor::ScrollView* view, const json11::Json::array& items, const char* idKey, float top,
              const TextCallback& onTap, const Callback& onLoaded, Tiles out);

/// The like and reply row: the counts' labels and the menu of the two buttons.
struct CountRow {
    vantor::Label* replyCount = nullptr;
    vantor::Label* likeCount = nullptr;
    vantor::MenuItemSprite* likeButton = nullptr;
    vantor::MenuItemSprite* replyButton = nullptr;
    ScrollAbleMenu* menu = nullptr;
    /// Copies the parts into the block's own fields.
    void keep(vantor::Label*& replyCountLabel, vantor::Label*& likeCountLabel, vantor::MenuItemSprite*& like,
              vantor::MenuItemSprite*& reply, ScrollAbleMenu*& countMenu) const {
        replyCountLabel = replyCount;
        likeCountLabel = likeCount;
        like = likeButton;
        reply = replyButton;
        countMenu = menu;
    }
};
/// The row with its first texts, the reply button running onReply, the menu bound to view
/// when one is given; not placed yet.
CountRow addCountRow(vantor::Node* block, vantor::ScrollView* view, int shownReplies, int likes, const Callback& onReply);
/// A count label: hidden, or "(n)" and shown.
void showCount(vantor::Label* label, bool visible, int n);
/// The heart's face for liked, and the tap that adds or removes the like.
void refreshLikeButton(vantor::MenuItemSprite* button, bool liked, const Callback& onAdd, const Callback& onRemove);
/// The row at height y: the buttons from x 155, the like count at 210, the reply count at 655.
void placeCountRow(const CountRow& row, float y);

/// The long-press copy area over the comment label (z 100), made for its size.
ScrollAbleMenu* addCopyArea(vantor::Node* block, vantor::ScrollView* view, vantor::Label* commentLabel,
                            const Callback& onTap, const Callback& onLongPress);
/// addCopyArea in place of the block's last one (held, which it then holds): a comment
/// measured again gets an area of its new size. Nothing without a comment label.
void replaceCopyArea(vantor::Node* block, vantor::ScrollView* view, vantor::Label* commentLabel, ScrollAbleMenu*& held,
                     const Callback& onTap, const Callback& onLongPress);

/// The vertical list of the board and of the detail: a bouncing scroll view anchored at
/// its bottom middle, 720 wide and empty, with delegate, on owner at z, and its container
/// layer (given back in container). Returns the view.
vantor::ScrollView* addPostListView(vantor::Node* owner, vantor::ScrollViewDelegate* delegate, int z,
                                    vantor::Layer*& container);

} // namespace threadpost
