#pragma once
// A small level scene for the driver's tests: every object the driver names, under the names of
// its fields, the pages with the children the driver indexes, and a stand-in hero template (a
// flipController that is not enabled, on a rig of bare parts and two skinned meshes), so that the
// driver runs without a working hero. Tests shape it through `level` before loading it.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_module.h"
#include "engine/core/assets.h"
#include "engine/render/render_module.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_system.h"
#include "hero/camera_controller.h"
#include "hero/flip_controller.h"
#include "level/coin.h"
#include "level/level_manager.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"
#include "state/game_state_fixture.h"
#include "ui/button.h"

namespace rf::test {

using Json = nlohmann::ordered_json;

// The settings store that keeps every write in order: a setInts is one entry listing its keys.
class WriteLog final : public SettingsStore {
 public:
  int getInt(std::string_view key, int defaultValue = 0) override {
    return store.getInt(key, defaultValue);
  }
  void setInt(std::string_view key, int value) override {
    store.setInt(key, value);
    writes.push_back(std::string(key));
  }
  void setInts(std::span<const IntSetting> values) override {
    store.setInts(values);
    std::string entry;
    for (const IntSetting& v : values) entry += (entry.empty() ? "" : " + ") + std::string(v.key);
    writes.push_back(entry);
  }
  bool hasKey(std::string_view key) override { return store.hasKey(key); }
  SaveStatus saveStatus() const override { return SaveStatus::saving; }

  engine::MemorySettingsStore store;
  std::vector<std::string> writes;
};

// One jump position: x of the start point and of the zone's bounds (platforms lie at x <= 0).
inline Json position(float pointX, float leftX, float rightX, int direction = 0, bool bar = false,
                     bool dontRotate = false, float y = 2, float endY = 0) {
  return {
      {"point", {pointX, y, 0}},
      {"direction", direction},
      {"isHorizontalBar", bar},
      {"dontRotate", dontRotate},
      {"endPositions", {{"leftPosition", {leftX, endY, 0}}, {"rightPosition", {rightX, endY, 0}}}},
      {"zOffset", -12}};
}

class LevelFixture : public GameStateFixture {
 protected:
  LevelFixture() {
    engine::registerRenderComponents();
    engine::registerAudioComponents();
    engine::registerUiComponents();
    engine::Services s = engine::installedServices();
    s.settings = &log_;
    engine::installServices(s);  // GameStateFixture restores what it found
    globalManager::isGlobalInit = true;
    // Six tricks, trick 0 unlocked; a level table of six.
    auto& flips = globalManager::tzGameData.stats.flips;
    flips = SharedArray<flipInfo>(6);
    for (int i = 0; i < 6; ++i) flips[static_cast<size_t>(i)].speed = 1.0f + static_cast<float>(i);
    flips[0].unlocked = true;
    globalManager::tzGameData.levels = SharedArray<levelInfo>(6);
    globalManager::currentLevel = 3;
    globalManager::tzGameData.gameSettings.glQuality = graphicQuality::high;
    globalManager::tzGameData.gameSettings.captureFlip = true;  // the stored default
    level = defaultLevel();
  }

  // The scene pieces, public for the tests that run the game on a copy of the scene.
 public:
  // A list of objects as the helpers take it: `{text("a")}`, a braced list of one object, is
  // that object itself to clang and a list of it to g++ (they read the rule on initializing from
  // a list of one element differently); both mean the list. Null is the empty list.
  static Json list(Json j) {
    if (j.is_object()) return Json::array({j});
    return j.is_array() ? j : Json::array();
  }
  static Json ui(const std::string& name, Json children = Json::array(), Json extra = {}) {
    Json components = Json::array({{{"type", "RectTransform"}}});
    for (auto& c : list(extra)) components.push_back(c);
    return {{"name", name}, {"components", components}, {"children", list(children)}};
  }
  static Json text(const std::string& name) { return ui(name, {}, {{{"type", "Text"}}}); }
  static Json buttonObject(const std::string& name, Json children, Json swap = nullptr) {
    Json b = {{"type", "button"}};
    if (!swap.is_null()) b["swapSpriteGraphics"] = swap;
    return ui(name, children, {{{"type", "Image"}}, b});
  }
  static Json plain(const std::string& name, Json components = Json::array()) {
    return {{"name", name}, {"components", list(components)}};
  }

