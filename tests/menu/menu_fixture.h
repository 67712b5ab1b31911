/*
 * Runs the real menu driver on a scene built in memory, with the outside world replaced by objects
 * a test can steer and read. The constructor installs those objects, fills the global game data
 * and builds the scene document, binding the driver's fields to objects by name. A test then
 * changes the data, the document or the fakes and calls load(), which writes the scene files,
 * loads the menu and runs one frame, leaving the live driver in m. Changes to the document after
 * that have no effect until the next load. The global data holds plain pointers to clips,
 * materials and sprites that the fixture owns.
 */
#pragma once
// A small menu scene for the driver's tests: every object a driver field names, under the
// field's name (array elements: name + index), with the children the driver indexes (a trick
// button's price tag as child 1, an outfit slot's as child 0); a level table of six, six tricks,
// thirteen outfits, eight skin and hair colours and the eleven sound clips; a store that logs
// every write (a transaction as one entry) and whose save status a test sets; a screen that
// keeps the addresses it is asked to open; a games service that answers when told.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/app/recording_host.h"
#include "engine/audio/audio_module.h"
#include "engine/render/render_module.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_system.h"
#include "menu/menu_manager.h"
#include "platform/games_service.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"
#include "state/game_state_fixture.h"
#include "ui/button.h"

namespace rf::test {

using Json = nlohmann::ordered_json;

// The settings store that keeps every write in order: a setInts is one entry listing its keys.
class MenuStore final : public SettingsStore {
 public:
  int getInt(std::string_view key, int defaultValue = 0) override {
    return store.getInt(key, defaultValue);
  }
  // Only the key is logged, after the value has gone to the inner store; a test reads the value
  // back from there.
  void setInt(std::string_view key, int value) override {
    store.setInt(key, value);
    writes.push_back(std::string(key));
  }
  void setInts(std::span<const IntSetting> values) override {
    store.setInts(values);
    // Keys are joined in the order given, so a call with a and b logs "a + b". Two separate setInt
    // calls would log two entries, which is how a test tells a transaction from single writes.
    std::string entry;
    for (const IntSetting& v : values) entry += (entry.empty() ? "" : " + ") + std::string(v.key);
    writes.push_back(entry);
  }
  bool hasKey(std::string_view key) override { return store.hasKey(key); }
  SaveStatus saveStatus() const override { return status; }

  // Public, so a test can put values in place directly without leaving an entry in the log.
  engine::MemorySettingsStore store;
  std::vector<std::string> writes;
  SaveStatus status = SaveStatus::saving;
};

// A screen that keeps the web addresses it was asked to open.
class UrlScreen final : public Screen {
 public:
  int width() const override { return 1600; }
  int height() const override { return 900; }
  // Ignored: the sizes stay 1600 by 900 whatever is asked for.
  void setResolution(int, int, bool) override {}
  int renderWidth() const override { return 1600; }
  int renderHeight() const override { return 900; }
  int targetFrameRate() const override { return fps; }
  void setTargetFrameRate(int f) override { fps = f; }
  // Reports success without opening anything; the address is only kept in the list.
  bool openUrl(std::string_view url) override {
    opened.emplace_back(url);
    return true;
  }
  std::vector<std::string> opened;
  int fps = 30;
};

// A games service whose answers wait until the test delivers them (answer()).
class FakeGamesService final : public GamesService {
 public:
  bool isSignedIn() const override { return signedIn; }
  // The call is counted at once, but signedIn changes only when the answer is delivered, so a test
  // can look at the menu while the sign-in is still open.
  void signIn(OwnedCallback<bool> done) override {
    ++signIns;
    // The outcome is read from signInSucceeds on delivery, not on request, so a test may still
    // change it in between. The lambda keeps its own copy of the callback, because the call has
    // returned by then.
    pending.push_back([this, done] {
      signedIn = signInSucceeds;
      done(signInSucceeds);
    });
  }
  void reportScore(long long score, std::string_view board, OwnedCallback<bool> done) override {
    // Recorded when asked, so a report that is later answered with a failure is in the list too.
    reports.push_back({score, std::string(board)});
    pending.push_back([this, done] { done(reportSucceeds); });
  }
  void reportAchievement(std::string_view id, double percent, OwnedCallback<bool> done) override {
    achievements.emplace_back(std::string(id), percent);
    // Achievements have no switch for failure; the answer is true.
    pending.push_back([this, done] { done(true); });
  }
  // Delivers every answer due so far.
  void answer() {
    // The list is taken out before the calls are made, because a callback may ask the service for
    // something new. That request lands in the fresh list and waits for the next answer(), instead
    // of growing the vector being walked.
    auto due = std::move(pending);
    pending.clear();
    for (auto& f : due) f();
  }

