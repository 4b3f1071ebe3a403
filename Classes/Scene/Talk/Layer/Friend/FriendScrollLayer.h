// Page 1 of the talk drawer: the friend page (node name "FriendScrollLayer"). Top to
// bottom in its scroll view (anchor top-left at (0, 1092), z 10): the heading
// "フレンド(n)" ("friend_sprite"), one row per mutual friend sorted by user_name bytes, and,
// while the server recommends anyone, the recommendation block ("friend_recomment_sprite").
//
// The drawer feeds it: addFriend with the follow and followed arrays of its
// "get_group_friend" reply and of "follow_action" pushes, removeFriend for a "remove".
// Friends are the users in both lists (equal user_master_id JSON values: 5 and "5" are two
// users), in follow order; the recommendations never hold anyone in either list. Rows are
// made by calcScroll and leave only through removeFriend (or with the page). Every change
// re-lays the page and scrolls it back to the top.
//
// A friend row tapped calls the drawer's user-tap callback with its id; a row dragged
// sideways (|dy/dx| <= 0.9 on the first move) slides with the finger within [-1440, 0]
// and opens when the finger lifts more than 50 points left of the oldest of its last five
// points, else closes. The open row's release button asks, on "TownScene" (z 21), whether
// to end the friendship ("follow_remove" ["<id>"] on the room socket). The recommendation
// block opens the recommended users list over the page (z 2000 on the drawer's pages).
//
// Requests (HttpConnectNew, resend on, withdrawn when the page leaves):
//   "friend/get_friend_recommend.php"  on init           -> getFriendRecommendCallback
//   "friend/friend_area_present.php"   friendAreaPresentCheck -> the became-friends popup
//                                      at z 11 on the node given to the last check
//
// Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Common/CommonScrollLayer.h"
#include "Scene/Talk/Layer/Friend/FriendBlockBase.h"
#include "Scene/Talk/Layer/Friend/FriendUserRecord.h"
#include "base/Ref.h"
#include "json/json11.hpp"

namespace vantor {
class Button;
class Label;
class MenuItem;
class Sprite;
}
class FriendCheckListLayer;

class FriendScrollLayer : public CommonScrollLayer {
public:
    static constexpr const char* kRecommendPath = "friend/get_friend_recommend.php";
    static constexpr const char* kAreaPresentPath = "friend/friend_area_present.php";
    static constexpr float kSwipeSlope = 0.9f;
    static constexpr float kOpenDistance = 50.f;
    static constexpr float kMostLeft = -1440.f;
    static constexpr int kRecentPoints = 5;
    static constexpr int kRowZ = 1;
    static constexpr int kPopupZ = 11;

    /// The heading "フレンド(n)" on "init/Talk/bk_chat_gray44.png".
    class FriendLabelNode : public FriendBlockBase {
    public:
        VANTOR_CREATE_FUNC(FriendLabelNode)
        /// The label (z 200) and the background (z 150); the size becomes the background's.
        void build();
        vantor::Label* getLabel() const { return _label; }

    protected:
        FriendLabelNode() = default;

    private:
        vantor::Label* _label = nullptr;
    };

    /// One mutual friend: thumbnail, name and comment on a sliding content node (tag 2),
    /// the release button (tag 1) under it at the right edge.
    class FriendBlockSprite : public FriendBlockBase {
    public:
        VANTOR_CREATE_FUNC(FriendBlockSprite)
        /// Builds the row for one user record; onTap gets the tap area; scroll gives the
        /// scroll view the tap area yields to.
        void setFriend(const json11::Json& user, const std::function<void(vantor::Ref*)>& onTap, FriendScrollLayer* scroll);

        const std::string& getUserName() const { return user_name; }
        const std::string& getComment() const { return comment; }
        int getUserMasterId() const { return user_master_id; }
        vantor::Button* getReleaseButton() const { return _release_button; }
        vantor::MenuItem* getTapArea() const { return _tap_area; }

        std::string user_name;
        std::string comment;
        int user_master_id = 0;

    protected:
        FriendBlockSprite() = default;

    private:
        /// The release button's touch-down: the confirmation on "TownScene".
        void onRelease();

        vantor::Button* _release_button = nullptr;
        vantor::MenuItem* _tap_area = nullptr;
    };

    /// A summary block of a list of users: a heading strip over a row with the first
    /// user's thumbnail, the names and ">"; a tap opens the list's screen over the page.
    class SummaryBlockSprite : public FriendBlockBase {
    public:
        /// Builds the block once; scroll gives the scroll view the tap area yields to.
        void setBlock(FriendScrollLayer* scroll);
        /// Does nothing; nothing calls it.
        void setBlock();
        /// Does nothing; nothing calls it.
        void removeWait(int userMasterId);
        /// The tap: the block's screen over the page.
        virtual void openList() = 0;

        vantor::Label* getNameLabel() const { return _name_label; }
        vantor::Label* getArrowLabel() const { return _arrow_label; }
        vantor::Label* getHeaderLabel() const { return _header_label; }
        vantor::Sprite* getThumbnail() const { return _thumbnail; }
        vantor::MenuItem* getTapArea() const { return _tap_area; }

        /// The names joined by ", "; over 15 code points: the first 15, " ...(n)".
        static std::string namesText(const std::vector<json11::Json>& users);

