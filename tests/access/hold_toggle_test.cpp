// Tap to hold: the presses and releases a button passes on for a run of touches, held as
// designed and in toggle mode.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "level/hold_toggle.h"
#include "support/case_names.h"

namespace rf {
namespace {

struct ToggleCase {
  const char* name;
  bool toggleMode;
  std::string touches;  // d: the finger comes down, u: it lifts, r: the button is reset
  std::string passed;   // P: a press passed on, R: a release, .: nothing
  bool heldAfter;
};
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }


class HoldToggleCases : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(HoldToggleCases, PassOnTheTouchesOfAHeldButton) {
  const ToggleCase& c = GetParam();
  holdToggle h;
  std::string passed;
  for (char t : c.touches) {
    if (t == 'r') {
      h.reset();
      continue;
    }
    const std::optional<bool> out = h.touch(t == 'u', c.toggleMode);
    passed += !out ? '.' : *out ? 'R' : 'P';
  }
  EXPECT_EQ(passed, c.passed);
  EXPECT_EQ(h.held(), c.heldAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HoldToggleCases,
    ::testing::Values(
        ToggleCase{"held: a press and its release", false, "du", "PR", false},
        ToggleCase{"held: the finger still down", false, "d", "P", true},
        ToggleCase{"held: two holds", false, "dudu", "PRPR", false},
        ToggleCase{"toggle: the first tap starts", true, "du", "P.", true},
        ToggleCase{"toggle: the second tap ends", true, "dudu", "P.R.", false},
        ToggleCase{"toggle: the third starts again", true, "dududu", "P.R.P.", true},
        ToggleCase{"toggle: ends on the touch, not the lift", true, "dud", "P.R", false},
        ToggleCase{"toggle: a reset ends the hold", true, "durdu", "P.P.", true},
        ToggleCase{"toggle: a lift alone passes nothing", true, "u", ".", false}),
    test::byName);

// The jump button passes setJump for every press and release it passes on: the hero counts
// them, so toggle mode must give it the same count as holding, one start and one release.
TEST(HoldToggle, AJumpOfTwoTapsCountsAsOneHold) {
  holdToggle held, toggled;
  int heldCalls = 0, toggledCalls = 0;
  for (bool up : {false, true}) heldCalls += held.touch(up, false) ? 1 : 0;
  for (bool up : {false, true, false, true}) toggledCalls += toggled.touch(up, true) ? 1 : 0;
  EXPECT_EQ(heldCalls, 2);
  EXPECT_EQ(toggledCalls, 2);
}

}  // namespace
}  // namespace rf
