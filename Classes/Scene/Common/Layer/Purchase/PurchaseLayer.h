// The coin store, opened by the coin widgets. For now the stand-in page: its return
// button closes the store and reports a cancelled purchase (onFinish(false)); buying
// comes with the shop.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"

class PurchaseLayer : public vantor::Layer {
public:
    static PurchaseLayer* create(const std::function<void(bool)>& onFinish);
    virtual bool init(const std::function<void(bool)>& onFinish);
    void onEnter() override;

protected:
    PurchaseLayer() = default;

private:
    std::function<void(bool)> _on_finish;
};