    protected:
        SummaryBlockSprite() = default;
        /// The heading strip's text.
        virtual const char* headerText() const = 0;
        /// Shows users: the names and the first one's thumbnail (an empty list keeps "無し").
        void showUsers(const std::vector<json11::Json>& users);
        /// The drawer's page layer takes screen (z 2000) at (0, 75), its stack lists it, it is
        /// filled with users and the page switches to the lists.
        void openScreen(FriendCheckListLayer* screen, const std::vector<json11::Json>& users);

    private:
        vantor::Label* _name_label = nullptr;
        vantor::Label* _arrow_label = nullptr;
        vantor::Label* _header_label = nullptr;
        vantor::Sprite* _thumbnail = nullptr;
        vantor::MenuItem* _tap_area = nullptr;
    };

    /// The summary of the recommended users ("おすすめユーザー"); its tap opens the
    /// recommended users list.
    class FriendRecommendBlockSprite : public SummaryBlockSprite {
    public:
        VANTOR_CREATE_FUNC(FriendRecommendBlockSprite)
        /// Shows a recommendation list (every calcScroll).
        void addRecommendUser(const std::vector<json11::Json>& users);
        void openList() override;

    protected:
        FriendRecommendBlockSprite() = default;
        const char* headerText() const override { return "おすすめユーザー"; }
    };

    /// The summary of the requests waiting for the player ("フレンド承認待ち"); its tap
    /// opens AddFriendLayer with the page's followed users who are not in its follow list.
    /// Nothing on the page makes one.
    class WaitBlockSprite : public SummaryBlockSprite {
    public:
        VANTOR_CREATE_FUNC(WaitBlockSprite)
        void addWait(const std::vector<json11::Json>& users) { showUsers(users); }
        void openList() override;

    protected:
        WaitBlockSprite() = default;
        const char* headerText() const override { return "フレンド承認待ち"; }
    };

    /// The summary of the player's own open requests ("フレンド申請中"); its tap opens
    /// RequestingFriendLayer with the page's follow users who are not in its followed list.
    /// Nothing on the page makes one.
    class RequestBlockSprite : public SummaryBlockSprite {
    public:
        VANTOR_CREATE_FUNC(RequestBlockSprite)
        void addRequest(const std::vector<json11::Json>& users) { showUsers(users); }
        void openList() override;

    protected:
        RequestBlockSprite() = default;
        const char* headerText() const override { return "フレンド申請中"; }
    };

    /// The users of `of` whose user_master_id (as a JSON value) is in none of `but`.
    static std::vector<json11::Json> usersNotIn(const std::vector<json11::Json>& of, const std::vector<json11::Json>& but);

    VANTOR_CREATE_FUNC(FriendScrollLayer)
    bool init() override;
    void onExit() override;

    /// Merges two JSON arrays of user records (null counts as empty) into the follow and
    /// followed lists, then calcScroll.
    void addFriend(const json11::Json& follow_json, const json11::Json& followed_json);
    /// Drops each id (a JSON number) from both lists and its friend row, then calcScroll.
    void removeFriend(const std::vector<int>& id_vec);
    void removeFriend(const QelVector<int>& ids);
    /// Takes the first recommendation with each id out of the list, then calcScroll.
    void removeRecommend(const std::vector<int>& id_vec);
    /// Asks whether these new friends (a JSON array of user records) earn the invitation
    /// reward; the popup goes to parent.
    void friendAreaPresentCheck(const json11::Json& friend_user_master_ids, vantor::Node* parent);
    void friendAreaPresentCallBack(const std::string& result);
    void getFriendRecommendRequest();
    void getFriendRecommendCallback(const std::string& result);
    /// Works out the friends, makes the missing rows, lays the page out from its top.
    void calcScroll();

    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void scrollViewDidScroll(vantor::ScrollView* view) override;
    void scrollViewDidZoom(vantor::ScrollView* view) override;

    /// The friends (a copy), in follow order: what the group screens and the town read.
    QelVector<FriendUserRecord> getFriendList() const;
    const std::vector<json11::Json>& getFriendJsonList() const { return _friend_list; }
    const std::vector<json11::Json>& getFollowList() const { return _follow_list; }
    const std::vector<json11::Json>& getFollowedList() const { return _followed_list; }
    const std::vector<json11::Json>& getRecommendList() const { return _recommend_list; }
    /// The friend rows, in name order.
    const std::vector<FriendBlockSprite*>& getFriendRows() const { return _friend_rows; }
    /// The blocks in display order.
    const QelVector<vantor::Node*>& getRows() const { return _rows; }
    FriendLabelNode* getHeading() const { return _heading; }
    FriendRecommendBlockSprite* getRecommendBlock() const { return _recommend_block; }
    vantor::Node* getPopupParent() const { return _popup_parent.get(); }
    FriendBlockBase* getSwipeTarget() const { return _swipe_target; }
    bool isSwiping() const { return _is_swiping; }

    /// The display order of two blocks: rank by node name, then friend rows by user_name bytes.
    static bool blockComesFirst(vantor::Node* a, vantor::Node* b);

protected:
    FriendScrollLayer() = default;

private:
    FriendLabelNode* _heading = nullptr;
    FriendRecommendBlockSprite* _recommend_block = nullptr;
    vantor::WeakRef<vantor::Node> _popup_parent;
    std::vector<FriendBlockSprite*> _friend_rows;
    FriendBlockBase* _swipe_target = nullptr;
    std::vector<json11::Json> _recommend_list;
    bool _first_move = false;
    bool _is_swiping = false;
    std::deque<vantor::Vec2> _recent_points;
    std::vector<json11::Json> _follow_list;
    std::vector<json11::Json> _followed_list;
    std::vector<json11::Json> _friend_list;
};
