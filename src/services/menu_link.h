#pragma once
// The services' way to the menu's driver without knowing its type (services/ sits below menu/):
// the driver is reached as the host and the scene bindings reach it, by names that the game's
// pieces share. The driver is the active, enabled component of the object `menuManager` that
// publishes `changePage` (int); its page is its field `currentPage` as its own description gives
// it (the one that loads it and shows it in the state dump).

namespace rf::menuLink {

// Refreshes the menu as a reward leaves it: `updateMenuBar` when the driver publishes it, then
// `changePage` with its current page (which refreshes the bar too, shows that page again and
// plays the click). False, with nothing done, when no menu driver is live.
bool refreshAfterReward();

}  // namespace rf::menuLink
