// The playability search: plays every jump position of the level scenes headless, through the
// real game loop, over a grid of controls (how long the jump button is held; when a flip button
// is pressed and for how long; which trick; stance, facing and flip side), and reports per
// position which controls land cleanly inside the landing zone and which do not.
//
// The zone is at its widest (the first jump of a game), drawn at each end of the range its random
// placement can take. A position fails when, for some placement, no tried control lands inside
// the zone, or when every tried control does (a position that cannot be missed is no game).
// Besides, a double somersault must land inside a zone somewhere in levels 1 to 5 with the
// starting upgrades, and a triple with the top upgrades.
//
// The player's clock: controls are times in real seconds from the press of the jump button,
// whole frames at 50 frames a second. The outcome of a jump depends on those times only, not on
// the frame rate, so the search runs at the rate that is cheapest for it.
//
//   ragflip_playability [--quick] [--levels 0-5] [--upgrades start|top|both] [--verbose]
//
// Exit code 0 when every position passes, 1 when one fails, 2 on bad arguments or content.

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "game_components.h"
#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "platform/static_state.h"
#include "platform/time.h"
#include "state/global_manager.h"

namespace {

constexpr int kFps = 50;
constexpr int kLevels = 6;

struct Control {
  float hold = 0;       // seconds the jump button is held
  int trick = -1;       // trick on flip button 1, -1: no flip
  float flipAt = 0;     // seconds after the press of the jump button
  float flipFor = 0;    // seconds the flip button is held
  bool turned = false;  // the facing turned from the level's start-up facing
  bool hand = false;    // hand stand (ground positions only)
  bool front = false;   // flip side toggled
};

enum class Outcome { InZone, CleanOutside, Fall, Timeout };

struct Result {
  Outcome outcome = Outcome::Timeout;
  int flips = 0;
  Control control;
};

struct Grid {
  std::vector<float> holds;
  std::vector<std::pair<float, float>> flips;  // (at, for), after the release
  bool turns = true, hands = true, sides = true;
};

Grid makeGrid(bool quick) {
  Grid g;
  if (quick) {
    g.holds = {0.2f, 0.5f, 0.8f, 1.1f, 1.4f};
    g.flips = {{0.1f, 0.5f}, {0.1f, 1.0f}};
    g.sides = false;
  } else {
    for (int i = 1; i <= 16; ++i) g.holds.push_back(0.1f * static_cast<float>(i));
    for (float at : {0.0f, 0.2f, 0.4f})
      for (float len : {0.3f, 0.6f, 0.9f, 1.2f, 1.5f}) g.flips.push_back({at, len});
  }
  return g;
}

// A fresh save folder holding a returning player's progress (the tutorial done, replays off),
// with the starting upgrades or the top ones.
class SaveFolder {
 public:
  explicit SaveFolder(bool top) {
    std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/ragflip-playability-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    sqlite3* db = nullptr;
    if (sqlite3_open((path_ / "settings.db").c_str(), &db) != SQLITE_OK)
      throw std::runtime_error("cannot make the save");
    std::string sql =
        "PRAGMA journal_mode=WAL; CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT "
        "NULL);";
    auto put = [&](const std::string& k, int v) {
      sql += "INSERT INTO settings VALUES('" + k + "'," + std::to_string(v) + ");";
    };
    put("firstTimeInTheGame", 1);
    put("jumpHelpCompleted", 1);
    put("captureFlip", 0);
    put("muteMusic", 1);
    put("muteAudioEffects", 1);
    const int level = top ? 6 : 1;
    put("jumpPower", level);
    put("flipSpeed", level);
    put("jumpPowerMax", level);
    put("flipSpeedMax", level);
    for (int i = 0; i < 6; ++i) put("flipUnlocked" + std::to_string(i), top || i == 0 ? 1 : 0);
    for (int i = 0; i < kLevels; ++i) put("levelUnlocked" + std::to_string(i), 1);
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string e = err ? err : "?";
      sqlite3_free(err);
      sqlite3_close(db);
      throw std::runtime_error("cannot write the save: " + e);
    }
    sqlite3_close(db);
  }
  ~SaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

int framesOf(float seconds) { return static_cast<int>(seconds * kFps + 0.5f); }

class LevelPlayer {
 public:
  LevelPlayer(int level, const std::string& assets, const std::filesystem::path& data) {
    rf::resetStaticState();
    rf::engine::FrontendOptions fo;
    fo.realTime = false;
    app_.start({assets, data.string(), 1, "level" + std::to_string(level),
                rf::registerGameComponents},
               rf::engine::createHeadlessFrontend(fo));
    app_.frontend().setFrameRate(kFps);
    for (int i = 0; i < 5; ++i) app_.frame();
  }
  ~LevelPlayer() {
    app_.shutdown();
    rf::resetStaticState();
  }

  rf::levelManager* driver() const { return rf::levelManager::currentLevelManager.get(); }

