// The export's file: what the encoder writes decodes back to every frame at its size and
// orientation; a file is named only once it is whole, never over an earlier one, and a cancel,
// a failure or a run that ends mid-way leaves nothing behind.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/video/frame_video_export.h"
#include "replay/webm_reader.h"
#include "support/engine_fixture.h"

namespace rf::test {
namespace {

namespace fs = std::filesystem;

// Frames of two colours: the upper half red, the lower half blue, in GL's rows (bottom first).
std::vector<uint8_t> twoColours(int w, int h) {
  // Widening w first makes the whole product size_t; 160x90 gives 57600 bytes, four per pixel.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)  // y counts from the bottom
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Rows from h / 2 up are red. At h = 91 that is rows 45 to 90, so the odd row falls in the
      // red half.
      const bool upper = y >= h / 2;
      p[0] = upper ? 230 : 20;
      p[1] = 20;
      p[2] = upper ? 20 : 230;
      p[3] = 255;
    }
  return rgba;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  // directory_iterator throws on a missing directory, so a folder that was never created counts as
  // holding no files.
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  return out;
}

class VideoExportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body, for the parameterised tests built on this fixture
    // too.
    if (!engine::haveVideoEncoder()) GTEST_SKIP() << "this build writes no videos";
    // Without this begin refuses, as the VideoExportUnavailable test shows.
    video_.setCanDraw(true);
  }
  // Exports `n` frames of w x h; the path of the file, or "" with the error in `error`.
  std::string exportFrames(int w, int h, int n, std::string& error) {
    video_.setFrameSize(w, h);
    if (!video_.begin("replay-test", 50, error)) return "";
    const std::vector<uint8_t> frame = twoColours(w, h);
    for (int i = 0; i < n; ++i) {
      // The test plays the renderer: captureFrame leaves a frame pending, and deliverFrame then
      // hands over its pixels, one delivery for each capture.
      video_.captureFrame();
      EXPECT_TRUE(video_.pendingFrame());
      video_.deliverFrame(frame.data(), w, h);
    }
    std::string path;
    if (!video_.finish(path)) {
      // finish uses the one string for both results: the file's path on success, the reason on
      // failure.
      error = path;
      return "";
    }
    return path;
  }

  // Declared before video_, whose initialiser reads its path. Members are destroyed in reverse, so
  // the exporter goes before the directory does.
  TempDir data_;
  engine::FrameVideoExport video_{data_.path()};
};

// The encoded size is the frame size rounded down to even numbers: 161x91 is expected as 160x90.
struct SizeCase {
  int width, height, encodedWidth, encodedHeight;
};

class VideoExportSizes : public VideoExportFile, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(VideoExportSizes, AShortExportIsAWebmOfEveryFrameTheRightWayUp) {
  const SizeCase c = GetParam();
  std::string error;
  const std::string path = exportFrames(c.width, c.height, 25, error);
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_EQ(fs::path(path).parent_path(), data_.path() / "replays");
  EXPECT_EQ(fs::path(path).extension(), ".webm");
  const DecodedVideo v = decodeVideo(path, 12);
  ASSERT_TRUE(v.ok) << v.error;
  EXPECT_NE(v.container.find("webm"), std::string::npos) << v.container;
  EXPECT_EQ(v.codec, "vp8");
  EXPECT_EQ(v.width, c.encodedWidth);
  EXPECT_EQ(v.height, c.encodedHeight);
  EXPECT_EQ(v.frames, 25);
  ASSERT_FALSE(v.kept.empty());
  // The top row red, the bottom row blue: GL's bottom-first rows were turned.
  const auto at = [&](int x, int y) { return &v.kept[(static_cast<size_t>(y) * v.width + x) * 3]; };
  // Samples lie two rows in from each edge, rows 2 and 87 of 90. The limits of 180 and 70 leave
  // room around the drawn 230 and 20, since VP8 is lossy and does not return exact colours.
  const uint8_t* top = at(v.width / 2, 2);
  const uint8_t* bottom = at(v.width / 2, v.height - 3);
  EXPECT_GT(top[0], 180);
  EXPECT_LT(top[2], 70);
  EXPECT_GT(bottom[2], 180);
  EXPECT_LT(bottom[0], 70);
  EXPECT_EQ(filesIn(data_.path() / "replays").size(), 1u) << "no partial file left";
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoExportSizes,
                         ::testing::Values(SizeCase{160, 90, 160, 90}, SizeCase{161, 91, 160, 90}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) {
                           // Test names may hold only letters, digits and underscores, hence
                           // "161x91" with a plain x.
                           return std::to_string(i.param.width) + "x" +
                                  std::to_string(i.param.height);
                         });