  struct Report {
    long long score;
    std::string board;
  };
  bool signedIn = false;
  bool signInSucceeds = true;
  bool reportSucceeds = true;
  int signIns = 0;
  std::vector<Report> reports;
  std::vector<std::pair<std::string, double>> achievements;
  // Answers not yet delivered, in the order of the requests.
  std::vector<std::function<void()>> pending;
};

class MenuFixture : public GameStateFixture {
 protected:
  MenuFixture() {
    engine::registerRenderComponents();
    engine::registerAudioComponents();
    engine::registerUiComponents();
    engine::registerAnimationComponents();
    // Starts from the services already installed and replaces four of them, so the others stay as
    // the base fixture set them.
    engine::Services s = engine::installedServices();
    s.settings = &store;
    s.screen = &screenUrls;
    s.host = &host;
    s.games = &games;
    engine::installServices(s);  // GameStateFixture restores what it found

    // The clips go into the global list in the same order as into clips_, which lets lastClip()
    // turn a clip back into its number.
    for (int i = 0; i < 11; ++i) {
      clips_.push_back(std::make_unique<AudioClip>());
      clips_.back()->setName("clip" + std::to_string(i));
      globalManager::audioEffectClips.push_back(clips_.back().get());
    }
    // Materials 0 to 7 are the skin colours and 8 to 15 the hair colours, so material(9) is hair
    // colour 1.
    for (int i = 0; i < 16; ++i) {
      materials_.push_back(std::make_unique<Material>());
      (i < 8 ? skin().skinMaterials : skin().hairMaterials).push_back(materials_.back().get());
    }
    // Level i takes sprites 2i and 2i + 1 for its day and night images, which uses 0 to 11; outfit
    // i takes 12 + i, up to 24. Level 2 at night is therefore sprite(5).
    for (int i = 0; i < 13 * 2 + 12; ++i) sprites_.push_back(std::make_unique<Sprite>());

    globalManager::isGlobalInit = true;
    auto& g = globalManager::tzGameData;
    g.stats.jumpPower = g.stats.flipSpeed = g.stats.jumpPowerMax = g.stats.flipSpeedMax = 1;
    const int levelPrices[] = {0, 150, 400, 800, 1500, 2500};
    // Just the first level is unlocked below, and its price is 0; the others have different
    // prices, so a wrong level shows in the amount charged.
    for (int i = 0; i < 6; ++i)
      g.levels.push_back(levelInfo{
          .image = sprite(2 * i), .nightImage = sprite(2 * i + 1), .unlockPrice = levelPrices[i]});
    g.levels[0].unlocked = true;
    const int trickPrices[] = {0, 100, 250, 500, 900, 1500};
    g.stats.flips = SharedArray<flipInfo>(6);
    for (size_t i = 0; i < 6; ++i) g.stats.flips[i].price = trickPrices[i];
    g.stats.flips[0].unlocked = true;
    // Outfit i costs 100 times i, so a price shown on a slot tells which outfit it stands for: 700
    // is outfit 7.
    for (int i = 0; i < 13; ++i)
      skin().clothes.push_back(cloth{.image = sprite(12 + i), .price = 100 * i});
    skin().clothes[0].purchased = true;
    g.gameSettings.glQuality = graphicQuality::high;
    g.gameSettings.captureFlip = true;
    g.gameSettings.jumpHelpCompleted = true;  // a returning player unless a test says otherwise
    // Built here and not in load(), so a test can edit the document first.
    scene = defaultMenu();
  }

