// The gacha as a whole (node name "GachaBackLayer"), opened by the footer as its content
// at z 3, tag 3. Its opener hands it four hooks and the node hosting the footer:
//   resultHook      passed on to the result page (which never runs it); the footer's is
//                   "open the dress-up screen"
//   onCoinChanged   after a successful draw and after a completed coin purchase
//   onDrawStart     when it leaves the choice page for the draw animation (the footer's
//                   hides the footer bar)
//   onBackToChoice  when it leaves the result page for the choice page again (the
//                   footer's shows the bar)
//   hostNode        handed to the choice page
// For now the stand-in page with a return button that removes it; the pages, the draw
// and the coin store come with the shop and rewards.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "base/Ref.h"

class GachaBackLayer : public vantor::Layer {
public:
    using Hook = std::function<void()>;

    /// A new autoreleased gacha; null when init fails.
    static GachaBackLayer* create(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                                  vantor::Node* hostNode);

    virtual bool init(Hook resultHook, Hook onCoinChanged, Hook onDrawStart, Hook onBackToChoice,
                      vantor::Node* hostNode);
    void onEnter() override;

    const Hook& getResultHook() const { return _result_hook; }
    const Hook& getOnCoinChanged() const { return _on_coin_changed; }
    const Hook& getOnDrawStart() const { return _on_draw_start; }
    const Hook& getOnBackToChoice() const { return _on_back_to_choice; }
    vantor::Node* getHostNode() const { return _host_node.get(); }

protected:
    GachaBackLayer() = default;

private:
    Hook _result_hook;
    Hook _on_coin_changed;
    Hook _on_draw_start;
    Hook _on_back_to_choice;
    vantor::WeakRef<vantor::Node> _host_node;  // not owned
};
