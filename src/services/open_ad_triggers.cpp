/*
 * Two scene components turn interface events into placement requests to OpenAD. One hooks button
 * releases when it wakes; the other walks a table of flags on each enabling and hands the set ones
 * to trigger, which asks or swallows. isOpen and index keep their values between enablings, so one
 * showing affects the next.
 */
#include "services/open_ad_triggers.h"

#include "services/open_ad.h"

namespace rf {

// --- ButtonOpenAD -----------------------------------------------------------------------------

void ButtonOpenAD::describe(Fields& f) { RF_FIELDS(f, buttons); }

void ButtonOpenAD::awake() {
  // Each listener captures its own copy of the placement name and so does not depend on `buttons`
  // afterwards.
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

namespace {
// The flags in the order a showing examines them, with their placements.
struct PageTrigger {
  bool JumpSceneOpenAD::*flag;
  const char* placement;
};
// While isOpen is set the order matters, because the first set flag may use it up and let the
// later ones ask.
constexpr PageTrigger kPageTriggers[] = {
    {&JumpSceneOpenAD::scene, "OpenPlayScene"},
    {&JumpSceneOpenAD::paus, "OpenPaus"},
    {&JumpSceneOpenAD::homePage, "HomePage"},
    {&JumpSceneOpenAD::gameUI, "OpenGameUI"},
    {&JumpSceneOpenAD::playerDeath, "PlayerDeath"},
    {&JumpSceneOpenAD::set, "OpenSet"},
    {&JumpSceneOpenAD::quit, "OpenQuit"},
    {&JumpSceneOpenAD::chapter, "OpenChapter"},
    {&JumpSceneOpenAD::win, "OpenWin"},
    {&JumpSceneOpenAD::lose, "OpenLose"},
    {&JumpSceneOpenAD::difficultySelect, "OpenDifficultySelect"},
};
}  // namespace

void JumpSceneOpenAD::onEnable() {
  for (const PageTrigger& t : kPageTriggers)
    if (this->*t.flag) trigger(t.placement, t.flag == &JumpSceneOpenAD::gameUI);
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
  // With an indexMax of 2, the first two counted triggers keep isOpen; the third makes index 3 and
  // clears it but is still swallowed, so the fourth asks.
  if (index > indexMax) isOpen = false;
}

}  // namespace rf
