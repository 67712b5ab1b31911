#pragma once
// The process-wide game state and its start-up load.
//
// The statics below exist from process start to process end and survive every scene change.
// The first globalManager object of the process (the menu's) fills them from the settings store
// and from its own scene-editor tables when it is created; any later one changes nothing, so the
// in-memory state stays authoritative and every change is written to the store key by key at
// the moment it is made.

#include "platform/audio.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "state/game_data.h"

namespace rf {

class globalManager : public Component {
  RF_COMPONENT(globalManager)
 public:
  enum class gameModeInfo { arcade = 0, free = 1 };

  static constexpr int flipCount = 6;

  // --- the static state ---------------------------------------------------------------------
  inline static float priceFactor = 1.0f;
  inline static int jumpUpgradePrice = 30;
  inline static int flipSpeedUpdgradePrice = 30;
  inline static gameData tzGameData;
  inline static int currentLevel = 0;
  inline static int dayTimeNumber = 0;  // 0 day, 1 night
  inline static SharedArray<levelPositions> levelPositionsInfo;
  inline static gameModeInfo gameMode = gameModeInfo::arcade;
  inline static SharedArray<const AudioClip*> audioEffectClips;
  inline static bool isGlobalInit = false;

  // --- scene-editor tables, handed to the static state by the load --------------------------
  SharedArray<flipInfo> defaultFlipInfo{static_cast<size_t>(flipCount)};
  SharedArray<levelInfo> levels;
  SharedArray<const AudioClip*> defaultAudioEffectClips;
  SharedArray<const Material*> defaultSkinMaterials;
  SharedArray<const Material*> defaultHairMaterials;
  SharedArray<cloth> defaultClothes;

  void describe(Fields& f) override;
  // The start-up load, once per process.
  void awake() override;

  // The steps of the load after the store has been read, in the order the load runs them.
  void updateContentPrice();
  void getDeviceInfo();
  void setResolution();
  void firstTimeInTheGame();

  // The statics as the state dump shows them.
  static void describeState(Fields& f);
  // Puts every static back to its process-start value, so that a test can run the start-up
  // load again; listed for resetStaticState() (platform/static_state.h). The game itself never
  // reloads.
  static void resetForTests();
};

}  // namespace rf