TEST_F(VideoExportFile, ACancelLeavesNoFileBehind) {
  video_.setFrameSize(160, 90);
  std::string error;
  ASSERT_TRUE(video_.begin("replay-test", 50, error)) << error;
  const std::vector<uint8_t> frame = twoColours(160, 90);
  for (int i = 0; i < 10; ++i) {
    video_.captureFrame();
    video_.deliverFrame(frame.data(), 160, 90);
  }
  EXPECT_EQ(filesIn(data_.path() / "replays").size(), 1u) << "the partial file while it runs";
  EXPECT_EQ(filesIn(data_.path() / "replays")[0].extension(), ".part");
  video_.cancel();
  EXPECT_FALSE(video_.writing());
  EXPECT_TRUE(filesIn(data_.path() / "replays").empty());
}

TEST_F(VideoExportFile, ARunThatEndsMidExportLeavesNoFileBehind) {
  {
    // A separate exporter in its own block: its destructor runs at the closing brace, with neither
    // finish nor cancel called, before the folder is checked. The fixture's video_ would outlive
    // that check.
    engine::FrameVideoExport running{data_.path()};
    running.setCanDraw(true);
    running.setFrameSize(160, 90);
    std::string error;
    ASSERT_TRUE(running.begin("replay-test", 50, error)) << error;
    const std::vector<uint8_t> frame = twoColours(160, 90);
    running.captureFrame();
    running.deliverFrame(frame.data(), 160, 90);
  }
  EXPECT_TRUE(filesIn(data_.path() / "replays").empty());
}

TEST_F(VideoExportFile, AWindowResizedMidExportFailsAndLeavesNoFile) {
  video_.setFrameSize(160, 90);
  std::string error;
  ASSERT_TRUE(video_.begin("replay-test", 50, error)) << error;
  // The export began at 160x90, so this frame no longer matches. The failure is read from finish,
  // whose message must mention the size.
  const std::vector<uint8_t> small = twoColours(120, 80);
  video_.captureFrame();
  video_.deliverFrame(small.data(), 120, 80);
  std::string pathOrError;
  EXPECT_FALSE(video_.finish(pathOrError));
  EXPECT_NE(pathOrError.find("size"), std::string::npos) << pathOrError;
  EXPECT_TRUE(filesIn(data_.path() / "replays").empty());
}

TEST_F(VideoExportFile, AnEarlierVideoIsNeverWrittenOver) {
  std::string error;
  // Both exports ask for the name "replay-test"; the second gets the suffix -2 and both files
  // remain.
  const std::string first = exportFrames(160, 90, 3, error);
  const std::string second = exportFrames(160, 90, 3, error);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(first, second);
  EXPECT_EQ(fs::path(second).filename(), "replay-test-2.webm");
  EXPECT_EQ(filesIn(data_.path() / "replays").size(), 2u);
}

TEST_F(VideoExportFile, OnlyPlainCharactersOfTheNameReachTheFileSystem) {
  video_.setFrameSize(160, 90);
  std::string error;
  ASSERT_TRUE(video_.begin("../../evil/name", 50, error)) << error;
  const std::vector<uint8_t> frame = twoColours(160, 90);
  video_.captureFrame();
  video_.deliverFrame(frame.data(), 160, 90);
  std::string path;
  ASSERT_TRUE(video_.finish(path)) << path;
  // The dots and slashes of "../../evil/name" are dropped and the letters joined, so the file
  // stays inside replays.
  EXPECT_EQ(fs::path(path), data_.path() / "replays" / "evilname.webm");
}

TEST(VideoExportUnavailable, WithoutAPictureToDrawBeginRefuses) {
  TempDir data;
  engine::FrameVideoExport video{data.path()};
  // With a size set, what differs from the other tests is that setCanDraw(true) was not called.
  // The refusal must come with a reason and before the replays folder is created.
  video.setFrameSize(160, 90);
  EXPECT_FALSE(video.available());
  std::string error;
  EXPECT_FALSE(video.begin("replay", 50, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(data.path() / "replays"));
}

}  // namespace
}  // namespace rf::test
