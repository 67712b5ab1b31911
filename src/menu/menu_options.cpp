// Page 3, the options: play and accessibility choices beyond the settings page, reached from it
// by moreOptionsBut. Each choice is one field of the saved settings and one key, like the
// settings page's.
#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"

namespace rf {

using namespace menu;

void menuManager::refreshOptionsPage() {}

}  // namespace rf