  // The two ends of the zone's random placement at full width, or one when they coincide.
  std::vector<float> placements(int position) const {
    const rf::levelPositions& p = rf::globalManager::levelPositionsInfo[static_cast<size_t>(position)];
    float width = std::abs(std::abs(p.endPositions.rightPosition.x) -
                           std::abs(p.endPositions.leftPosition.x));
    if (width < 1) width = 0.8f;
    const float lo = p.endPositions.leftPosition.x, hi = p.endPositions.rightPosition.x - width;
    if (std::abs(hi - lo) < 1e-4f) return {lo};
    return {lo, hi};
  }

  Result play(int position, float xMin, const Control& c) {
    rf::levelManager& lm = *driver();
    lm.cancelInvoke();
    const rf::levelPositions& p = rf::globalManager::levelPositionsInfo[static_cast<size_t>(position)];
    // The facing the level starts with at this position (a player turns it with the stance
    // button), then the player's choices.
    bool right = p.direction == rf::positionDirection::right;
    if (c.turned) right = !right;
    lm.currentStartDirection = right ? "left" : "right";
    lm.currentFlipDirection = right ? -1.0f : 1.0f;
    if (c.front) lm.currentFlipDirection = -lm.currentFlipDirection;
    lm.heroHandStay = c.hand && !p.isHorizontalBar;
    lm.numberStance = (lm.heroHandStay ? 2 : 0) + (c.turned ? 1 : 0);
    lm.currentLevelPosition = position;
    lm.strickRangeFactor = 1;
    lm.dontUpdateEndPosition = false;
    lm.score = 0;
    lm.flipScore = 0;
    if (c.trick >= 0) lm.firstFlip = c.trick;
    lm.setLevel();
    // The zone at the placement asked for.
    const float width = lm.rangeEndPositions;
    lm.xMin = xMin;
    if (lm.endLine0) {
      rf::Vec3 a = lm.endLine0->position();
      lm.endLine0->setPosition({xMin, a.y, a.z});
    }
    if (lm.endLine1) {
      rf::Vec3 b = lm.endLine1->position();
      lm.endLine1->setPosition({xMin + width, b.y, b.z});
    }
    for (int i = 0; i < 3; ++i) app_.frame();

    Result r;
    r.control = c;
    const int release = std::max(1, framesOf(c.hold));
    const int flipOn = c.trick >= 0 ? release + framesOf(c.flipAt) : -1;
    const int flipOff = c.trick >= 0 ? flipOn + std::max(1, framesOf(c.flipFor)) : -1;
    const int limit = release + 10 * kFps;
    lm.setJump();
    for (int f = 1; f <= limit; ++f) {
      if (f == release) lm.setJump();
      if (f == flipOn) lm.touchFirstFlipButton(false);
      if (f == flipOff) lm.touchFirstFlipButton(true);
      app_.frame();
      rf::flipController* hero = lm.currentFlipController.get();
      if (!hero) break;
      if (hero->jumpState == "fall") {
        r.outcome = Outcome::Fall;
        break;
      }
      if (hero->jumpState == "success") {
        r.flips = hero->flipCount;
        r.outcome = lm.currentLevelPosition != position ? Outcome::InZone : Outcome::CleanOutside;
        break;
      }
    }
    if (c.trick >= 0 && flipOff > 0) lm.touchFirstFlipButton(true);
    return r;
  }

