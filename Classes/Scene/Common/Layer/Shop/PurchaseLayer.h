// The coin store, opened by the coin widgets' owners (the dress-up screen adds it at z 17,
// tag 121). onFinish(true) is for a completed purchase (the owner then refreshes its coin
// widget), onFinish(false) for a cancelled one; closing the store calls nothing.
//
// For now the store is the stand-in page (every touch swallowed, a return button that
// removes the store); the product list and the billing come with the shop screens.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"

class PurchaseLayer : public vantor::Layer {
public:
    using FinishCallback = std::function<void(bool)>;

    /// Null when init fails.
    static PurchaseLayer* create(FinishCallback onFinish);
    virtual bool init(FinishCallback onFinish);
    void onEnter() override;

    const FinishCallback& getOnFinish() const { return _on_finish; }

protected:
    PurchaseLayer() = default;

private:
    FinishCallback _on_finish;
};
