// Node tree tools for tests and debugging: searches through a whole subtree and a
// text dump of it.
#pragma once

#include <string>

namespace vantor {

class Node;

/// First node named name in root's subtree (root included), depth first in child order.
Node* findNodeByName(Node* root, const std::string& name);
/// First node tagged tag in root's subtree (root included), depth first in child order.
Node* findNodeByTag(Node* root, int tag);
/// Follows child names from root: "TalkScene/FooterLayer/button". Null when a step is missing.
Node* findNodeByPath(Node* root, const std::string& path);

/// One line per node, indented two spaces per level, in child order:
/// `Kind name="..." tag=-1 z=0 pos=(x,y) scale=(sx,sy) visible=1 opacity=255`.
std::string dumpNodeTree(const Node* root);

} // namespace vantor
