// The user search page of the chat drawer (node name "SearchUserLayer"): a 720 x 1100 panel
// with the title "ユーザー検索", a close button and a search field (tag 123, at most 40
// characters). When editing ends the text is checked (at most 8 characters, no invalid
// characters or NG words) and sent as the area socket's "user_search" {"search_text"}; the
// answer, a bare array of user records, replaces the rows 0.1 s later, sorted by name bytes,
// or shows "ユーザが見つかりませんでした" (tag 124) 20 below the top of the list. A tap on a
// row calls the drawer's user-tap callback with its id; a drag scrolls, a hold does nothing.
// The panel takes only the touches that begin inside it. Nothing opens the page yet.
//
// The page registers with both sockets when it is made and leaves them when it leaves the
// scene and in its destructor, so a page that never entered a scene is not left behind.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Scene/Talk/Layer/DrawerPanelLayer.h"
#include "json11.hpp"
#include "net/TalkSocketDelegate.h"
#include "ui/EditBox.h"

namespace vantor {
class Label;
class MenuItem;
class Sprite;
}

class SearchUserLayer : public DrawerPanelLayer, public vantor::EditBoxDelegate, public TalkSocketDelegate {
public:
    static constexpr int kSearchFieldTag = 123, kNotFoundTag = 124;
    static constexpr int kMaxInput = 40, kMaxSearchLength = 8;

    /// One result row: thumbnail, name and the start of the comment.
    class FriendBlockSprite : public vantor::Node {
    public:
        VANTOR_CREATE_FUNC(FriendBlockSprite)
        void setFriend(const json11::Json& user, const std::function<void(vantor::Ref*)>& on_tap, SearchUserLayer* page);

        std::string user_name;
        std::string comment;
        int user_master_id = 0;
        std::string relations;

        vantor::MenuItem* getItem() const { return _item; }

    protected:
        FriendBlockSprite() = default;

    private:
        vantor::MenuItem* _item = nullptr;
    };

    VANTOR_CREATE_FUNC(SearchUserLayer)
    bool init() override;
    ~SearchUserLayer() override;
    void onExit() override;

    void editBoxEditingDidBegin(vantor::EditBox* editBox) override;
    void editBoxEditingDidEnd(vantor::EditBox* editBox) override;
    void editBoxTextChanged(vantor::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(vantor::EditBox* editBox) override;

    /// Checks text and sends it; a refused text shows the check's message instead.
    void search(const std::string& text);
    void emitUserSearch(std::string text);
    void receiveUserSearch(std::string payload) override;
    void addUser(std::vector<json11::Json> users);
    const QelVector<vantor::Node*>& getRows() const { return _rows; }
    vantor::Layer* getContainer() const { return _container; }

protected:
    SearchUserLayer() = default;

private:
    void leaveSockets();

    bool _in_sockets = false;
};