 private:
  rf::engine::App app_;
};

struct PositionReport {
  int level = 0, position = 0;
  std::string kind;
  std::vector<float> placements;
  std::vector<int> inZone;  // per placement
  int tried = 0, clean = 0, falls = 0, timeouts = 0, bestFlips = 0;
  bool pass() const {
    for (int n : inZone)
      if (n == 0 || n == tried) return false;
    return !inZone.empty();
  }
};

std::string kindOf(const rf::levelPositions& p) {
  std::string k = p.isHorizontalBar ? "bar" : "edge";
  k += p.direction == rf::positionDirection::right ? " right" : " left";
  if (p.dontRotate) k += " still";
  return k;
}

bool parseLevels(const char* s, int& lo, int& hi) {
  if (std::sscanf(s, "%d-%d", &lo, &hi) == 2) return lo >= 0 && hi < kLevels && lo <= hi;
  if (std::sscanf(s, "%d", &lo) == 1) {
    hi = lo;
    return lo >= 0 && lo < kLevels;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false, verbose = false;
  int lo = 0, hi = kLevels - 1;
  std::string upgrades = "both";
  std::string assets = RAGFLIP_ASSETS_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      quick = true;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--levels" && i + 1 < argc) {
      if (!parseLevels(argv[++i], lo, hi)) {
        std::fprintf(stderr, "ragflip_playability: --levels: 0-5, or one level\n");
        return 2;
      }
    } else if (a == "--upgrades" && i + 1 < argc) {
      upgrades = argv[++i];
      if (upgrades != "start" && upgrades != "top" && upgrades != "both") {
        std::fprintf(stderr, "ragflip_playability: --upgrades: start, top or both\n");
        return 2;
      }
    } else if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: ragflip_playability [--quick] [--levels 0-5] [--upgrades "
                   "start|top|both] [--verbose] [--assets DIR]\n");
      return 2;
    }
  }

  const Grid grid = makeGrid(quick);
  const auto t0 = std::chrono::steady_clock::now();
  bool allPass = true;
  int doubleInLevels = 0, tripleInLevels = 0;
  std::vector<std::string> tiers;
  if (upgrades != "top") tiers.push_back("start");
  if (upgrades != "start") tiers.push_back("top");
  try {
    for (const std::string& tier : tiers) {
      const bool top = tier == "top";
      std::printf("upgrades: %s\n", tier.c_str());
      std::printf("%-6s %-4s %-16s %-10s %5s %7s %6s %5s %5s %5s\n", "level", "pos", "kind",
                  "zone", "tried", "inZone", "clean", "falls", "hang", "flips");
      for (int level = lo; level <= hi; ++level) {
        SaveFolder save(top);
        LevelPlayer player(level, assets, save.path());
        if (!player.driver()) throw std::runtime_error("level" + std::to_string(level) + ": no driver");
        const size_t n = rf::globalManager::levelPositionsInfo.size();
        for (size_t pos = 0; pos < n; ++pos) {
          const rf::levelPositions& p = rf::globalManager::levelPositionsInfo[pos];
          PositionReport rep;
          rep.level = level;
          rep.position = static_cast<int>(pos);
          rep.kind = kindOf(p);
          rep.placements = player.placements(static_cast<int>(pos));
          // Tricks a player of this tier owns: the basic one, or every one at the top.
          std::vector<int> tricks = {0};
          if (top) tricks = {0, 2, 4};
          for (float xMin : rep.placements) {
            int inZone = 0;
            for (float hold : grid.holds)
              for (int turned = 0; turned <= (grid.turns ? 1 : 0); ++turned)
                for (int hand = 0; hand <= (grid.hands && !p.isHorizontalBar ? 1 : 0); ++hand)
                  for (int front = 0; front <= (grid.sides ? 1 : 0); ++front) {
                    std::vector<Control> cs;
                    Control c{hold, -1, 0, 0, turned == 1, hand == 1, front == 1};
                    cs.push_back(c);
                    for (int t : tricks)
                      for (auto [at, len] : grid.flips) {
                        Control f = c;
                        f.trick = t;
                        f.flipAt = hold + at;
                        f.flipFor = len;
                        cs.push_back(f);
                      }
                    for (const Control& ctl : cs) {
                      Result r = player.play(static_cast<int>(pos), xMin, ctl);
                      if (xMin == rep.placements.front()) {
                        ++rep.tried;
                        if (r.outcome == Outcome::CleanOutside) ++rep.clean;
                        if (r.outcome == Outcome::Fall) ++rep.falls;
                        if (r.outcome == Outcome::Timeout) ++rep.timeouts;
                      }
                      if (r.outcome == Outcome::InZone) {
                        ++inZone;
                        rep.bestFlips = std::max(rep.bestFlips, r.flips);
                        if (level >= 1 && r.flips >= 2 && !top) ++doubleInLevels;
                        if (level >= 1 && r.flips >= 3 && top) ++tripleInLevels;
                      }
                      if (verbose)
                        std::printf("  L%d P%zu x%.2f hold %.2f trick %d at %.2f for %.2f%s%s%s -> %s %d\n",
                                    level, pos, xMin, ctl.hold, ctl.trick, ctl.flipAt,
                                    ctl.flipFor, ctl.turned ? " turned" : "",
                                    ctl.hand ? " hand" : "", ctl.front ? " front" : "",
                                    r.outcome == Outcome::InZone         ? "in zone"
                                    : r.outcome == Outcome::CleanOutside ? "outside"
                                    : r.outcome == Outcome::Fall         ? "fall"
                                                                         : "hang",
                                    r.flips);
                    }
                  }
            rep.inZone.push_back(inZone);
          }
          std::string zone;
          for (size_t i = 0; i < rep.placements.size(); ++i)
            zone += (i ? "/" : "") + std::to_string(rep.inZone[i]);
          std::printf("%-6d %-4d %-16s %-10s %5d %7s %6d %5d %5d %5d  %s\n", level,
                      rep.position, rep.kind.c_str(),
                      rep.placements.size() == 1 ? "fixed" : "two ends", rep.tried, zone.c_str(),
                      rep.clean, rep.falls, rep.timeouts, rep.bestFlips,
                      rep.pass() ? "ok" : "FAIL");
          std::fflush(stdout);
          if (!rep.pass()) allPass = false;
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ragflip_playability: %s\n", e.what());
    return 2;
  }
  const double secs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  bool flipsOk = true;
  if (lo <= 1 && hi == kLevels - 1) {
    if (upgrades != "top") {
      std::printf("double somersaults landed in levels 1-5 (starting upgrades): %d\n",
                  doubleInLevels);
      flipsOk = flipsOk && doubleInLevels > 0;
    }
    if (upgrades != "start") {
      std::printf("triple somersaults landed in levels 1-5 (top upgrades): %d\n", tripleInLevels);
      flipsOk = flipsOk && tripleInLevels > 0;
    }
  }
  std::printf("%s in %.1f s\n", allPass && flipsOk ? "playable" : "NOT PLAYABLE", secs);
  return allPass && flipsOk ? 0 : 1;
}
