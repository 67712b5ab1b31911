// The start-up of a returning player: open a save that holds every stored key of the shipped
// content (each level, trick and outfit) and load the menu scene, whose globalManager runs the
// start-up load. Everything App::start does is timed; tearing down is not.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/app/app.h"
#include "engine/store/sqlite_store.h"
#include "game_components.h"
#include "platform/static_state.h"
#include "state/global_manager.h"

namespace {

namespace fs = std::filesystem;

using rf::bench::ScratchDir;
constexpr const char* kScratchPrefix = "ragflip-startup-bench";

size_t tableSize(const nlohmann::ordered_json& tables, const char* name) {
  return tables.contains(name) && tables[name].is_array() ? tables[name].size() : 0;
}

// Every key the game stores, sized by the shipped tables, as a player who has seen it all has.
void fillFullStore(const fs::path& dir) {
  std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/content/globalManager.json");
  const nlohmann::ordered_json tables = nlohmann::ordered_json::parse(in);
  auto r = rf::engine::openSettingsStore(dir);
  rf::SettingsStore& s = *r.store;
  for (const char* key :
       {"coinCount", "currentSkin", "currentHair", "currentCloth", "currentLevel", "dayTimeNumber",
        "stats_totalScore", "stats_jumps", "stats_doubleFlips", "stats_tripleFlips", "stats_mathes",
        "stats_totalCoinsReceived", "stats_falls"})
    s.setInt(key, 1);
  for (const char* key : {"jumpPower", "flipSpeed", "jumpPowerMax", "flipSpeedMax"})
    s.setInt(key, 3);
  for (const char* key :
       {"jumpHelpCompleted", "muteMusic", "muteAudioEffects", "captureFlip", "firstTimeInTheGame"})
    s.setInt(key, 1);
  s.setInt("graphicQuality", 1);
  for (size_t i = 0; i < tableSize(tables, "levels"); ++i) {
    s.setInt("levelUnlocked" + std::to_string(i), 1);
    s.setInt("levelScore" + std::to_string(i), 1000 + static_cast<int>(i));
  }
  for (size_t i = 0; i < tableSize(tables, "defaultFlipInfo"); ++i)
    s.setInt("flipUnlocked" + std::to_string(i), 1);
  for (size_t i = 0; i < tableSize(tables, "defaultClothes"); ++i)
    s.setInt("clothPurchased" + std::to_string(i), 1);
  s.checkpoint();
}

void BM_StartupWithFullStore(benchmark::State& state) {
  ScratchDir data{kScratchPrefix};
  fillFullStore(data.path());
  for (auto _ : state) {
    state.PauseTiming();
    // As in a fresh process: no static state; the app's runtime has no asset made yet.
    rf::resetStaticState();
    rf::engine::FrontendOptions fo;
    fo.realTime = false;
    auto frontend = rf::engine::createHeadlessFrontend(fo);
    {
      rf::engine::App app;
      state.ResumeTiming();
      app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "", rf::registerGameComponents},
                std::move(frontend));
      state.PauseTiming();
      if (rf::globalManager::tzGameData.stats.coinCount != 1)
        state.SkipWithError("the start-up load did not read the store");
      app.shutdown();
    }
    state.ResumeTiming();
  }
  rf::resetStaticState();
}
BENCHMARK(BM_StartupWithFullStore)->Unit(benchmark::kMillisecond);

}  // namespace