 public:
  // A list of objects as the helpers take it: `{text("a")}`, a braced list of one object, is
  // that object itself to clang and a list of it to g++ (they read the rule on initializing from
  // a list of one element differently); both mean the list. Null is the empty list.
  static Json list(Json j) {
    // A lone object is wrapped, so iterating over the result gives the object itself and not its
    // member values.
    if (j.is_object()) return Json::array({j});
    return j.is_array() ? j : Json::array();
  }
  static Json ui(const std::string& name, Json children = Json::array(),
                 Json components = Json::array()) {
    // RectTransform comes first, so components passed in start at index 1.
    Json all = Json::array({{{"type", "RectTransform"}}});
    for (auto& c : list(components)) all.push_back(c);
    return {{"name", name}, {"components", all}, {"children", list(children)}};
  }
  static Json text(const std::string& name) { return ui(name, {}, {{{"type", "Text"}}}); }
  static Json image(const std::string& name, Json children = Json::array()) {
    return ui(name, children, {{{"type", "Image"}}});
  }
  static Json buttonObject(const std::string& name, Json children = Json::array()) {
    return ui(name, children, {{{"type", "Image"}}, {{"type", "button"}}});
  }
  static Json inactive(Json o) {
    // The object was taken by value, so the caller's own is unchanged. Its children keep their own
    // active state, yet count as not shown because a parent is off.
    o["active"] = false;
    return o;
  }
  // Makes n objects named by number from 0: "trickBut" with 6 gives trickBut0 to trickBut5, the
  // names that bindFields() looks up for array fields.
  template <class Make>
  static Json numbered(const std::string& name, int n, Make make) {
    Json out = Json::array();
    for (int i = 0; i < n; ++i) out.push_back(make(name + std::to_string(i)));
    return out;
  }
  // Flattens by one level. Each part must be an array, since looping over a single JSON object
  // would yield its values instead of the object.
  static Json join(std::initializer_list<Json> parts) {
    Json out = Json::array();
    for (const Json& p : parts)
      for (const Json& o : p) out.push_back(o);
    return out;
  }

