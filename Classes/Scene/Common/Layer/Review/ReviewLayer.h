// The store-review prompt the town scene adds over the town (z 14, tag 14; node name
// "ReviewLayer") each time its entrance has finished. It asks the server first ("review/get_review_data_and_insert_review_log.php",
// which records the asking): when "review_layer_data"."apper_flg" is not true the layer
// removes itself at once, unseen. Otherwise it opens (0.1 s scale, "init/SE/popup.mp3")
// with the ask dialog: five empty stars on the panel "init/Review/review_back.png" (tag 1)
// over the shade, a title, a comment and two buttons. It never shows together with a
// reward popup ("PopupRewardLayer", the town event's) under the same parent: it opens only
// once that has closed, and hides (taking no touches) while one is over it.
//
// A touch that begins and ends on the same star chooses it (once; later touches on the
// stars do nothing): stars 1 to n fill one after another, 0.05 s apart, the dialog becomes
// the review dialog (n > 3) or the not-send dialog, and "review/update_review_count.php"
// reports n; its reply switches the texts. The buttons, by dialog:
//   ask       left: next review date (postpone days)  right: refuse
//   review    left: next review date (postpone days)  right: go to the store
//   not-send  left: next review date (postpone days)  right: next review date (low-review days)
// Each press sends one request ("review/update_next_review_date.php" with "&add_next_day=",
// "review/update_refuse_review.php", "review/update_go_store.php"); its reply closes the
// prompt (the panel shrinks, "init/SE/button.mp3", gone 0.2 s later), the store one after
// opening the store URL. A store URL is opened only when it is https or the store's own
// scheme ("market://"), since it comes from outside; any other is not opened. A request that
// fails leaves the prompt open; every touch is swallowed while it is open.
//
// Requests go through the request queue without resend, and are withdrawn when the layer
// leaves the scene. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "json11.hpp"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Ref;
class Sprite;
}

class ReviewLayer : public vantor::Layer {
public:
    enum Kind : int { kAsk = 0, kReview = 1, kNotSend = 2 };
    static constexpr int kPanelTag = 1;
    static constexpr int kStarCount = 5;

    static ReviewLayer* create();
    ~ReviewLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void getReviewDataAndInsertReviewLogRequest();
    void getReviewDataAndInsertReviewLogCallback(const std::string& text);
    void createBg();
    void createStars();
    void createButton();
    void createLabel();
    void updateLabel();
    void popupAction();
    void deleteAction();
    void initEventListener();
    void onTouchStar(int index);
    static vantor::Vec2 getStarPositionByIndex(int index);
    static float getStarAnimationDelayByIndex(int index);
    void onLeftButton(vantor::Ref* sender);
    void onRightButton(vantor::Ref* sender);

    void updateReviewCountRequest(int starCount);
    void updateReviewCountCallback(const std::string& text);
    void updateUserRefuseReviewRequest();
    void updateUserRefuseReviewCallback(const std::string& text);
    void updateGoStoreRequest();
    void updateGoStoreRequestCallback(const std::string& text);
    void updateNextReviewDateRequest(int addNextDay);
    void updateNextReviewDateCallback(const std::string& text);

    /// Every 0.1 s: opens the prompt once its data is in and no reward popup
    /// ("PopupRewardLayer") is over the owner, and keeps it out of sight while one is.
    void watchRewardPopups(float dt);
    /// True while a reward popup is anywhere under the prompt's parent.
    bool isRewardPopupShown() const;
    /// True once the dialog is built (the reply said to show it and nothing held it).
    bool isOpened() const { return _opened; }

    /// True for a URL the prompt may open: "https://..." or the store's "market://...".
    static bool isOpenableStoreUrl(const std::string& url);

    // --- state, for tests ---
    int getKind() const { return _kind; }
    bool isStarChosen() const { return _star_chosen; }
    const std::vector<vantor::Sprite*>& getStars() const { return _stars; }
    vantor::Sprite* getPanel() const { return _panel; }
    vantor::Node* getLeftButton() const { return _left_button; }
    vantor::Node* getRightButton() const { return _right_button; }
    std::string getTitleText() const;
    std::string getCommentText() const;
    std::string getLeftText() const;
    std::string getRightText() const;

protected:
    ReviewLayer() = default;

private:
    std::string body() const;
    int starAt(const vantor::Vec2& point) const;

    json11::Json _review_layer_data;
    std::string _review_log_id;
    std::string _store_url;
    int _postpone_days = 0;
    int _low_review_days = 0;
    std::string _user_master_id;
    int _kind = kAsk;
    vantor::Sprite* _panel = nullptr;        // children
    std::vector<vantor::Sprite*> _stars;
    vantor::Label* _left_label = nullptr;
    vantor::Label* _right_label = nullptr;
    vantor::Label* _title_label = nullptr;
    vantor::Label* _comment_label = nullptr;
    vantor::Node* _left_button = nullptr;
    vantor::Node* _right_button = nullptr;
    int _pressed_star = -1;
    bool _star_chosen = false;
    vantor::EventListenerTouchOneByOne* _listener = nullptr;
    bool _data_ready = false;  // the reply says to show the prompt
    bool _opened = false;
};
