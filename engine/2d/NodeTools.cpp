/*
 * Searches a node subtree by recursion, follows slash-separated child names, and prints the tree
 * as text. The searches hand back plain pointers into the tree and take no ownership.
 */
#include "2d/NodeTools.h"

#include <sstream>

#include "2d/Node.h"

namespace vantor {

Node* findNodeByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) return root;
    // A match deep inside an earlier child wins over a later direct child, because each child's
    // subtree is finished before the next begins.
    for (Node* child : root->getChildren())
        if (Node* found = findNodeByName(child, name)) return found;
    return nullptr;
}

Node* findNodeByTag(Node* root, int tag) {
    if (!root) return nullptr;
    if (root->getTag() == tag) return root;
    for (Node* child : root->getChildren())
        if (Node* found = findNodeByTag(child, tag)) return found;
    return nullptr;
}

// The root's own name is not compared. Empty steps are skipped, so "/a//b" walks like "a/b", and
// an empty path returns root itself.
Node* findNodeByPath(Node* root, const std::string& path) {
    Node* node = root;
    std::istringstream in(path);
    std::string step;
    while (node && std::getline(in, step, '/'))
        if (!step.empty()) node = node->getChildByName(step);
    return node;
}

namespace {
void dumpInto(std::ostringstream& out, const Node* node, int depth) {
    // Depth 2 indents by four spaces. The casts print visibility as 0 or 1 and opacity as a
    // number, not a character.
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << node->getKindName() << " name=\"" << node->getName()
        << "\" tag=" << node->getTag() << " z=" << node->getLocalZOrder() << " pos=(" << node->getPositionX() << ","
        << node->getPositionY() << ") scale=(" << node->getScaleX() << "," << node->getScaleY()
        << ") visible=" << (node->isVisible() ? 1 : 0) << " opacity=" << static_cast<int>(node->getOpacity()) << "\n";
    for (Node* child : node->getChildren()) dumpInto(out, child, depth + 1);
}
} // namespace

std::string dumpNodeTree(const Node* root) {
    std::ostringstream out;
    if (root) dumpInto(out, root, 0);
    return out.str();
}

} // namespace vantor
