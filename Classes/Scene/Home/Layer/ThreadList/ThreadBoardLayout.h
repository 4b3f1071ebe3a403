// What the board's screens share of their layout and timing: the board panel
// (ThreadListLayer), its post list (ThreadScrollLayer), the thread detail (ThreadReplyLayer),
// their post blocks and the writer (ThreadWriteLayer). One place, so the panel and the
// lists inside it cannot disagree about where the lists may end.
#pragma once

namespace threadboard {

/// The lists' lower edge stays at least this high over the bottom of the screen...
constexpr float kMinBottom = 200.f;
/// ...and this far under the top of the panel.
constexpr float kTopMargin = 108.f - 4.f;
/// How much of the panel's top area a scroll down the post list folds away at most.
constexpr float kMaxCollapse = 156.f;

/// The board and the detail ask for news this often, the first time right after they open.
constexpr float kPollInterval = 5.0f;
constexpr float kFirstPollDelay = 0.01f;

/// What the screens open over the town: the writer, their popups, the picture and movie viewer.
constexpr int kWriterZ = 17;
constexpr int kPopupZ = 21;
constexpr int kViewerZ = 10000;

} // namespace threadboard