  static Json defaultLevel() {
    Json positions = Json::array(
        {position(-2, -12, -4, 1), position(-20, -30, -24, 0), position(-40, -50, -44, 0, true)});
    Json gamePage = ui(
        "gamePage",
        {text("scoreText"), text("coinCountText"),
         buttonObject("jumpButton", {ui("icon0"), ui("icon")}), ui("pauseButton"),
         buttonObject("firstFlipButton", {ui("frame"), ui("icon", {}, {{{"type", "Image"}}})},
                      "@mainCanvasScaler/gamePage/firstFlipButton/icon"),
         buttonObject("twoFlipButton", {ui("frame"), ui("icon", {}, {{{"type", "Image"}}})},
                      "@mainCanvasScaler/gamePage/twoFlipButton/icon"),
         buttonObject("swapStanceButton", {ui("image", {}, {{{"type", "Image"}}})},
                      "@mainCanvasScaler/gamePage/swapStanceButton/image"),
         buttonObject("swapFlipSideButton", {ui("frame"), ui("image")}),
         buttonObject("swapFirstFlipButton",
                      {ui("frame"), ui("icon", {}, {{{"type", "Image"}}}), ui("indicator")},
                      "@mainCanvasScaler/gamePage/swapFirstFlipButton/icon"),
         buttonObject("swapTwoFlipButton",
                      {ui("frame"), ui("icon", {}, {{{"type", "Image"}}}), ui("indicator")},
                      "@mainCanvasScaler/gamePage/swapTwoFlipButton/icon"),
         ui("backPosBut"), ui("nextPosBut"), ui("gameSpeedButton", {text("gameSpeedButText")}),
         ui("recordedBut"), text("jumpInfoText0"), text("jumpInfoText1"), text("jumpInfoText2")});
    // What only free mode or a recorded jump shows starts hidden, as in a level scene.
    for (auto& c : gamePage["children"])
      for (const char* n : {"backPosBut", "nextPosBut", "gameSpeedButton", "recordedBut"})
        if (c["name"] == n) c["active"] = false;
    Json pausePage =
        ui("pausePage", {ui("panel"), text("pausePage_scoreText"), text("pausePage_bestScoreText"),
                         text("pausePage_coinText"), ui("resumeButton"), ui("retryButton"),
                         ui("homeButton"), ui("pausePage_coinIcon")});
    Json fallPage =
        ui("fallPage",
           {ui("title"), text("endPage_scoreText"), text("endPage_bestScoreText"),
            ui("retryButton"), ui("coinRow", {text("fallPage_coinText"), ui("fallPage_coinIcon")}),
            ui("rewardOffer"), ui("homeButton")});
    Json canvas = {
        {"name", "mainCanvasScaler"},
        {"components", Json::array({{{"type", "Canvas"}}})},
        {"children", {ui("loadImage", {}, {{{"type", "Image"}}}), gamePage, pausePage, fallPage}}};
    // The stand-in rig has the 21 parts of a hero (the pelvis, element 1, is what the camera
    // follows), so that nothing indexes past it; the parts are bare objects.
    Json parts = Json::array(), rig = Json::array();
    for (int i = 0; i < 21; ++i) {
      const std::string name = i == 1 ? "pelvis" : "part" + std::to_string(i);
      parts.push_back("@flipHero/" + name);
      rig.push_back(plain(name));
    }
    Json heroChildren = {
        {{"name", "ragdoll"},
         {"children", {plain("ragdollMesh", {{{"type", "SkinnedMeshRenderer"}}})}}},
        plain("mesh", {{{"type", "SkinnedMeshRenderer"}}})};
    for (auto& part : rig) heroChildren.push_back(part);
    Json hero = {
        {"name", "flipHero"},
        {"active", false},
        {"components",
         Json::array({{{"type", "flipController"}, {"enabled", false}, {"transformPart", parts}}})},
        {"children", heroChildren}};
    auto source = [](const std::string& name) {
      return plain(name, {{{"type", "AudioSource"}}, {{"type", "audioEffects"}}});
    };
    Json music =
        plain("audioSources2",
              {{{"type", "AudioSource"}, {"clip", "music"}, {"loop", true}, {"playOnAwake", true}},
               {{"type", "audioEffects"}}});
    Json driver = {{"type", "levelManager"}};
    const char* page = "@mainCanvasScaler/gamePage/";
    auto onPage = [&](const char* p, const std::string& n) { return std::string(p) + n; };
    for (const char* n :
         {"scoreText", "coinCountText", "jumpButton", "pauseButton", "firstFlipButton",
          "twoFlipButton", "swapStanceButton", "swapFlipSideButton", "swapFirstFlipButton",
          "swapTwoFlipButton", "backPosBut", "nextPosBut", "recordedBut"})
      driver[n] = onPage(page, n);
    driver["gameSpeedButText"] = onPage(page, "gameSpeedButton/gameSpeedButText");
    driver["jumpInfoText"] = {onPage(page, "jumpInfoText0"), onPage(page, "jumpInfoText1"),
                              onPage(page, "jumpInfoText2")};
    for (const char* n : {"pausePage_coinText", "pausePage_scoreText", "pausePage_bestScoreText",
                          "pausePage_coinIcon"})
      driver[n] = onPage("@mainCanvasScaler/pausePage/", n);
    for (const char* n : {"endPage_scoreText", "endPage_bestScoreText"})
      driver[n] = onPage("@mainCanvasScaler/fallPage/", n);
    for (const char* n : {"fallPage_coinText", "fallPage_coinIcon"})
      driver[n] = onPage("@mainCanvasScaler/fallPage/coinRow/", n);
    driver["flipHero"] = "@flipHero";
    driver["gamePage"] = "@mainCanvasScaler/gamePage";
    driver["pausePage"] = "@mainCanvasScaler/pausePage";
    driver["fallPage"] = "@mainCanvasScaler/fallPage";
    driver["loadImage"] = "@mainCanvasScaler/loadImage";
    driver["mainCanvasScaler"] = "@mainCanvasScaler";
    driver["coinParticle"] = "@coinParticle";
    driver["endLine0"] = "@endLine0";
    driver["endLine1"] = "@endLine1";
    driver["endPatricle"] = {"@endPatricle0", "@endPatricle1"};
    driver["levelCoinObject"] = "@levelCoinObject";
    driver["audioSources"] = {"@audioSources0", "@audioSources1", "@audioSources2"};
    Json objects = {
        {{"name", "levelPositionConfig"},
         {"components", {{{"type", "levelPositionConfig"}, {"levelPositionsInfo", positions}}}}},
        {{"name", "Main Camera"},
         {"tag", "MainCamera"},
         {"components", {{{"type", "Camera"}}, {{"type", "cameraController"}}}}},
        plain("flipRecorder", {{{"type", "flipRecorder"}}}),
        hero,
        plain("endLine0"),
        plain("endLine1"),
        plain("endPatricle0", {{{"type", "ParticleEffect"}}}),
        plain("endPatricle1", {{{"type", "ParticleEffect"}}}),
        plain("coinParticle", {{{"type", "ParticleEffect"}}}),
        {{"name", "levelCoinObject"},
         {"tag", "coin"},
         {"components", {{{"type", "coin"}, {"speed", 90}}}},
         {"children", {plain("coinMesh")}}},
        source("audioSources0"),
        source("audioSources1"),
        music,
        canvas,
        plain("levelManager", {driver})};
    return {{"objects", objects}};
  }

