/*
 * Hands seven component types to the platform by template argument, then globalManager's
 * describeState as a function pointer under a section name, since that state is static and needs
 * no instance to describe it.
 */
#include "services/register_game.h"

#include "scenery/audio_effects.h"
#include "scenery/load_icon.h"
#include "services/object_pool.h"
#include "state/global_manager.h"
#include "ui/button.h"
#include "ui/local_text.h"

namespace rf {

void registerGameComponents() {
  registerComponentType<globalManager>();
  registerComponentType<audioEffects>();
  registerComponentType<loadIcon>();
  registerComponentType<button>();
  registerComponentType<LocalText>();
  registerComponentType<LocalText2>();
  registerComponentType<ObjectPool>();

  registerStateSection("globalManager", &globalManager::describeState);
}

}  // namespace rf
