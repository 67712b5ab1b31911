#include "game_components.h"

#include "scenery/audio_effects.h"
#include "scenery/load_icon.h"
#include "services/object_pool.h"
#include "state/global_manager.h"
#include "ui/button.h"
#include "ui/local_text.h"

namespace rf {

void registerGameComponents() {
  // state/
  registerComponentType<globalManager>();
  // scenery/
  registerComponentType<audioEffects>();
  registerComponentType<loadIcon>();
  // ui/
  registerComponentType<button>();
  registerComponentType<LocalText>();
  registerComponentType<LocalText2>();
  // services/
  registerComponentType<ObjectPool>();

  registerStateSection("globalManager", &globalManager::describeState);
}

}  // namespace rf