  // Builds the complete scene with its fields bound. Page 0 is the one page active at the start;
  // the others and the two dialogs begin inactive.
  static Json defaultMenu() {
    // A lambda is needed because image() has a second parameter with a default, and a default is
    // lost when the function itself is passed on to numbered().
    auto img = [](const std::string& n) { return image(n); };
    Json levelPage =
        ui("menuPages0",
           join({Json::array({ui("levelNamePanel", {text("levelNameText")}),
                              ui("levelBestScorePanel", {text("bestScoreLevelText")}),
                              buttonObject("buyLevelBut", {text("buyLevelButText")}),
                              buttonObject("arcadeModeBut"), buttonObject("freeModeBut"),
                              buttonObject("nextLevelBut"), buttonObject("prevLevelBut"),
                              image("levelPanelPreviewImage"), image("playButton"),
                              ui("dayTimeSwitch", {image("sunImage"), image("moonImage")}),
                              buttonObject("quitBut"), buttonObject("replayTutorialBut")}),
                 numbered("levelIndexCircle", 6, img)}));
    auto trick = [](const std::string& n) {
      return buttonObject(n, {image("icon"), image("priceTag", {text("priceText")})});
    };
    Json upgradesPage = inactive(
        ui("menuPages1",
           join({Json::array({buttonObject("jumpPowerMinusBut"), buttonObject("jumpPowerPlusBut"),
                              buttonObject("jumpPlusBuyBut"), buttonObject("flipSpeedMinusBut"),
                              buttonObject("flipSpeedPlusBut"), buttonObject("flipSpeedPlusBuyBut"),
                              text("jumpPowerPriceText"), text("flipSpeedPriceText")}),
                 numbered("jumpPowerCells", 6, img), numbered("flipSpeedCells", 6, img),
                 numbered("trickBut", 6, trick)})));
    auto slot = [](const std::string& n) {
      return buttonObject(n, {image("priceTag", {text("priceText")})});
    };
    auto cell = [](const std::string& n) { return buttonObject(n); };
    Json wardrobePage = inactive(
        ui("menuPages2",
           join({Json::array({ui("skinColorBorder"), ui("hairColorBorder"), ui("clothBorder"),
                              text("clothPageStatusText"), buttonObject("clothPageBackBut"),
                              buttonObject("clothPageNextBut")}),
                 numbered("skinColorCells", 8, cell), numbered("hairColorCells", 8, cell),
                 numbered("clothBut", 6, slot)})));
    Json settingsPage =
        inactive(ui("menuPages4", {text("settingMusicText"), text("settingAudioEffectsText"),
                                   text("settingsGraphicsQText"), text("recordGameplayButText"),
                                   text("languageText"), buttonObject("privacyPolicyBut")}));
    Json leaderboardPage = inactive(ui("menuPages5", {buttonObject("leaderboardBut")}));
    Json statisticsPage = inactive(
        ui("menuPages6", numbered("statsValues", 7, [](const std::string& n) { return text(n); })));
    // All seven bar buttons are created, number 3 too; bindFields() leaves that one out of the
    // driver's list.
    Json bar = ui("menuBar", join({Json::array({text("coinCountText")}),
                                   numbered("menuBarButtons", 7, [](const std::string& n) {
                                     return buttonObject(n);
                                   })}));
    Json canvas = {
        {"name", "mainCanvasScaler"},
        {"components", Json::array({{{"type", "Canvas"}}})},
        {"children",
         {bar, levelPage, upgradesPage, wardrobePage, settingsPage, leaderboardPage, statisticsPage,
          inactive(ui("quitConfirmPage", {buttonObject("quitYesBut"), buttonObject("quitNoBut")})),
          inactive(ui("noticePage", {text("noticeText"), buttonObject("noticeCloseBut")})),
          image("loadImage")}}};
    // The AudioSource and the audioEffects component sit on the same object, with the source
    // first.
    auto source = [](const std::string& name) {
      return Json{
          {"name", name},
          {"components", Json::array({{{"type", "AudioSource"}}, {{"type", "audioEffects"}}})}};
    };
    // The hero is inactive, but its renderer is still bound, because binding goes by name through
    // the document and ignores the active state.
    Json hero = {{"name", "shopHero"},
                 {"active", false},
                 {"components", Json::array({{{"type", "Animator"}}})},
                 {"children",
                  {{{"name", "shopHeroMeshRenderer"},
                    {"components", Json::array({{{"type", "SkinnedMeshRenderer"}}})}}}}};
    // The driver must be the last object, as bindFields() takes the last one for it.
    Json objects = {
        source("audioSource"),
        source("audioMusicSource"),
        {{"name", "backgroundImage"}},
        hero,
        canvas,
        {{"name", "menuManager"}, {"components", Json::array({{{"type", "menuManager"}}})}}};
    Json doc = {{"objects", objects}};
    // A test that adds, renames or moves objects afterwards has to call this again, and it
    // overwrites the listed driver fields, including values set by hand.
    bindFields(doc);
    return doc;
  }

