// The replay's export through the real program in a window under a virtual X server: a jump, its
// replay, an export to the end and a second one cancelled. The finished file holds one frame per
// recorded step at the window's size, its path is shown to the player, and the cancelled one
// leaves nothing. Skipped where xvfb-run is not installed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/store/sqlite_store.h"
#include "replay/webm_reader.h"
#include "support/engine_fixture.h"
#include "support/program_run.h"

namespace rf {
namespace {

namespace fs = std::filesystem;

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

// A fall on level 1, the retry, the replay; E exports it, Escape cancels the second export.
constexpr const char* kScript =
    "seconds 1\n"
    "press jumpButton\n"
    "seconds 0.6\n"
    "release jumpButton\n"
    "seconds 0.3\n"
    "press firstFlipButton\n"
    "seconds 0.5\n"
    "release firstFlipButton\n"
    "seconds 3.5\n"
    "click mainCanvasScaler/fallPage/retryButton\n"
    "seconds 1\n"
    "click recordedBut\n"
    "frames 2\n"
    "key K down\n"
    "key K up\n"
    "key E down\n"
    "key E up\n"
    "frames 1100\n"
    "dump\n"
    "key E down\n"
    "key E up\n"
    "frames 10\n"
    "key ESCAPE down\n"
    "key ESCAPE up\n"
    "frames 2\n"
    "dump\n"
    "quit\n";

TEST(StudioExport, TheReplayBecomesAVideoOfEveryStepAndACancelLeavesNothing) {
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed: the export is not checked";
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  {
    engine::StoreOpenResult opened = engine::openSettingsStore(data);
    ASSERT_TRUE(opened.store);
    opened.store->setInts({{"firstTimeInTheGame", 1},
                           {"jumpHelpCompleted", 1},
                           {"captureFlip", 1},
                           {"graphicQuality", 0}});
    opened.store->checkpoint();
  }
  std::ofstream(dir.path() / "script.txt") << kScript;
  const std::string out = (dir.path() / "out.txt").string();
  const std::string command =
      std::string("xvfb-run -a -s '-screen 0 1600x900x24' env SDL_AUDIODRIVER=dummy ") +
      "ASAN_OPTIONS=detect_leaks=0 '" RAGFLIP_BINARY "' --assets '" RAGFLIP_ASSETS_DIR
      "' --data-dir '" +
      data.string() + "' --seed 3 --scene level1 --screen 640x360 --script '" +
      (dir.path() / "script.txt").string() + "' > '" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream f(out);
  const std::string output((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  std::vector<fs::path> videos;
  for (const auto& e : fs::directory_iterator(data / "replays")) videos.push_back(e.path());
  ASSERT_EQ(videos.size(), 1u) << "the finished export alone; nothing of the cancelled one";
  EXPECT_EQ(videos[0].extension(), ".webm");

  const auto dumps = test::dumpsIn(output);
  ASSERT_EQ(dumps.size(), 2u) << output;
  int steps = -1;
  std::string message;
  for (auto& [path, o] : dumps[0]["objects"].items())
    if (o.contains("flipRecorder")) steps = o["flipRecorder"]["frameCount"];
  for (auto& [path, text] : dumps[0]["texts"].items())
    if (path.ends_with("studioMessage")) message = text;
  ASSERT_GT(steps, 50) << "a jump was recorded";
  EXPECT_NE(message.find(videos[0].string()), std::string::npos) << message;

  const test::DecodedVideo v = test::decodeVideo(videos[0].string());
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_EQ(v.codec, "vp8");
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 360);
  EXPECT_EQ(v.frames, steps);
}

}  // namespace
}  // namespace rf
