// What the save has to tell the player, on the menu: the start-up notice of the store (a
// damaged save kept aside, a save that can only be read or not be used at all), and any later
// change of the save status that means progress is not being kept. Each is told once per run;
// closeNotice puts the page away.
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/settings_store.h"
#include "platform/static_state.h"
#include "ui/local_text.h"

namespace rf {

using namespace menu;

namespace {

constexpr float kStatusCheckSeconds = 1;

const bool kResetListed = addStaticStateReset(&menuManager::resetForTests);

// The sentence for a status that keeps nothing, or empty for `saving`, in the player's language.
std::string statusSentence(int status) {
  switch (static_cast<SaveStatus>(status)) {
    case SaveStatus::saving:
      return {};
    case SaveStatus::retrying:
      return localWords("notice.retrying",
                        "Progress cannot be saved right now; the game keeps trying.");
    case SaveStatus::readOnly:
      return localWords("notice.readOnly",
                        "The save cannot be written: progress from now on will not be kept.");
    case SaveStatus::memoryOnly:
      return localWords("notice.memoryOnly", "No save can be used: progress will not be kept.");
  }
  return {};
}

// What noticeText says (menuManager::noticeSays): nothing, the sentence of a save status
// (kSaysStatus + the status), or the start-up notice told with the save status at start-up
// (kSaysStartup + that status).
constexpr int kSaysNothing = 0;
constexpr int kSaysStatus = 1;
constexpr int kSaysStartup = 16;

// The start-up notice in the player's language. The store tells it in English, with the paths
// and the system's reasons; the Chinese wording says what it means for the player first, by the
// save status it left, and keeps the store's words below for the paths.
std::string startupSentence(int status) {
  const std::string& notice = startupNotice();
  switch (static_cast<SaveStatus>(status)) {
    case SaveStatus::readOnly:
      return localFormat("notice.startupReadOnly", "{0}", {notice});
    case SaveStatus::memoryOnly:
      return localFormat("notice.startupMemoryOnly", "{0}", {notice});
    default:  // a damaged save moved aside, and a fresh one in use
      return localFormat("notice.startupMovedAside", "{0}", {notice});
  }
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
  noticeSays = kSaysStartup + saveStatusTold;
  setText(noticeText, startupSentence(saveStatusTold));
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
    if (noticeText && !told.empty() && noticeText->text == told) {
      show(noticePage, false);
      noticeSays = kSaysNothing;
    }
    return;
  }
  noticeSays = kSaysStatus + status;
  setText(noticeText, sentence);
  show(noticePage, true);
}

void menuManager::closeNotice() {
  playEffect(*this, 7);
  show(noticePage, false);
  noticeSays = kSaysNothing;
}

void menuManager::refreshNotice() {
  if (noticeSays >= kSaysStartup)
    setText(noticeText, startupSentence(noticeSays - kSaysStartup));
  else if (noticeSays >= kSaysStatus)
    setText(noticeText, statusSentence(noticeSays - kSaysStatus));
}

}  // namespace rf
