// The dress-up screen ("着替え"), opened by the footer as its content at z 2, tag 2 (and by
// the gacha's "dress up" hook). It keeps the two callbacks of its opener: onAvatarChanged
// runs with the reply's "user_name" after a saved change, then onCoinCountChanged; the
// latter also after a coin purchase. For now the stand-in page: title and a return button
// that removes the screen from its parent; the wardrobe, and with it the saving, comes
// with the avatar screens.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

class ChangeAvatarLayer : public vantor::Layer {
public:
    using AvatarChangedCallback = std::function<void(std::string)>;
    using CoinCountChangedCallback = std::function<void()>;

    /// A new autoreleased screen; null when init fails.
    static ChangeAvatarLayer* create(AvatarChangedCallback onAvatarChanged, CoinCountChangedCallback onCoinCountChanged);

    virtual bool init(AvatarChangedCallback onAvatarChanged, CoinCountChangedCallback onCoinCountChanged);
    void onEnter() override;

    const AvatarChangedCallback& getOnAvatarChanged() const { return _on_avatar_changed; }
    const CoinCountChangedCallback& getOnCoinCountChanged() const { return _on_coin_count_changed; }

protected:
    ChangeAvatarLayer() = default;

private:
    AvatarChangedCallback _on_avatar_changed;
    CoinCountChangedCallback _on_coin_count_changed;
};
