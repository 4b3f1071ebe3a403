// The device-transfer screen (issue a transfer code, or enter one from another device),
// opened by the main menu at z 10, tag 7 with the menu's parent node, which it keeps.
// Swallows every touch. For now the stand-in page with a return button that removes it;
// the codes and the transfer come with the account screens.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "base/Ref.h"

class ModelchangeLayer : public vantor::Layer {
public:
    /// A new autoreleased screen keeping parent (not owned); null when init fails.
    static ModelchangeLayer* create(vantor::Node* parent);

    virtual bool init(vantor::Node* parent);
    void onEnter() override;

    vantor::Node* getParentNode() const { return _parent_node.get(); }

protected:
    ModelchangeLayer() = default;

private:
    vantor::WeakRef<vantor::Node> _parent_node;  // not owned
};