 protected:
  // The driver's component entry and the position table of `level`, to change before load().
  Json& driverFields() { return level["objects"].back()["components"][0]; }
  Json& positionTable() { return level["objects"][0]["components"][0]["levelPositionsInfo"]; }

  // Loads `level` as scene "level3" and runs its first frame (the driver's start-up).
  levelManager& load() {
    writeAsset("sounds/clips.json", R"({"clips": {"music": {"file": "music.wav", "length": 60}}})");
    writeAsset("scenes/menu.json", R"({"objects": [{"name": "menuCamera"}]})");
    writeAsset("scenes/build.json", R"({"scenes": ["menu", "level3"]})");
    writeAsset("scenes/level3.json", level.dump());
    world_.loadBuildOrder();
    world_.loadSceneFile("level3", "scenes/level3.json");
    frames(1);
    m = levelManager::currentLevelManager.get();
    if (!m) throw std::runtime_error("no live level driver");
    return *m;
  }

  Object& object(std::string_view path) {
    Object* o = world_.findIncludingInactive(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  bool shown(std::string_view path) { return object(path).activeSelf(); }
  bool shown(const Ref<Object>& o) { return o && o->activeSelf(); }
  template <class C>
  bool shown(const Ref<C>& c) {
    return c && c->object().activeSelf();
  }
  flipController& hero() { return *m->currentFlipController; }
  static statsData& stats() { return globalManager::tzGameData.stats; }
  static void unlockTricks(std::initializer_list<int> tricks) {
    for (int t : tricks) stats().flips[static_cast<size_t>(t)].unlocked = true;
  }
  // Runs fixed steps of 0.02 s of game time at time scale 1.
  void steps(int n) {
    time().setTimeScale(1);
    frames(n, 0.02f);
  }

  WriteLog log_;
  Json level;
  levelManager* m = nullptr;
};

}  // namespace rf::test
