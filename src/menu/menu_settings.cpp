// Page 4, the settings: music, sound effects, graphics quality, the recording of jumps and the
// language, each one field of the saved settings and one key; and what the menu applies of them
// at its start.
#include <string>

#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/rendering.h"
#include "platform/settings_store.h"
#include "scenery/audio_effects.h"
#include "services/common_const.h"
#include "ui/local_text.h"

namespace rf {

using namespace menu;

namespace {

constexpr int kSettingsPage = 4;

std::string settingOnOff(bool on) {
  return on ? localWords("menu.on", "开") : localWords("menu.off", "关");
}

}  // namespace

void menuManager::refreshSettingsPage() {
  const settingsInfo& gs = gameSettings();
  setText(settingMusicText, settingOnOff(!gs.muteMusic));
  setText(settingAudioEffectsText, settingOnOff(!gs.muteAudioEffects));
  switch (gs.glQuality) {
    case graphicQuality::high:
      setText(settingsGraphicsQText, localWords("menu.qualityHigh", "高"));
      break;
    case graphicQuality::normal:
      setText(settingsGraphicsQText, localWords("menu.qualityNormal", "中"));
      break;
    case graphicQuality::low:
      setText(settingsGraphicsQText, localWords("menu.qualityLow", "低"));
      break;
  }
  setText(recordGameplayButText, settingOnOff(gs.captureFlip));
  // The language shown, named in its own words, as language switches name them.
  setText(languageText, localWords("menu.language", "中文"));
}

void menuManager::changeAudioMusicState() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.muteMusic = !gs.muteMusic;
  settings().setInt("muteMusic", gs.muteMusic ? 1 : 0);
  muteAudioSources();
  updatePage(kSettingsPage);
}

void menuManager::changeAudioEffectsState() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.muteAudioEffects = !gs.muteAudioEffects;
  settings().setInt("muteAudioEffects", gs.muteAudioEffects ? 1 : 0);
  muteAudioSources();
  updatePage(kSettingsPage);
}

void menuManager::muteAudioSources() {
  const settingsInfo& gs = gameSettings();
  if (audioSource) audioSource->setMute(gs.muteAudioEffects);
  if (audioMusicSource) audioMusicSource->setMute(gs.muteMusic);
}

void menuManager::changeGraphicQuality() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  // high -> normal -> low -> high; the load only ever takes the three values.
  bool stepped = true;
  switch (gs.glQuality) {
    case graphicQuality::high:
      gs.glQuality = graphicQuality::normal;
      break;
    case graphicQuality::normal:
      gs.glQuality = graphicQuality::low;
      break;
    case graphicQuality::low:
      gs.glQuality = graphicQuality::high;
      break;
    default:
      stepped = false;
      break;
  }
  if (stepped) settings().setInt("graphicQuality", static_cast<int>(gs.glQuality));
  setQualityLevel();
  updatePage(kSettingsPage);
}

// The engine's quality level outlives the scene: the levels render at it too.
void menuManager::setQualityLevel() {
  const int q = static_cast<int>(gameSettings().glQuality);
  if (q >= 0 && q <= 2) ::rf::setQualityLevel(q);
}

void menuManager::changeRecordGameplay() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.captureFlip = !gs.captureFlip;
  settings().setInt("captureFlip", gs.captureFlip ? 1 : 0);
  updatePage(kSettingsPage);
}

void menuManager::changeLanguage() {
  playEffect(*this, kClick);
  settingsInfo& gs = gameSettings();
  gs.chineseLanguage = !gs.chineseLanguage;
  settings().setInt("language", gs.chineseLanguage ? 0 : 1);
  CommonConst::Instance().isChinesization = gs.chineseLanguage;
  relabelAll();
  // The texts this driver builds: the menu bar's, the page shown and what the notice says. The
  // page is shown anew, so that what its objects write when they appear (the support address)
  // is written in the new language too.
  show(at(menuPages, currentPage), false);
  updateMenuBar();
  updatePage(currentPage);
  refreshNotice();
}

void menuManager::screenOptimize() {
  if (gameSettings().screenAspectRatio != "9/18") return;
  if (backgroundImage) backgroundImage->transform().setLocalScale({1.5f, 1.5f, 0});
  if (mainCanvasScaler) mainCanvasScaler->referenceResolution = {2200, 1080};
}

}  // namespace rf
