// The stamp shop ("スタンプショップ"): the packages on sale, one row each, opened by the main
// menu's stamp banner (on the footer, z 10), by the chat's stamp picker and by a tap on a
// stamp message. On entry it asks "stamp_shop/get_stamp_package_list.php" (body
// "user_master_id=<id>", resent until it succeeds) and shows the list (z 1, tag 1) under the
// grey "スタンプ一覧" banner (z 2, tag 2) and the header (z 5, tag 4). A reply with an
// "error_message" shows it in an OK popup (z 3, tag 0) whose OK closes the shop. A row tap
// opens the package's detail on the shop at z 100.
//
// The shop swallows every touch nothing above it takes. Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

class StampShopLayer : public vantor::Layer {
public:
    static constexpr int kListZ = 1, kListTag = 1;
    static constexpr int kBannerZ = 2, kBannerTag = 2;
    static constexpr int kPopupZ = 3, kPopupTag = 0;
    static constexpr int kHeaderZ = 5, kHeaderTag = 4;
    static constexpr int kDetailZ = 100;

    /// A new autoreleased screen; null when init fails.
    VANTOR_CREATE_FUNC(StampShopLayer)
    ~StampShopLayer() override;

    void onEnter() override;
    void onExit() override;
    bool init() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    void createBackguround();
    void createCategoryBanner();
    void getStampListRequest();
    void getStampListCallback(const std::string& text);

protected:
    StampShopLayer() = default;

private:
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
