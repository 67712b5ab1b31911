// The first run under a kill: whichever write of the start-up load the game is killed after,
// the next start must still choose the quality from the screen, never leave the player on the
// highest preset.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "state/game_state_fixture.h"

namespace rf {
namespace {

// A store that remembers each write call as one group, the unit a store makes durable at once.
class RecordingStore final : public SettingsStore {
 public:
  using Group = std::vector<std::pair<std::string, int>>;
  using SettingsStore::setInts;

  std::map<std::string, int, std::less<>> values;
  std::vector<Group> groups;

  int getInt(std::string_view key, int defaultValue) override {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
  }
  bool hasKey(std::string_view key) override { return values.find(key) != values.end(); }
  void setInt(std::string_view key, int value) override {
    const IntSetting one{key, value};
    setInts(std::span<const IntSetting>(&one, 1));
  }
  void setInts(std::span<const IntSetting> list) override {
    Group g;
    for (const IntSetting& v : list) {
      g.emplace_back(std::string(v.key), v.value);
      values.insert_or_assign(std::string(v.key), v.value);
    }
    groups.push_back(std::move(g));
  }
  SaveStatus saveStatus() const override { return SaveStatus::saving; }
};

class FirstRunKill : public test::GameStateFixture {
 protected:
  // Runs the start-up load on `store` as a fresh process would, on an 800-pixel screen.
  void startOn(RecordingStore& store) {
    resetStaticState();
    engine::Services s = engine::installedServices();
    s.settings = &store;
    engine::installServices(s);
    screen_.w = 800;
    screen_.h = 480;
    createGlobalManager([](globalManager& gm) { gm.levels.push_back(levelInfo{}); });
  }
};

TEST_F(FirstRunKill, NoKillLeavesTheFlagWithoutTheQuality) {
  RecordingStore first;
  startOn(first);
  ASSERT_FALSE(first.groups.empty());
  const RecordingStore::Group& last = first.groups.back();
  ASSERT_EQ(last.size(), 2u) << "the first run's keys go in one write";
  EXPECT_EQ(last[0], std::make_pair(std::string("graphicQuality"), 0));
  EXPECT_EQ(last[1], std::make_pair(std::string("firstTimeInTheGame"), 1));

  // Killed after `done` of the first run's writes: the store holds exactly those groups.
  for (std::size_t done = 0; done <= first.groups.size(); ++done) {
    RecordingStore afterKill;
    for (std::size_t g = 0; g < done; ++g)
      for (const auto& [key, value] : first.groups[g]) afterKill.values[key] = value;
    EXPECT_TRUE(!afterKill.hasKey("firstTimeInTheGame") || afterKill.hasKey("graphicQuality"))
        << "killed after " << done << " writes";

    startOn(afterKill);
    EXPECT_EQ(globalManager::tzGameData.gameSettings.glQuality, graphicQuality::low)
        << "restarted after a kill after " << done << " writes";
    EXPECT_EQ(afterKill.getInt("graphicQuality", -1), 0);
  }
}

}  // namespace
}  // namespace rf
