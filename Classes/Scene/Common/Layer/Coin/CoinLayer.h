// The coin counter of the town scenes and the dress-up screen: a framed number holding
// the player's balance, read from "user/get_coin_data.php?" each time the widget enters
// the scene, and a button that runs the owner's onPlus (the owners open the coin store).
//
// Looks: type 0 is a frame "init/CoinLayer/bk_coin1.png" (tag 0) with a plus button
// "init/CoinLayer/bt_plus.png" (tag 1) and the number (tag 2); type 1 is a frame button
// "init/CoinLayer/bk_coin2.png" (tag 0) with the number (tag 1). The button acts when
// the touch begins: type 0 calls onPlus then plays "init/SE/button.mp3", type 1 plays
// the sound then calls onPlus. The widget itself claims no touch. It never changes the
// balance and shows no error; a reply with "error" true changes nothing. Leaving the
// scene withdraws its requests.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "math/Math.h"

class CoinLayer : public vantor::Layer {
public:
    enum CoinUIType : int { kFramePlus = 0, kFrameButton = 1 };

    static CoinLayer* create(int type, const std::function<void()>& onPlus);
    static CoinLayer* create(int type, const std::function<void()>& onPlus, const vantor::Vec2& position);
    ~CoinLayer() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(int type, const std::function<void()>& onPlus, const vantor::Vec2& position);

    void setupAfterOnEnter(const vantor::Vec2& position);
    void initEventListener();
    void createUI(const vantor::Vec2& position);
    void createUIType1(const vantor::Vec2& position);
    void createUIType2(const vantor::Vec2& position);
    /// Asks the server for the balance and shows it when it comes.
    void updateCoinDisplayRequest();
    void updateCoinDisplayCallback(const std::string& body);
    void updateCoinDisplay(int coin);
    void updateCoinDisplayType1(int coin);
    void updateCoinDisplayType2(int coin);

protected:
    CoinLayer() = default;

private:
    int _type = kFramePlus;
    std::function<void()> _on_plus;
};