  // Points every driver field at the object of its name.
  static void bindFields(Json& doc) {
    // Maps an object's name to a reference, "@" followed by its path from the root: sunImage
    // becomes "@mainCanvasScaler/menuPages0/dayTimeSwitch/sunImage".
    std::map<std::string, std::string> paths;
    // A std::function, since the lambda has to call itself by name for the children.
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& o,
                                                                    const std::string& parent) {
      const std::string path = parent.empty() ? o["name"].get<std::string>()
                                              : parent + "/" + o["name"].get<std::string>();
      // emplace keeps the first object of a name. Names such as priceText occur many times, so a
      // driver field needs a name that is unique in the scene.
      paths.emplace(o["name"].get<std::string>(), "@" + path);
      if (o.contains("children"))
        for (const Json& c : o["children"]) walk(c, path);
    };
    for (const Json& o : doc["objects"]) walk(o, "");
    Json& driver = doc["objects"].back()["components"][0];
    auto ref = [&](const std::string& name) -> Json {
      // A name without an object gives null instead of an error, so a test can drop an object from
      // the scene, bind again and get an unset field.
      auto it = paths.find(name);
      return it == paths.end() ? Json(nullptr) : Json(it->second);
    };
    // Each name here is both the driver's field and the object's name in the scene, so a new field
    // needs an entry in this list and an object called the same.
    for (const char* n : {"coinCountText",
                          "audioSource",
                          "audioMusicSource",
                          "loadImage",
                          "mainCanvasScaler",
                          "backgroundImage",
                          "levelNameText",
                          "bestScoreLevelText",
                          "buyLevelButText",
                          "levelNamePanel",
                          "levelBestScorePanel",
                          "arcadeModeBut",
                          "freeModeBut",
                          "buyLevelBut",
                          "nextLevelBut",
                          "prevLevelBut",
                          "levelPanelPreviewImage",
                          "playButton",
                          "jumpPowerMinusBut",
                          "jumpPowerPlusBut",
                          "jumpPlusBuyBut",
                          "flipSpeedMinusBut",
                          "flipSpeedPlusBut",
                          "flipSpeedPlusBuyBut",
                          "jumpPowerPriceText",
                          "flipSpeedPriceText",
                          "settingMusicText",
                          "settingAudioEffectsText",
                          "settingsGraphicsQText",
                          "recordGameplayButText",
                          "languageText",
                          "shopHeroMeshRenderer",
                          "skinColorBorder",
                          "hairColorBorder",
                          "clothBorder",
                          "clothPageStatusText",
                          "clothPageBackBut",
                          "clothPageNextBut",
                          "sunImage",
                          "moonImage",
                          "quitConfirmPage",
                          "noticePage",
                          "noticeText"})
      driver[n] = ref(n);
    auto array = [&](const char* n, int count) {
      Json a = Json::array();
      for (int i = 0; i < count; ++i) a.push_back(ref(n + std::to_string(i)));
      driver[n] = a;
    };
    array("menuBarButtons", 7);
    // No object is called menuPages3, so entry 3 becomes null by itself. The bar has a button of
    // that number, which is why it has to be cleared by hand below.
    array("menuPages", 7);
    array("levelIndexCircle", 6);
    array("jumpPowerCells", 6);
    array("flipSpeedCells", 6);
    array("statsValues", 7);
    array("trickBut", 6);
    array("skinColorCells", 8);
    array("hairColorCells", 8);
    array("clothBut", 6);
    // Page 3 has no page and no bar button.
    driver["menuBarButtons"][3] = nullptr;
    // Three different greys, so that the state a cell shows can be told from its colour.
    const Json colors = {{1, 1, 1, 1}, {0.5, 0.5, 0.5, 1}, {0.1, 0.1, 0.1, 1}};
    driver["jumpPowerCellColor"] = colors;
    driver["flipSpeedCellColor"] = colors;
    driver["trickButColors"] = {{0.2, 0.8, 0.2, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  }

 protected:
  // Loads `scene` as the menu (scene index 0) and runs its first frame: the start-up. Level
  // scenes are empty stand-ins, so that a level load can be seen to happen.
  menuManager* load(bool driverStays = true) {
    // The files must be written first, because start() reads the scene order and the menu from
    // them.
    writeScenes();
    return start(driverStays);
  }

  // The two halves of load(): the scene files, and the menu's load with its first frame.
  void writeScenes() {
    writeAsset("content/services.json",
               R"({"leaderboardId": "ragflipTotalScore1", "rewardedVideoGameId": "4700001",
                   "publisherAddress": "https://ragflip.example",
                   "supportMailDomain": "ragflip.example"})");
    Json build = {{"scenes", {"menu"}}};
    // Without level scenes the loop does not run and the build order holds the menu alone. With
    // them, level i stands at index i + 1, after the menu, so level 2 is scene 3.
    for (int i = 0; i < (levelScenes ? 6 : 0); ++i) {
      const std::string name = "level" + std::to_string(i);
      writeAsset("scenes/" + name + ".json", R"({"objects": [{"name": "levelStandIn"}]})");
      build["scenes"].push_back(name);
    }
    // Written after the loop, when the list is complete.
    writeAsset("scenes/build.json", build.dump());
    writeAsset("scenes/menu.json", scene.dump());
  }
  menuManager* start(bool driverStays = true) {
    // The order has to be read before scene 0 can be loaded, since the index refers to it.
    world_.loadBuildOrder();
    world_.loadSceneNow(0);
    // One frame lets the driver's start-up run; before it, the state a test checks is not there
    // yet.
    frames(1);
    m = menuManager::instance.get();
    // A start-up that goes on to another scene can leave no driver. A test that expects this
    // passes false and gets null; for the rest, an exception is clearer than a crash on a null
    // pointer later.
    if (driverStays && !m) throw std::runtime_error("no live menu driver");
    return m;
  }

