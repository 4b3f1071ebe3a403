// The dress-up screen ("着替え"): the player picks hair, eyes, mouth, headwear, upper and
// lower clothes or a one-piece set from a strip of thumbnails, recolours the hair on the
// palette, sees the look on a live preview and saves it. Opened by the footer as its
// content at z 2, tag 2 (and by the gacha's "dress up" hook).
//
// Children (z, tag):
//   0 100 back "init/ChangeAvatar/bk.png"     0 111/112 the saved / edited look (AvatarData)
//   1 107 coin widget (CoinLayer type 1)      2 108 change-ticket badge (ItemSprite)
//   3 110 white panel                         4 109 strip back
//   5 2   thumbnail strip                     6 101 cancel, 102 save, 103 category tabs
//   7 104 strip scroll bar                    8 105/106 left / right arrows
//   9 -   preview model                       10 114 header
//   11 115 face tab, 12 116 clothes tab       13 117 hair palette (hair category only)
//   14 118 OK popup                           15 119 yes/no popup
//   16 120 modal layer (during a save)        17 121 coin store
//
// Requests: on entry "user/get_user_avatar_list.php?a=a" (the owned parts and the saved
// look; every reply rebuilds the records, strip, preview, coin widget and badge, in the
// current category). Save: "user/confirm_change_avatar_data.php" (the server's price or
// ticket text to confirm), then on Yes "user/change_avatar_data.php" as a spending
// request (one request token per Yes, kept by resends). Both send the credentials and the
// six numbers of the edited look; the server decides what it costs. After the change the
// list is asked again. Leaving the scene withdraws every request.
//
// Choosing: a thumbnail tap (or a palette colour in the hair category) applies the number
// to the edited look (changeAvatarThumbCheck): a set fills both clothes slots, an upper or
// lower piece chosen over a set clears the other slot. Taps are gated for 0.5 s. Declining
// the confirmation, or a refused confirmation, reverts the shown face category to the
// saved look (returnCheckMark).
//
// The preview is rebuilt after every choice; only the newest rebuild may show a model,
// and none once the screen has left the scene, so quick choices never stack two previews.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "Tools/QelVector.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "mesh2d_app/AvatarPreviewGuard.h"

class AvatarData;
class RegistrationScrollLayer;

namespace vantor {
class Node;
class Sprite;
}

class ChangeAvatarLayer : public vantor::Layer {
public:
    using AvatarChangedCallback = std::function<void(std::string)>;
    using CoinCountChangedCallback = std::function<void()>;

    /// The shown category; the names are what the list entries carry in "parts".
    enum AvatarCategory : int {
        HAIR = 0,
        EYE = 1,
        MOUTH = 2,
        HEAD = 3,
        UPPER_BODY = 4,
        LOWER_BODY = 5,
        SET_BODY = 6,
        CATEGORY_COUNT = 7
    };

    enum Tag : int {
        kStripTag = 2,
        kBackTag = 100,
        kCancelTag = 101,
        kSaveTag = 102,
        kCategoryTabTag = 103,
        kScrollBarTag = 104,
        kLeftArrowTag = 105,
        kRightArrowTag = 106,
        kCoinTag = 107,
        kTicketBadgeTag = 108,
        kStripBackTag = 109,
        kPanelTag = 110,
        kSavedAvatarTag = 111,
        kEditedAvatarTag = 112,
        kHeaderTag = 114,
        kFaceTabTag = 115,
        kClothesTabTag = 116,
        kPaletteTag = 117,
        kOkPopupTag = 118,
        kNoYesPopupTag = 119,
        kModalTag = 120,
        kPurchaseTag = 121,
    };
    enum Z : int {
        kBackZ = 0,
        kAvatarDataZ = 0,
        kCoinZ = 1,
        kTicketBadgeZ = 2,
        kPanelZ = 3,
        kStripBackZ = 4,
        kStripZ = 5,
        kButtonZ = 6,
        kScrollBarZ = 7,
        kArrowZ = 8,
        kModelZ = 9,
        kHeaderZ = 10,
        kFaceTabZ = 11,
        kClothesTabZ = 12,
        kPaletteZ = 13,
        kOkPopupZ = 14,
        kNoYesPopupZ = 15,
        kModalZ = 16,
        kPurchaseZ = 17,
    };
    /// Seconds a thumbnail tap closes the gate for.
    static constexpr float kTapGateSeconds = 0.5f;
    static constexpr const char* kCheckImage = "init/Tutorial/thumb_check.png";

    /// A new autoreleased screen; null when init fails.
    static ChangeAvatarLayer* create(AvatarChangedCallback onAvatarChanged, CoinCountChangedCallback onCoinCountChanged);

