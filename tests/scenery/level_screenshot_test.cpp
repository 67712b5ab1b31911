// Every level drawn by the real program under a virtual X server, by day and by night, read back
// from its screenshots: the window's size, a scene rather than a blank window, and a night that
// reads as night. Skipped where xvfb-run is not installed.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/store/sqlite_store.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/window_shot.h"

namespace rf {
namespace {

using test::haveXvfb;

struct Picture {
  int width = 0, height = 0;
  size_t colours = 0;
  double skyBrightness = 0;  // mean of the upper 30 %, 0..255: sky, backdrop and the score
};

class LevelScreenshot : public ::testing::TestWithParam<int> {
 protected:
  // Draws 20 frames of the level with that stored day time and reads the last one back.
  Picture shoot(int dayTime) {
    const std::string tag = dayTime == 0 ? "day" : "night";
    const auto data = dir_.path() / ("data-" + tag);
    {
      engine::StoreOpenResult opened = engine::openSettingsStore(data);
      EXPECT_TRUE(opened.store);
      if (!opened.store) return {};
      opened.store->setInts({{"firstTimeInTheGame", 1}, {"dayTimeNumber", dayTime}});
      opened.store->checkpoint();
    }
    const test::WindowShot shot =
        test::shootWindow(dir_.path(), tag,
                          "--data-dir '" + data.string() + "' --seed 1 --scene level" +
                              std::to_string(GetParam()) + " --screen 1280x720 --frames 20");
    EXPECT_TRUE(shot.exitedCleanly) << shot.log;
    EXPECT_FALSE(shot.rgb.empty()) << shot.log;
    Picture pic;
    pic.width = shot.width;
    pic.height = shot.height;
    if (shot.rgb.empty()) return pic;
    std::set<int> colours;
    double sky = 0;
    int skyCount = 0;
    for (int y = 0; y < pic.height; y += 3)
      for (int x = 0; x < pic.width; x += 3) {
        const unsigned char* p = &shot.rgb[(static_cast<size_t>(y) * pic.width + x) * 3];
        colours.insert((p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2));
        if (y < pic.height * 3 / 10) {
          sky += (p[0] + p[1] + p[2]) / 3.0;
          ++skyCount;
        }
      }
    pic.colours = colours.size();
    pic.skyBrightness = skyCount ? sky / skyCount : 0;
    return pic;
  }

  test::TempDir dir_;
};

TEST_P(LevelScreenshot, DrawsTheLevelByDayAndByNight) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the levels are not drawn";
  const Picture day = shoot(0), night = shoot(1);
  for (const Picture* p : {&day, &night}) {
    EXPECT_EQ(p->width, 1280);
    EXPECT_EQ(p->height, 720);
    EXPECT_GT(p->colours, 300u) << "a drawn level has many colours; a blank window one or two";
  }
  EXPECT_GT(day.skyBrightness, 100.0);
  EXPECT_LT(night.skyBrightness, 75.0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScreenshot, ::testing::Range(0, 6),
                         test::namedBy([](int level) { return "level" + std::to_string(level); }));

}  // namespace
}  // namespace rf
