// One message row of the open room (ChatRoomScrollLayer): the sender's thumbnail and name,
// the message (a text bubble with one 120-point link preview per URL, a stamp, or a picture
// or movie still in a 450 x 550 box) and the date. The player's own messages stand on the
// right (bubble from x 575 - width, tail mirrored at 606), everybody else's on the left.
//
// Taps (every menu is a ScrollAbleMenu on the list's scroll view): another sender's
// thumbnail runs the drawer's userTapCallback; a stamp opens the stamp shop on
// "FooterLayer" (z 10) with the package's detail (z 100); a picture or movie opens the
// media viewer on "TownScene" (z 10000); a 1.3 s hold on a text offers copying it
// (ClipMenuLayer on "TownScene", z 100); a tapped link letter or preview opens the page
// (http and https only). A picture or movie lays the row and the list out again when it
// loads; until then its request holds the row and the list.
//
// The area chat's row derives from this one: it names its own list, its own media viewer
// and its own message id through the virtual hooks below.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "json/json11.hpp"

namespace vantor {
class Label;
class Ref;
class ScrollView;
class Sprite;
}
class ScrollAbleMenu;

class CommentBlockSprite : public vantor::Node {
public:
    static constexpr int kPreviewPitch = 120;
    static constexpr float kBubbleWidth = 400.f;
    static constexpr float kMediaBoxWidth = 450.f;
    static constexpr float kMediaBoxHeight = 550.f;
    static constexpr int kStampShopZ = 10;
    static constexpr int kStampDetailZ = 100;
    static constexpr int kMediaViewerZ = 10000;
    static constexpr int kClipMenuZ = 100;
    static constexpr int kWebPageZ = 1000001;

    VANTOR_CREATE_FUNC(CommentBlockSprite)
    bool init() override;

    /// Fills the row from one message; callback and scrollView are not used (the row
    /// reaches the list through its node name).
    virtual void setComment(const json11::Json& message, std::function<void(vantor::Ref*)> callback,
                            vantor::ScrollView* scrollView);
    /// Places the name, thumbnail, previews, hit area and date around the content and sets
    /// the row's size (720 x the top of the name).
    void calcPosition();
    /// (Re)builds the invisible hit area over the content.
    void setDetailMenuItem();
    /// The date label's text: the message date rule with the time.
    static std::string dateCasting(const std::string& date);
    /// The stamp package id of a stamp path ("download/stamp/<id>/<n>.png"): its third
    /// "/"-separated piece as a number, 0 when the path has fewer pieces or none is there.
    static int stampPackageId(const std::string& stampPath);

    bool isOwn() const;
    bool isText() const { return _talk_type != "stamp" && _talk_type != "picture" && _talk_type != "movie"; }

    // --- State (the list, tests) ---
    const std::string& getTalkId() const { return _talk_id; }
    int getTalkNo() const { return _talk_no; }
    int getUserMasterId() const { return _user_master_id; }
    const std::string& getTalkType() const { return _talk_type; }
    const std::string& getCommentText() const { return _comment; }
    const MessageRule::Links& getLinks() const { return _links; }
    int getBubbleWidth() const { return _bubble_width; }
    int getBubbleHeight() const { return _bubble_height; }
    int getBubbleX() const { return _bubble_x; }
    int getPreviewHeight() const { return _preview_height; }
    vantor::Label* getTextLabel() const { return _text_label; }
    vantor::Sprite* getContentSprite() const { return _content_sprite; }
    vantor::Label* getNameLabel() const { return _name_label; }
    vantor::Sprite* getThumbnail() const { return _thumbnail; }
    vantor::Label* getDateLabel() const { return _date_label; }
    vantor::Sprite* getTail() const { return _tail; }
    ScrollAbleMenu* getThumbnailMenu() const { return _thumbnail_menu; }
    ScrollAbleMenu* getDetailMenu() const { return _detail_menu; }
    const std::vector<ScrollAbleMenu*>& getPreviewMenus() const { return _preview_menus; }
    const std::vector<vantor::Sprite*>& getPreviewThumbnails() const { return _preview_thumbnails; }
    const std::vector<vantor::Node*>& getPreviewFrames() const { return _preview_frames; }

    // The taps, as the menus run them.
    void onThumbnailTap();
    void onDetailTap();
    void onDetailLongPress();
    void onDetailTapAt(const vantor::Vec2& worldPoint);
    void onPreviewTap(size_t index);
    /// A picture or movie still arrived: the movie's play mark, then the row and the list again.
    void onMediaLoaded();

protected:
    CommentBlockSprite() = default;

    /// The key of the message's own id ("talk_id"; the area row reads "area_talk_id").
    virtual const char* idKey() const { return "talk_id"; }
    /// The node name of the list that holds the row.
    virtual const char* listName() const { return "ChatRoomScrollLayer"; }
    /// The size of the name and date labels.
    virtual int labelFontSize() const { return 28; }
    /// The media viewer around this message, or null.
    virtual vantor::Node* createMediaViewer();
    /// Lays the holding list out again without scrolling.
    virtual void relayoutList();

    /// The list that holds the row (its ancestor named listName()).
    vantor::Node* holdingList();
    vantor::ScrollView* listScrollView();
    void buildTextBubble();
    void buildPreview(size_t index);
    ScrollAbleMenu* boundMenu(vantor::Node* item, const std::function<void()>& onLongPress,
                              const std::function<void(vantor::Vec2)>& onTap);

    std::string _talk_id = "0";
    int _talk_no = 0;
    std::string _user_name;
    std::string _talk_type;
    std::string _comment;
    int _user_master_id = 0;
    std::string _insert_date;
    MessageRule::Links _links;
    int _preview_height = 0;
    int _preview_pitch = kPreviewPitch;
    vantor::Label* _text_label = nullptr;
    int _bubble_width = 0;
    int _bubble_height = 0;
    int _bubble_x = 0;
    vantor::Sprite* _content_sprite = nullptr;
    vantor::Label* _name_label = nullptr;
    vantor::Sprite* _thumbnail = nullptr;
    std::vector<vantor::Sprite*> _preview_thumbnails;
    vantor::Label* _date_label = nullptr;
    ScrollAbleMenu* _thumbnail_menu = nullptr;
    std::vector<ScrollAbleMenu*> _preview_menus;
    ScrollAbleMenu* _detail_menu = nullptr;
    std::vector<vantor::Node*> _preview_frames;
    vantor::Sprite* _tail = nullptr;
};
