#pragma once
// What asks the host for its advert placements: buttons on their release (ButtonOpenAD), pages
// each time they are shown (JumpSceneOpenAD). Which buttons and pages, with which placements, is
// the scene's choice.

#include <string>
#include <vector>

#include "platform/scene.h"
#include "ui/button.h"

namespace rf {

// One group of touch buttons and the placement their release asks for. The two flags are the
// placement's configuration and are not passed to the host.
struct Buttons {
  std::string ztNames;  // the placement's name
  bool mask = false;
  bool showBanner = false;
  std::vector<Ref<::rf::button>> button;

  void describe(Fields& f) { RF_FIELDS(f, ztNames, mask, showBanner, button); }
};

// When created, puts a listener on the release (touchUp) of every button of every group, in
// order: a button listed in two groups asks for both placements. The listeners belong to this
// component and go with it.
class ButtonOpenAD : public Component {
  RF_COMPONENT(ButtonOpenAD)
 public:
  std::vector<Buttons> buttons;

  void describe(Fields& f) override;
  void awake() override;
};

// Each time it is enabled, asks for the placement of every flag that is set, in the order of the
// flags below. While `isOpen` (only the scene sets it) the next set flag is swallowed instead:
// `gameUI` counts into `index` and lets go once `index` exceeds `indexMax`; any other flag lets
// go at once. One `isOpen` serves every flag in turn.
class JumpSceneOpenAD : public Component {
  RF_COMPONENT(JumpSceneOpenAD)
 public:
  bool isOpen = false;
  bool scene = false;             // "OpenPlayScene"
  bool paus = false;              // "OpenPaus"
  bool homePage = false;          // "HomePage"
  bool gameUI = false;            // "OpenGameUI"
  bool set = false;               // "OpenSet"
  bool playerDeath = false;       // "PlayerDeath"
  bool quit = false;              // "OpenQuit"
  bool chapter = false;           // "OpenChapter"
  bool win = false;               // "OpenWin"
  bool lose = false;              // "OpenLose"
  bool difficultySelect = false;  // "OpenDifficultySelect"
  int index = 0;                  // gameUI triggers swallowed so far
  int indexMax = 0;

  void describe(Fields& f) override;
  void onEnable() override;

 private:
  // `counted`: the flag whose swallowing counts against indexMax (gameUI).
  void trigger(const char* placement, bool counted);
};

}  // namespace rf
