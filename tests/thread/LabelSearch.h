// Finding a text on screen: the board's suites look for popup faces, counts and names
// anywhere below a node.
#pragma once

#include <string>

#include "2d/Label.h"
#include "2d/Node.h"

namespace threadtest {

/// The first label below node (itself included, depth first) that shows text, or null.
inline vantor::Label* findLabel(vantor::Node* node, const std::string& text) {
    auto* label = dynamic_cast<vantor::Label*>(node);
    if (label != nullptr && label->getString() == text) return label;
    for (vantor::Node* child : node->getChildren())
        if (vantor::Label* found = findLabel(child, text)) return found;
    return nullptr;
}

} // namespace threadtest