  Object& object(std::string_view name) {
    // Inactive objects are searched too, as most pages start hidden. A misspelt name throws, so it
    // can't pass for something that is merely not shown.
    Object* o = world_.findIncludingInactive(name);
    if (!o) throw std::runtime_error("no object " + std::string(name));
    return *o;
  }
  // Shown on screen: the object and every parent active.
  bool shown(std::string_view name) { return object(name).activeInHierarchy(); }
  template <class C>
  static bool shown(const Ref<C>& c) {
    // An unset or destroyed reference counts as not shown, so a check that something is hidden
    // also passes when the object is gone.
    return c && c->object().activeInHierarchy();
  }
  static bool shown(const Ref<Object>& o) { return o && o->activeInHierarchy(); }

  // The clip number the menu's effects player last played, and how many it has played.
  int lastClip(const Ref<audioEffects>& player) const {
    const AudioSource* s = player ? player->thisAudioSource.get() : nullptr;
    // Clips are matched by address. The result is -1 when there is no player or source, or when
    // the source's clip is none of the fixture's, as before a first clip is set.
    for (size_t i = 0; s && i < clips_.size(); ++i)
      if (s->clip == clips_[i].get()) return static_cast<int>(i);
    return -1;
  }
  // Meant for comparing before and after an action; it gives 0 when there is no driver or no
  // effects player.
  uint32_t plays() const {
    return m && m->audioSource ? m->audioSource->thisAudioSource->playCount() : 0;
  }

  // These helpers return references to the global game data, so what a test sets through them
  // before load() is what the start-up finds.
  static statsData& stats() { return globalManager::tzGameData.stats; }
  static skinInfo& skin() { return globalManager::tzGameData.stats.skinInf; }
  static settingsInfo& gameSettings() { return globalManager::tzGameData.gameSettings; }
  // The index is not checked; the fixture makes levels 0 to 5.
  static levelInfo& level(int i) {
    return globalManager::tzGameData.levels[static_cast<size_t>(i)];
  }
  const Sprite* sprite(int i) const { return sprites_[static_cast<size_t>(i)].get(); }
  const Material* material(int i) const { return materials_[static_cast<size_t>(i)].get(); }

  MenuStore store;
  UrlScreen screenUrls;
  engine::RecordingHost host;
  FakeGamesService games;
  Json scene;
  bool levelScenes = true;  // false: a level load finds no scene and the menu stays
  // Null until start() runs and refreshed only there, so a level load that removes the menu does
  // not clear it.
  menuManager* m = nullptr;

 private:
  // The owners of the assets the global data points to. Each is allocated on its own, so its
  // address stays the same while these vectors grow, and the constructor can hand out pointers
  // between insertions.
  std::vector<std::unique_ptr<AudioClip>> clips_;
  std::vector<std::unique_ptr<Material>> materials_;
  std::vector<std::unique_ptr<Sprite>> sprites_;
};

}  // namespace rf::test
