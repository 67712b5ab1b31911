// The one test that opens a window: the demo scene under a virtual X server, through the real
// program, read back from its screenshot. Skipped where xvfb-run is not installed.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "engine/store/sqlite_store.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"
#include "support/window_shot.h"

namespace rf {
namespace {

using test::haveXvfb;

struct ContextCase {
  const char* name;
  const char* environment;  // extra variables for the run
  const char* version;      // what the context reports
  int quality;              // the stored graphics quality: 0 draws into the window itself, 2
                            // through the scene target, the edge smoothing and a shadow map
};
void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

class DemoScreenshot : public ::testing::TestWithParam<ContextCase> {};

TEST_P(DemoScreenshot, HasTheWindowSizeAndShowsTheScene) {
  if (!haveXvfb())
    GTEST_SKIP() << "xvfb-run is not installed: the desktop front end is not checked";
  test::TempDir dir;
  {
    engine::StoreOpenResult opened = engine::openSettingsStore(dir.path() / "data");
    ASSERT_TRUE(opened.store);
    opened.store->setInts({{"graphicQuality", GetParam().quality}, {"firstTimeInTheGame", 1}});
    opened.store->checkpoint();
  }
  // Under the sanitizers the leak check is left to the headless tests (window_shot.h); memory
  // errors are still caught here.
  const test::WindowShot shot =
      test::shootWindow(dir.path(), "demo",
                        "--data-dir '" + (dir.path() / "data").string() +
                            "' --seed 1 --scene demo --screen 1280x720 --frames 20",
                        GetParam().environment);
  ASSERT_TRUE(shot.exitedCleanly) << shot.log;
  EXPECT_NE(shot.log.find(GetParam().version), std::string::npos) << shot.log;
  ASSERT_FALSE(shot.rgb.empty()) << shot.log;
  const int w = shot.width, h = shot.height;
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // A drawn scene has many colours, and differs between its top (sky, interface) and bottom
  // (ground); a blank or cleared window has one or two.
  std::set<int> colours;
  long topSum = 0, bottomSum = 0;
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) {
      const unsigned char* p = &shot.rgb[(static_cast<size_t>(y) * w + x) * 3];
      colours.insert((p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2));
      (y < h / 2 ? topSum : bottomSum) += p[0] + p[1] + p[2];
    }
  EXPECT_GT(colours.size(), 500u);
  EXPECT_NE(topSum / 1000, bottomSum / 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, DemoScreenshot,
    ::testing::Values(ContextCase{"OpenGL33CoreHigh", "", "Core Profile", 2},
                      ContextCase{"OpenGL33CoreLow", "", "Core Profile", 0},
                      // The shaders must stay inside what a phone runs.
                      ContextCase{"OpenGLES30High", "RAGFLIP_GLES=1", "OpenGL ES 3", 2},
                      ContextCase{"OpenGLES30Low", "RAGFLIP_GLES=1", "OpenGL ES 3", 0}),
    test::byName);

}  // namespace
}  // namespace rf
