// What the save has to tell the player, on the menu: the start-up notice of the store (a
// damaged save kept aside, a save that can only be read or not be used at all), and any later
// change of the save status that means progress is not being kept. Each is told once per run;
// closeNotice puts the page away.
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/settings_store.h"
#include "platform/static_state.h"

namespace rf {

using namespace menu;

namespace {

constexpr float kStatusCheckSeconds = 1;

const bool kResetListed = addStaticStateReset(&menuManager::resetForTests);

// The sentence for a status that keeps nothing, or empty for `saving`.
std::string statusSentence(int status) {
  switch (static_cast<SaveStatus>(status)) {
    case SaveStatus::saving: return {};
    case SaveStatus::retrying:
      return "Your progress cannot be saved right now. The game keeps trying; until it "
             "succeeds, what you do now may be lost.";
    case SaveStatus::readOnly:
      return "The save can be read but not written: your progress from now on will not be "
             "kept when the game closes.";
    case SaveStatus::memoryOnly:
      return "No save can be used: nothing you play now will be kept.";
  }
  return {};
}

}  // namespace

void menuManager::resetForTests() {
  startupNoticeTold = false;
  saveStatusTold = 0;
}

void menuManager::showStartupNotice() {
  const std::string& notice = startupNotice();
  if (startupNoticeTold || notice.empty()) return;
  startupNoticeTold = true;
  // The notice already says how the save stands at start: a status it explains is not told a
  // second time.
  saveStatusTold = static_cast<int>(settings().saveStatus());
  setText(noticeText, notice);
  show(noticePage, true);
}

void menuManager::checkSaveStatus(float unscaledSeconds) {
  noticeCheckIn -= unscaledSeconds;
  if (noticeCheckIn > 0) return;
  noticeCheckIn = kStatusCheckSeconds;
  const int status = static_cast<int>(settings().saveStatus());
  if (status == saveStatusTold) return;
  const std::string told = statusSentence(saveStatusTold);
  saveStatusTold = status;
  const std::string sentence = statusSentence(status);
  if (sentence.empty()) {
    // Saving again: a sentence that said otherwise is no longer true.
    if (noticeText && !told.empty() && noticeText->text == told) show(noticePage, false);
    return;
  }
  setText(noticeText, sentence);
  show(noticePage, true);
}

void menuManager::closeNotice() {
  playEffect(*this, 7);
  show(noticePage, false);
}

}  // namespace rf
