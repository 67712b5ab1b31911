#include "services/open_ad_triggers.h"

#include "services/open_ad.h"

namespace rf {

// --- ButtonOpenAD -----------------------------------------------------------------------------

void ButtonOpenAD::describe(Fields& f) { RF_FIELDS(f, buttons); }

void ButtonOpenAD::awake() {
  for (const Buttons& group : buttons)
    for (const Ref<button>& b : group.button)
      if (b)
        b->touchUp.addListener(*this, [placement = group.ztNames] {
          OpenAD::Instance().ZTAD(placement, false, false);
        });
}

// --- JumpSceneOpenAD --------------------------------------------------------------------------

void JumpSceneOpenAD::describe(Fields& f) {
  RF_FIELDS(f, isOpen, scene, paus, homePage, gameUI, set, playerDeath, quit, chapter, win, lose,
            difficultySelect, index, indexMax);
}

void JumpSceneOpenAD::onEnable() {
  const struct {
    bool flag;
    const char* placement;
  } flags[] = {{scene, "OpenPlayScene"},  {paus, "OpenPaus"},          {homePage, "HomePage"},
               {gameUI, "OpenGameUI"},    {playerDeath, "PlayerDeath"}, {set, "OpenSet"},
               {quit, "OpenQuit"},        {chapter, "OpenChapter"},    {win, "OpenWin"},
               {lose, "OpenLose"},        {difficultySelect, "OpenDifficultySelect"}};
  for (const auto& f : flags)
    if (f.flag) trigger(f.placement, f.placement == std::string_view("OpenGameUI"));
}

void JumpSceneOpenAD::trigger(const char* placement, bool counted) {
  if (!isOpen) {
    OpenAD::Instance().ZTAD(placement, false);
    return;
  }
  if (!counted) {
    isOpen = false;
    return;
  }
  index += 1;
  if (index > indexMax) isOpen = false;
}

}  // namespace rf
