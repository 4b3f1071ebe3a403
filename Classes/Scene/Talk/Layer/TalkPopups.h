// The popups the talk screens put over the town: an OK notice, and a yes/no question whose
// Yes is the action's word in red and whose No is "キャンセル" in blue. Both go on the node
// given (the town scene, or the drawer's parent), at z 21 unless told otherwise; with no
// node there is nothing to show them on and nothing happens.
#pragma once

#include <functional>
#include <string>

namespace vantor {
class Node;
}

namespace talk_popups {

constexpr int kZ = 21;

/// An OK popup with text whose OK does nothing more.
void showOk(vantor::Node* parent, const std::string& text, int z = kZ);
/// The yes/no popup: action runs onYes, No does nothing.
void confirm(vantor::Node* parent, const std::string& text, const std::string& action, const std::function<void()>& onYes,
             int z = kZ);

} // namespace talk_popups