    ~ChangeAvatarLayer() override;
    virtual bool init(AvatarChangedCallback onAvatarChanged, CoinCountChangedCallback onCoinCountChanged);
    void onEnter() override;
    void onExit() override;
    /// The save button and the category tabs act at touch-down; every touch is claimed.
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    /// The cancel button acts when the touch ends on it.
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    // --- Data and requests ---
    void getAvatarListRequest();
    void getAvatarListCallback(const std::string& body);
    void initAvatarData(const json11::Json& userMaster, bool setBodyFlg);
    /// True when an element "0", "1", ... of the numbered list is the integer no.
    static bool checkSameHairType(const json11::Json& list, int no);
    /// Binds the palette's colour callback to a hair type's colour map (when shown).
    void setColorPaletteCallback(const json11::Json& colorMap);
    /// Applies a chosen number to the edited look in the current category.
    void changeAvatarThumbCheck(int no);
    /// Reverts the shown face category to the saved look.
    void returnCheckMark();
    void confirmChangeAvatarRequest();
    void confirmChangeAvatarCallback(const std::string& body);
    void updateChangeAvatarRequest();
    void updateChangeAvatarCallback(const std::string& body);

    // --- Screen ---
    void setup(const json11::Json& itemList);
    void setupHeader();
    void updateSaveButton();
    void setupAvatarButton();
    static std::string getAvatarFileName(const std::string& category, const std::string& sexFolder,
                                         const std::string& number);
    void onTouchAvatarThumb(int no);
    void updateArrowImage(bool left, bool right);
    void addModel();
    void addModelCallback();
    void removeModel();
    vantor::Vec2 convertFromLayerToMesh2D(const vantor::Vec2& point) const;
    void createModalLayer();
    void removeModalLayer();
    void createCoinLayer();
    void onFinishPurchase(bool bought);

    /// The category's name ("hair", ..., "set_body"); "" for a value out of range.
    static std::string categoryName(int category);
    /// The worn number of the current category in the edited look (0 marks nothing).
    int getWornNumber();

    // --- What was built (tests and neighbours) ---
    const AvatarChangedCallback& getOnAvatarChanged() const { return _on_avatar_changed; }
    const CoinCountChangedCallback& getOnCoinCountChanged() const { return _on_coin_count_changed; }
    int getAvatarCategory() const { return _avatar_category; }
    void setAvatarCategory(int category) { _avatar_category = category; }
    AvatarData* getEditedAvatar() const;
    AvatarData* getSavedAvatar() const;
    RegistrationScrollLayer* getStrip() const;
    const json11::Json& getItemList() const { return _item_list; }
    int getConsumeCoinChangeFace() const { return _consume_coin_change_face; }
    bool isThumbTapEnabled() const { return _thumb_tap_enabled; }
    const QelVector<vantor::Sprite*>& getThumbnails() const { return _thumbnails; }
    const QelVector<vantor::Vec2>& getThumbnailPositions() const { return _thumbnail_positions; }
    vantor::Sprite* getCategoryTab(int category) const { return _category_tabs[category].get(); }
    vantor::Node* getPreviewModel() const { return _preview_model.get(); }

protected:
    ChangeAvatarLayer() = default;

private:
    void initEventListener();
    vantor::Sprite* replaceSprite(const char* picture, int z, int tag, const vantor::Vec2& anchor,
                                  const vantor::Vec2& position);
    void setupTabButtons();
    void onTouchTabButton(bool face);
    void onScrollStrip(const vantor::Vec2& offset, int columns);
    /// The six numbers of the edited look, as the save requests send them.
    std::string saveBody() const;
    void showOkPopup(const std::string& text, const std::function<void()>& onOk);
    static bool isFaceCategory(int category) { return category == HAIR || category == EYE || category == MOUTH; }

    AvatarChangedCallback _on_avatar_changed;
    CoinCountChangedCallback _on_coin_count_changed;
    // The number written to both clothes slots when a set is replaced.
    const int _clear_value = 0;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
    json11::Json _item_list;
    int _avatar_category = HEAD;
    int _consume_coin_change_face = 0;
    vantor::WeakRef<vantor::Sprite> _cancel_button;
    vantor::WeakRef<vantor::Sprite> _save_button;
    vantor::WeakRef<vantor::Sprite> _category_tabs[CATEGORY_COUNT];
    QelVector<vantor::Sprite*> _thumbnails;  // held by the strip
    QelVector<vantor::Vec2> _thumbnail_positions;
    vantor::WeakRef<vantor::Node> _preview_model;
    float _model_scale = 0.8f;
    vantor::Vec2 _model_position = vantor::Vec2(360.f, 720.f);
    bool _thumb_tap_enabled = true;
    AvatarPreviewGuard _preview_guard{this};
};
