/*
 * Checks a games service that keeps scores and achievement progress in a JSON file under a given
 * directory. Requests such as signIn and reportScore return without an answer, and poll() delivers
 * it, so the tests ask first, poll, then look at what the callback recorded. Building a second
 * service on the same directory stands for the next run of the program, which must read back what
 * the first one kept.
 */
#include "engine/app/local_games_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/engine_fixture.h"

namespace rf::engine {
namespace {

namespace fs = std::filesystem;

// A component standing for the one that asked; the answers belong to it.
class Asker : public Component {
  RF_COMPONENT(Asker)
};

// Counts the answers and keeps the last one. The lambda captures this, so an Outcome has to stay
// where it is and outlive the poll that answers it.
struct Outcome {
  int calls = 0;
  bool success = false;
  Asker owner;
  OwnedCallback<bool> callback() {
    return {owner, [this](bool ok) {
              ++calls;
              success = ok;
            }};
  }
};

TEST(LocalGamesService, SignsInAndAnswersOnlyFromPoll) {
  test::TempDir dir;
  LocalGamesService games(dir.path());
  Outcome report, signIn;

  // A score reported before sign-in still gets exactly one answer, a false one, and leaves the
  // best score at 0.
  games.reportScore(50, "board", report.callback());
  EXPECT_EQ(report.calls, 0) << "never inside the call that started it";
  games.poll();
  EXPECT_EQ(report.calls, 1);
  EXPECT_FALSE(report.success) << "nobody is signed in yet";
  EXPECT_EQ(games.bestScore("board"), 0);

  EXPECT_FALSE(games.isSignedIn());
  games.signIn(signIn.callback());
  games.poll();
  EXPECT_TRUE(games.isSignedIn());
  EXPECT_EQ(signIn.calls, 1);
  EXPECT_TRUE(signIn.success);
}

TEST(LocalGamesService, KeepsTheBestScoreAndProgressAcrossRuns) {
  test::TempDir dir;
  {
    LocalGamesService games(dir.path());
    games.signIn(nullptr);
    Outcome a, b;
    games.reportScore(1200, "board", a.callback());
    games.reportScore(900, "board", b.callback());
    // Progress only rises: 30 after 40 leaves 40. It is also capped, so 250 is kept as 100.
    games.reportAchievement("firstFlip", 40, nullptr);
    games.reportAchievement("firstFlip", 30, nullptr);
    games.reportAchievement("allLevels", 250, nullptr);
    games.poll();
    EXPECT_TRUE(a.success);
    EXPECT_TRUE(b.success) << "a lower score is no failure; the best one stays";
  }
  LocalGamesService again(dir.path());
  EXPECT_EQ(again.bestScore("board"), 1200);
  EXPECT_EQ(again.achievementProgress("firstFlip"), 40);
  EXPECT_EQ(again.achievementProgress("allLevels"), 100);
  // An achievement never reported reads as -1, which keeps it apart from one reported at 0.
  EXPECT_EQ(again.achievementProgress("unknown"), -1);
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(LocalGamesService, ADamagedFileIsMovedAsideNotLost) {
  test::TempDir dir;
  // The text is valid JSON, but a string stands where a score belongs, so a wrong type counts as
  // damage just as broken syntax would.
  dir.write("games_service.json", R"({"leaderboards": {"board": "lots"}})");
  LocalGamesService games(dir.path());
  EXPECT_EQ(games.bestScore("board"), 0);

  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("games_service.json.damaged-", 0) == 0)
      aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream in(aside[0]);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, R"({"leaderboards": {"board": "lots"}})");

  games.signIn(nullptr);
  Outcome r;
  games.reportScore(10, "board", r.callback());
  games.poll();
  EXPECT_TRUE(r.success);
  // A fresh service has only the disk to read from, so 10 shows that a new file took the place of
  // the damaged one.
  EXPECT_EQ(LocalGamesService(dir.path()).bestScore("board"), 10);
}

TEST(LocalGamesService, AnAnswerWhoseAskerIsGoneIsDropped) {
  test::TempDir dir;
  LocalGamesService games(dir.path());
  int calls = 0;
  auto asker = std::make_unique<Asker>();
  // The callback reaches into its owner, as a component's lambda would.
  games.signIn({*asker, [&calls, who = asker.get()](bool) { calls += who->enabled() ? 1 : 0; }});
  // From here the pointer held by the lambda dangles. Running the callback would read a destroyed
  // object, so the service must drop the answer through its owner and not merely ignore the
  // result.
  asker.reset();
  games.poll();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(games.isSignedIn()) << "the sign-in itself still happened";
}

}  // namespace
}  // namespace rf::engine
