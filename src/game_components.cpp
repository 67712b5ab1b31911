/*
 * Registers the game's component classes with the engine, one call per class in groups that follow
 * the source folders, and then three named sections of static state. The function runs straight
 * through without conditions and keeps nothing itself, so calling it is all the setup this list
 * needs.
 */
#include "game_components.h"

#include "ghost/ghost_keeper.h"
#include "hero/camera_controller.h"
#include "hero/fall_collision.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/coin.h"
#include "level/level_manager.h"
#include "level/level_position_config.h"
#include "level/local_coin_mng.h"
#include "level/one_hand_layout.h"
#include "menu/menu_manager.h"
#include "replay/replay_slider.h"
#include "replay/replay_studio.h"
#include "scenery/audio_effects.h"
#include "scenery/cloud_system.h"
#include "scenery/load_icon.h"
#include "scenery/weather_manager.h"
#include "services/ads_manager.h"
#include "services/object_pool.h"
#include "services/open_ad_triggers.h"
#include "services/publisher_pages.h"
#include "services/social_manager.h"
#include "state/global_manager.h"
#include "tutorial/jump_helper.h"
#include "ui/button.h"
#include "ui/local_text.h"

namespace rf {

// Each class is a template argument, so its full header has to be included above, and a class that
// is renamed or removed stops the build here.
void registerGameComponents() {
  // state/
  registerComponentType<globalManager>();
  // hero/
  registerComponentType<flipController>();
  registerComponentType<fallCollision>();
  registerComponentType<cameraController>();
  registerComponentType<flipRecorder>();
  // level/
  registerComponentType<levelManager>();
  registerComponentType<levelPositionConfig>();
  registerComponentType<coin>();
  registerComponentType<localCoinMng>();
  // ghost/
  registerComponentType<ghostKeeper>();
  // play for everyone (level/one_hand_layout.h)
  registerComponentType<oneHandLayout>();
  // menu/
  registerComponentType<menuManager>();
  // scenery/
  registerComponentType<audioEffects>();
  registerComponentType<loadIcon>();
  registerComponentType<weatherManager>();
  registerComponentType<cloudSystem>();
  // tutorial/
  registerComponentType<jumpHelper>();
  // ui/
  registerComponentType<button>();
  registerComponentType<LocalText>();
  registerComponentType<LocalText2>();
  // replay/
  registerComponentType<replayStudio>();
  registerComponentType<replaySlider>();
  // services/
  registerComponentType<ObjectPool>();
  // This group registers twelve classes from five included services headers, so a new class needs
  // its own line even when its header is already included.
  registerComponentType<socialManager>();
  registerComponentType<adsManager>();
  registerComponentType<videoAds>();
  registerComponentType<AdHelper>();
  registerComponentType<ButtonOpenAD>();
  registerComponentType<JumpSceneOpenAD>();
  registerComponentType<EmailManager>();
  registerComponentType<MoreGameManager>();
  registerComponentType<PolicyManager>();
  registerComponentType<ZhuxiaoManager>();
  registerComponentType<ReturnHome>();

  // These calls pass a function and no object, so describeState reports state shared by the whole
  // class. The section name is a separate string: renaming the class leaves the name in the dump
  // as it was.
  registerStateSection("globalManager", &globalManager::describeState);
  registerStateSection("adsManager", &adsManager::describeState);
  registerStateSection("socialManager", &socialManager::describeState);
}

}  // namespace rf
