// The coin counter in a corner of the town scenes and of the dress-up screen: a framed
// number with the player's balance ("user/get_coin_data.php?", body
// "&user_master_id=<id>", resent until it succeeds), read each time the widget enters the
// scene and again on updateCoinDisplayRequest, and a button that runs the owner's onPlus
// as soon as a finger touches it down (the owners open the coin store with it).
//
// Looks (CoinUIType), all placed at the position given to create:
//   0  frame "init/CoinLayer/bk_coin1.png" (tag 0) with a plus button (tag 1) and, after
//      the first reply, the number (tag 2) 40 points left of the frame's right edge
//   1  a frame that is itself the button, "init/CoinLayer/bk_coin2.png" (tag 0), the
//      number (tag 1) right-aligned at (290, 32) in it
// Any other type builds nothing. A reply that does not parse, or whose "error" is true,
// leaves the number as it was; "coin" is text (a JSON number reads as 0). The widget
// claims no touch itself. Leaving the scene withdraws its request. Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

class CoinLayer : public vantor::Layer {
public:
    enum CoinUIType : int { TYPE_PLUS_BUTTON = 0, TYPE_FRAME_BUTTON = 1 };

    static constexpr int kFrameTag = 0;
    static constexpr int kPlusButtonTag = 1;
    static constexpr int kType0LabelTag = 2;
    static constexpr int kType1LabelTag = 1;

    /// At (360, 1185).
    static CoinLayer* create(CoinUIType type, std::function<void()> onPlus);
    static CoinLayer* create(CoinUIType type, std::function<void()> onPlus, const vantor::Vec2& position);
    ~CoinLayer() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(CoinUIType type, std::function<void()> onPlus, const vantor::Vec2& position);

    void setupAfterOnEnter(const vantor::Vec2& position);
    void initEventListener();
    void createUI(const vantor::Vec2& position);
    void createUIType1(const vantor::Vec2& position);
    void createUIType2(const vantor::Vec2& position);
    /// Asks for the balance again; the number follows the reply.
    void updateCoinDisplayRequest();
    void updateCoinDisplayCallback(const std::string& text);
    void updateCoinDisplay(int coin);
    void updateCoinDisplayType1(int coin);
    void updateCoinDisplayType2(int coin);

    CoinUIType getCoinUIType() const { return _type; }

protected:
    CoinLayer() = default;

private:
    static void playButtonSound();

    CoinUIType _type = TYPE_PLUS_BUTTON;
    std::function<void()> _on_plus;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> _touch_listener;
};
