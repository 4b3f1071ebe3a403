// The page that a screen shows until its own subsystem builds it: a full-screen white
// page that swallows every touch, the screen's title across the top and a return button
// at the top left. The screens the footer and the main menu open (dress-up, item list,
// block list, profile, device transfer, notifications, present box, stamp shop)
// start as this page, with their final create signatures, names, tags and z-orders, so
// that their openers work and are tested now; each screen drops the page when its real
// content lands.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "math/Math.h"

namespace vantor {
class Node;
}

namespace standin {

/// Where the return button sits (design space, in the page's parent).
const vantor::Vec2 kReturnButtonPosition(43.f, 1190.f);
/// Where the title label is centred.
const vantor::Vec2 kTitlePosition(360.f, 1190.f);
/// Node names of the page's parts, for the screens' tests.
constexpr const char* kPageName = "StandInPage";
constexpr const char* kTitleName = "StandInTitle";
constexpr const char* kReturnMenuName = "StandInReturn";

/// Adds to screen the white page (z 0), the title label (z 1, left out when title is
/// empty) and the return button (z 2). A tap on the button plays "init/SE/button.mp3"
/// and runs onReturn (when set).
void buildPage(vantor::Node* screen, const std::string& title, const std::function<void()>& onReturn);

} // namespace standin
