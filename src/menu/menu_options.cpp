// Page 3, the options: play and accessibility choices beyond the settings page, reached from it
// by moreOptionsBut. Each choice is one field of the saved settings and one key, like the
// settings page's.
#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/settings_store.h"
#include "ui/local_text.h"

namespace rf {

using namespace menu;

namespace {

constexpr int kClick = 7;
constexpr int kOptionsPage = 3;

// The label of an option row's button (its object carries the row's value name).
Text* optionValue(std::string_view valueName) {
  Ref<Object> o = world().findIncludingInactive(valueName);
  return o ? o->getComponent<Text>().get() : nullptr;
}

}  // namespace

void menuManager::refreshOptionsPage() {
  // --- slot 0: ghosts ---
  if (Text* t = optionValue("ghostsValue"))
    t->text = gameSettings().ghostsOn ? localWords("ghosts.on", "开") : localWords("ghosts.off", "关");
}

void menuManager::changeGhosts() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.ghostsOn = !gs.ghostsOn;
  settings().setInt("ghostsOn", gs.ghostsOn ? 1 : 0);
  updatePage(kOptionsPage);
}

}  // namespace rf
