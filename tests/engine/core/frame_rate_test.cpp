// Fair at any frame rate: by a game time, the same fixed steps have run and the same deferred
// calls have fallen due, whether that time was reached in frames of 1/30, 1/60 or 1/144 s.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

constexpr int kRates[] = {30, 60, 144};

// A time scale and the same scale as a fraction, for the exact count of steps.
struct ScaleCase {
  const char* name;
  float scale;
  long num, den;
};

class FixedStepGrid : public ::testing::TestWithParam<ScaleCase> {};

// Real times in sixths of a second are whole frames at every rate; at each scale some of them
// give game times that fall exactly on a step (2.5 s at 1.25 after 2 s), where a sum of
// rounded frame lengths lands a hair early or late.
TEST_P(FixedStepGrid, ByAGameTimeTheSameStepsHaveRunAtEveryFrameRate) {
  const ScaleCase& c = GetParam();
  for (int rate : kRates) {
    engine::Clock clock;
    clock.setTimeScale(c.scale);
    long steps = 0;
    for (long sixths = 1; sixths <= 36; ++sixths) {
      for (int f = 0; f < rate / 6; ++f) {
        const int n = clock.beginFrame(1.0 / rate);
        for (int i = 0; i < n; ++i) {
          clock.beginFixedStep();
          clock.endFixedStep();
        }
        steps += n;
      }
      // Game time scale × sixths / 6 s, in steps of 1/50 s, rounded down.
      const long expected = 50 * c.num * sixths / (6 * c.den);
      ASSERT_EQ(steps, expected) << rate << " frames a second, " << sixths << "/6 s";
      EXPECT_DOUBLE_EQ(clock.fixedTime(), expected * 0.02);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, FixedStepGrid,
                         ::testing::Values(ScaleCase{"scale 1", 1.0f, 1, 1},
                                           ScaleCase{"scale 1.25", 1.25f, 5, 4},
                                           ScaleCase{"scale 0.9375", 0.9375f, 15, 16},
                                           ScaleCase{"scale 0.625", 0.625f, 5, 8}),
                         test::byName);

// A frame as the world runs it: the steps are asked for one by one, so that a restart of the
// grid during the frame (`inStep`: inside its first step; `beforeSteps`: ahead of them) changes
// how many run. Returns the steps run.
enum class RestartAt { nowhere, beforeSteps, inStep };
int runFrame(engine::Clock& clock, double realDt, RestartAt restart = RestartAt::nowhere) {
  clock.beginFrame(realDt);
  if (restart == RestartAt::beforeSteps) clock.restartSteps();
  int n = 0;
  while (clock.stepsLeft() > 0) {
    clock.beginFixedStep();
    if (restart == RestartAt::inStep && n == 0) clock.restartSteps();
    clock.endFixedStep();
    ++n;
  }
  clock.endSteps();
  return n;
}

// After a restart between frames, the steps fall at the restart's time + n × 0.02 s: by the same
// game time since the restart, the same steps have run, wherever the earlier steps fell. Frames
// of 1/50 s at scale 1.25 (0.025 s) meet the grid at a phase that repeats every 4 frames.
TEST(FixedStepRestart, StepsCountFromTheRestartWhereverTheEarlierOnesFell) {
  for (int before = 0; before < 4; ++before) {
    engine::Clock clock;
    clock.setTimeScale(1.25f);
    for (int f = 0; f < 10 + before; ++f) runFrame(clock, 1.0 / 50);
    const double start = clock.frameTime();
    clock.restartSteps();
    int steps = 0;
    for (int f = 1; f <= 20; ++f) {
      steps += runFrame(clock, 1.0 / 50);
      // 0.025 s a frame, in steps of 0.02 s, rounded down.
      ASSERT_EQ(steps, f * 5 / 4) << before << " frames before, " << f << " after";
      EXPECT_NEAR(clock.fixedTime(), start + steps * 0.02, 1e-12);
    }
  }
}

// Inside a step the restart keeps the grid where it is; ahead of a frame's steps it starts at the
// frame's start, when the frame's input was read, and the frame runs the steps of the new grid.
TEST(FixedStepRestart, InsideAStepTheGridStaysAheadOfAFramesStepsItStartsAtTheFramesStart) {
  engine::Clock kept, inStep;
  for (engine::Clock* c : {&kept, &inStep}) {
    c->setTimeScale(1.25f);
    for (int f = 0; f < 3; ++f) runFrame(*c, 1.0 / 50);
  }
  EXPECT_EQ(runFrame(inStep, 1.0 / 50, RestartAt::inStep), runFrame(kept, 1.0 / 50));
  for (int f = 0; f < 7; ++f) {
    EXPECT_EQ(runFrame(inStep, 1.0 / 50), runFrame(kept, 1.0 / 50)) << f;
    EXPECT_NEAR(inStep.fixedTime(), kept.fixedTime(), 1e-12) << f;
  }

  // 0.075 s have passed (steps at 0.02, 0.04, 0.06): the next frame starts there and ends at
  // 0.1; from 0.075 its steps fall at 0.095, and the one after at 0.115, in the frame after.
  engine::Clock ahead;
  ahead.setTimeScale(1.25f);
  for (int f = 0; f < 3; ++f) runFrame(ahead, 1.0 / 50);
  EXPECT_EQ(runFrame(ahead, 1.0 / 50, RestartAt::beforeSteps), 1);
  EXPECT_NEAR(ahead.fixedTime(), 0.095, 1e-12);
  EXPECT_EQ(runFrame(ahead, 1.0 / 50), 1);
  EXPECT_NEAR(ahead.fixedTime(), 0.115, 1e-12);
}

// Counts its fixed steps; in its third it schedules a call 0.3 s on (which schedules another
// 0.2 s after itself) and one 0.25 s on, a time between two steps. Each call notes how many
// steps had run when it ran, and the game time it ran at.
class StepScheduler : public Component {
  RF_COMPONENT(StepScheduler)
 public:
  struct Ran {
    std::string name;
    int stepsBefore;
    double time;
    bool operator==(const Ran&) const = default;
  };
  void fixedUpdate() override {
    if (++steps != 3) return;
    invoke("late", 0.3f, [this] {
      note("late");
      invoke("chained", 0.2f, [this] { note("chained"); });
    });
    invoke("between", 0.25f, [this] { ran.push_back({"between", steps, -1}); });
  }
  int steps = 0;
  std::vector<Ran> ran;

 private:
  void note(const char* name) { ran.push_back({name, steps, time().time()}); }
};

class DeferredCallsAtSteps : public test::WorldFixture {
 protected:
  DeferredCallsAtSteps() { registerComponentType<StepScheduler>(); }
};

// Scheduled in step 3 (0.06 s): 0.3 s on is step 18's time, so the call runs right before
// step 18, inside it (its time is the step's); its own 0.2 s call runs before step 28. The
// call due at 0.31 s runs after step 15 and before step 16 (0.32 s), at every rate: inside
// step 16 or after the update of a frame that ended short of it.
TEST_F(DeferredCallsAtSteps, FallDueAtTheStepTheirTimeFallsInAtEveryFrameRate) {
  const std::vector<StepScheduler::Ran> expected = {
      {"between", 15, -1}, {"late", 17, 0.36}, {"chained", 27, 0.56}};
  for (int rate : kRates) {
    world_.clock().reset();
    loadSceneText("s", R"({"objects": [{"name": "a", "components": [{"type": "StepScheduler"}]}]})");
    StepScheduler* s = world_.find("a")->getComponent<StepScheduler>();
    frames(rate, 1.0 / rate);  // 1 s: 50 steps
    EXPECT_EQ(s->steps, 50) << rate;
    ASSERT_EQ(s->ran.size(), expected.size()) << rate;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(s->ran[i].name, expected[i].name) << rate;
      EXPECT_EQ(s->ran[i].stepsBefore, expected[i].stepsBefore) << expected[i].name << " " << rate;
      EXPECT_NEAR(s->ran[i].time, expected[i].time, 1e-12) << expected[i].name << " " << rate;
    }
  }
}

}  // namespace
}  // namespace rf
