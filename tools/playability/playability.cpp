// The playability search: plays every jump position of the level scenes headless, through the
// real game loop, over a grid of controls (how long the jump button is held; when a flip button
// is pressed and for how long; which trick; stance, facing and flip side), and reports per
// position which controls land cleanly inside the landing zone and which do not.
//
// The zone is at its widest (the first jump of a game), drawn at each end of the range its random
// placement can take. A position fails when, for some placement, no tried control lands inside
// the zone, or when every tried control does (a position that cannot be missed is no game), or
// when a jump neither lands nor falls within 10 s.
// Besides, a double somersault must land inside a zone somewhere in levels 1 to 5 with the
// starting upgrades, and a triple with the top upgrades.
//
// The player's clock: controls are times in real seconds from the press of the jump button,
// whole frames at 50 frames a second. The outcome of a jump depends on those times only, not on
// the frame rate, so the search runs at the rate that is cheapest for it.
//
//   ragflip_playability [--quick | --smoke] [--levels 0-5] [--upgrades start|top|both] [--verbose]
//
// --quick is a short grid that still finds every position's landings (CTest); --smoke plays a
// handful of jumps per position and only asks that each ends (the sanitizer build's CTest, whose
// unoptimised code is too slow for a search).
//
// Exit code 0 when every position passes, 1 when one fails, 2 on bad arguments or content.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "playability/level_session.h"
#include "hero/flip_controller.h"
#include "level/level_manager.h"
#include "platform/time.h"
#include "state/global_manager.h"

namespace {

constexpr int kFps = 50;
constexpr int kLevels = 6;

using rf::play::JumpControl;
using rf::play::JumpOutcome;
using rf::play::JumpResult;

struct Grid {
  std::vector<float> holds;
  std::vector<std::pair<float, float>> flips;  // (at, for), after the release
  bool turns = true, hands = true, sides = true;
};

Grid makeGrid(bool quick, bool smoke) {
  Grid g;
  if (smoke) {
    g.holds = {0.3f, 0.9f};
    g.flips = {{0.1f, 0.6f}};
    g.turns = g.hands = g.sides = false;
  } else if (quick) {
    // Every hold and three flips (both flip sides on a bar, where there is no hand stand):
    // seconds a level, for CTest.
    for (int i = 1; i <= 16; ++i) g.holds.push_back(0.1f * static_cast<float>(i));
    g.flips = {{0.0f, 0.6f}, {0.2f, 0.9f}, {0.4f, 1.2f}};
  } else {
    for (int i = 1; i <= 16; ++i) g.holds.push_back(0.1f * static_cast<float>(i));
    for (float at : {0.0f, 0.2f, 0.4f})
      for (float len : {0.3f, 0.6f, 0.9f, 1.2f, 1.5f}) g.flips.push_back({at, len});
  }
  return g;
}

class LevelPlayer {
 public:
  LevelPlayer(int level, const std::string& assets, bool top)
      : session_(level, progressOf(top), kFps, assets) {
    session_.frames(5);
  }

  rf::levelManager* driver() const { return rf::levelManager::currentLevelManager.get(); }

  static rf::play::Progress progressOf(bool top) {
    rf::play::Progress p;
    if (top) {
      p.upgrade = 6;
      p.tricks = {0, 1, 2, 3, 4, 5};
    }
    return p;
  }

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

  JumpResult play(int position, float xMin, const JumpControl& c) {
    return session_.playJump(position, c, xMin);
  }

 private:
  rf::play::LevelSession session_;
};

struct PositionReport {
  int level = 0, position = 0;
  std::string kind;
  std::vector<float> placements;
  std::vector<int> inZone;  // per placement
  int tried = 0, clean = 0, falls = 0, timeouts = 0, bestFlips = 0;
  // A jump that neither lands nor falls leaves the player without a way on: never allowed.
  bool pass() const {
    if (timeouts > 0) return false;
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
  bool quick = false, verbose = false, smoke = false;
  int lo = 0, hi = kLevels - 1;
  std::string upgrades = "both";
  std::string assets = RAGFLIP_ASSETS_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      quick = true;
    } else if (a == "--smoke") {
      smoke = true;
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
                   "usage: ragflip_playability [--quick | --smoke] [--levels 0-5] [--upgrades "
                   "start|top|both] [--verbose] [--assets DIR]\n");
      return 2;
    }
  }

  const Grid grid = makeGrid(quick, smoke);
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
        LevelPlayer player(level, assets, top);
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
                  for (int front = 0; front <= (grid.sides || p.isHorizontalBar ? 1 : 0); ++front) {
                    std::vector<JumpControl> cs;
                    JumpControl c{hold, -1, 0, 0, turned == 1, hand == 1, front == 1};
                    cs.push_back(c);
                    for (int t : tricks)
                      for (auto [at, len] : grid.flips) {
                        JumpControl f = c;
                        f.trick = t;
                        f.flipAt = hold + at;
                        f.flipFor = len;
                        cs.push_back(f);
                      }
                    for (const JumpControl& ctl : cs) {
                      JumpResult r = player.play(static_cast<int>(pos), xMin, ctl);
                      if (xMin == rep.placements.front()) {
                        ++rep.tried;
                        if (r.outcome == JumpOutcome::CleanOutside) ++rep.clean;
                        if (r.outcome == JumpOutcome::Fall) ++rep.falls;
                        if (r.outcome == JumpOutcome::Timeout) ++rep.timeouts;
                      }
                      if (r.outcome == JumpOutcome::InZone) {
                        ++inZone;
                        rep.bestFlips = std::max(rep.bestFlips, r.flips);
                        if (level >= 1 && r.flips >= 2 && !top) ++doubleInLevels;
                        if (level >= 1 && r.flips >= 3 && top) ++tripleInLevels;
                      }
                      if (verbose)
                        std::printf("  L%d P%zu x%.2f hold %.2f trick %d at %.2f for %.2f%s%s%s -> %s %d at x %.2f y %.2f (%s, pelvis %.2f %.2f)\n",
                                    level, pos, xMin, ctl.hold, ctl.trick, ctl.flipAt,
                                    ctl.flipFor, ctl.turned ? " turned" : "",
                                    ctl.hand ? " hand" : "", ctl.front ? " front" : "",
                                    rf::play::outcomeName(r.outcome),
                                    r.flips, r.anchor.x, r.anchor.y, r.jumpState.c_str(),
                                    r.pelvis.x, r.pelvis.y);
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
                      smoke ? (rep.timeouts > 0 ? "HANG" : "ran") : rep.pass() ? "ok" : "FAIL");
          std::fflush(stdout);
          if (smoke ? rep.timeouts > 0 : !rep.pass()) allPass = false;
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
  if (!smoke && lo <= 1 && hi == kLevels - 1) {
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
  if (smoke)
    std::printf("%s in %.1f s\n", allPass ? "every jump ended" : "A JUMP DID NOT END", secs);
  else
    std::printf("%s in %.1f s\n", allPass && flipsOk ? "playable" : "NOT PLAYABLE", secs);
  return allPass && flipsOk ? 0 : 1;
}
