// Page 4, the settings: music, sound effects, graphics quality and the recording of jumps, each
// one field of the saved settings and one key; and what the menu applies of them at its start.
#include "menu/menu_manager.h"
#include "menu/menu_widgets.h"
#include "platform/rendering.h"
#include "platform/settings_store.h"
#include "scenery/audio_effects.h"

namespace rf {

using namespace menu;

namespace {

constexpr int kClick = 7;
constexpr int kSettingsPage = 4;

const char* onOff(bool on) { return on ? "开" : "关"; }

}  // namespace

void menuManager::refreshSettingsPage() {
  const settingsInfo& gs = gameSettings();
  setText(settingMusicText, onOff(!gs.muteMusic));
  setText(settingAudioEffectsText, onOff(!gs.muteAudioEffects));
  switch (gs.glQuality) {
    case graphicQuality::high: setText(settingsGraphicsQText, "高"); break;
    case graphicQuality::normal: setText(settingsGraphicsQText, "中"); break;
    case graphicQuality::low: setText(settingsGraphicsQText, "低"); break;
  }
  setText(recordGameplayButText, onOff(gs.captureFlip));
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
    case graphicQuality::high: gs.glQuality = graphicQuality::normal; break;
    case graphicQuality::normal: gs.glQuality = graphicQuality::low; break;
    case graphicQuality::low: gs.glQuality = graphicQuality::high; break;
    default: stepped = false; break;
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

void menuManager::screenOptimize() {
  if (gameSettings().screenAspectRatio != "9/18") return;
  if (backgroundImage) backgroundImage->transform().setLocalScale({1.5f, 1.5f, 0});
  if (mainCanvasScaler) mainCanvasScaler->referenceResolution = {2200, 1080};
}

}  // namespace rf
