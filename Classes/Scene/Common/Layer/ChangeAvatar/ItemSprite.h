// A small self-loading badge of how many of one item the player holds. The server gives
// both the picture and the count text ("user/get_item_data.php?", body
// "&user_master_id=<id>&item_id=<n>", resent until it succeeds), asked each time the
// badge enters the scene; until a reply comes the badge is blank (no picture, no text).
//
// A reply that does not parse, or whose "error" is true, changes nothing (an earlier
// badge stays). Otherwise "back_file_path" becomes the picture at its full size and
// "count_item" the text of the label (child tag 0), right-aligned at (290, 32). A picture
// path that is absolute or holds ".." is refused and treated as no picture.
//
// The dress-up screen shows one for the avatar change ticket (its child tag 108) and
// replaces it by tag when its data reloads. Leaving the scene withdraws the request, so a
// late reply is never handled. Takes no taps. Main thread only.
#pragma once

#include <string>

#include "2d/Sprite.h"

class ItemSprite : public vantor::Sprite {
public:
    static constexpr int kCountLabelTag = 0;

    /// Null when init fails.
    static ItemSprite* create(int itemId);
    ~ItemSprite() override;
    void onExit() override;
    virtual bool init(int itemId);

    void setupAfterOnEnter(int itemId);
    void updateItemDisplayRequest(int itemId);
    void updateItemDisplayCallback(const std::string& text);
    void updateUI(const std::string& backFilePath, const std::string& countText);

protected:
    ItemSprite() = default;
};
