// The replay's export under a display (bench/render_bench.sh runs it inside Xvfb at 1280x720):
// frames exported a second against the replay's own rate (one recorded step per 0.02 s physics
// step, 50 a second), and against the same replay played in the same run without an export (the
// frame the player sees, drawn as fast as the machine allows). Counters: export_fps, playback_fps,
// x_realtime (export_fps / 50), export_per_playback (the extra cost of the offscreen drawing, its
// read-back and the encoder), file_kB. Without a display it is skipped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench_support.h"
#include "desktop_window.h"
#include "engine/app/app.h"
#include "engine/app/desktop/desktop_frontend.h"
#include "engine/video/video_encoder.h"
#include "game_components.h"
#include "hero/flip_controller.h"
#include "hero/flip_recorder.h"
#include "level/level_manager.h"
#include "platform/rendering.h"
#include "platform/static_state.h"
#include "playability/level_session.h"
#include "replay/replay_studio.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kReplayRate = 50;  // recorded steps a second: one per physics step

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void BM_DesktopReplayExport(benchmark::State& state) {
  auto frontend = rf::bench::benchWindow();
  if (!frontend) {
    state.SkipWithError("no display (run bench/render_bench.sh)");
    return;
  }
  rf::bench::ScratchDir data{"ragflip-export-bench"};
  rf::engine::App app;
  rf::resetStaticState();
  rf::play::writeSave(data.path(), {});
  app.start({RAGFLIP_ASSETS_DIR, data.path().string(), 1, "level1", rf::registerGameComponents},
            std::move(frontend));
  rf::setQualityLevel(static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) app.frame();
  rf::levelManager* level = rf::levelManager::currentLevelManager.get();
  rf::flipRecorder* recorder = rf::flipRecorder::instance.get();
  if (!level || !recorder || !level->currentFlipController) {
    state.SkipWithError("level1 has no hero, driver or recorder");
    return;
  }
  // A recording of the hero waiting at the start, as long as a jump (the picture costs the same).
  constexpr int kSteps = 240;
  recorder->resizeFrames = false;
  recorder->record(level->currentFlipController->transformPart);
  while (recorder->frameCount < kSteps) app.frame();
  recorder->stopRecording();

  double exportFps = 0, playbackFps = 0, fileKb = 0;
  for (auto _ : state) {
    level->showRecordedFlip();
    app.frame();
    rf::replayStudio* studio = rf::replayStudio::instance.get();
    if (!studio || !studio->isOpen()) {
      state.SkipWithError("the studio did not open");
      return;
    }
    // The baseline: the replay played, frames as fast as they come.
    constexpr int kPlayed = 120;
    studio->seek(0);
    studio->setPlaying(true);
    const auto p0 = Clock::now();
    for (int i = 0; i < kPlayed; ++i) app.frame();
    playbackFps = kPlayed / seconds(p0, Clock::now());
    studio->setPlaying(false);
    const auto e0 = Clock::now();
    studio->startExport();
    int frames = 0;
    while (studio->isExporting()) {
      app.frame();
      ++frames;
    }
    const double exportSeconds = seconds(e0, Clock::now());
    exportFps = recorder->frameCount / exportSeconds;
    state.SetIterationTime(exportSeconds);
    fileKb = 0;
    for (const auto& e : std::filesystem::directory_iterator(data.path() / "replays")) {
      fileKb += static_cast<double>(e.file_size()) / 1024.0;
      std::filesystem::remove(e.path());
    }
    studio->closeReplay();
    for (int i = 0; i < 5; ++i) app.frame();
  }
  state.counters["export_fps"] = exportFps;
  state.counters["playback_fps"] = playbackFps;
  state.counters["x_realtime"] = exportFps / kReplayRate;
  state.counters["export_per_playback"] = playbackFps / exportFps;
  state.counters["file_kB"] = fileKb;
  app.shutdown();
  rf::resetStaticState();
}

// The encoder alone, without a display: 1280x720 frames of a moving gradient (RGBA, bottom row
// first, as they are read back), encoded to WebM in a scratch folder. Its frames a second against
// the export's above show how much of an exported frame is the encoding.
void BM_VideoEncode720(benchmark::State& state) {
  constexpr int w = 1280, h = 720;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  rf::bench::ScratchDir dir{"ragflip-encode-bench"};
  std::string error;
  auto encoder = rf::engine::openVideoEncoder(dir.path() / "bench.webm", w, h, 50, error);
  if (!encoder) {
    state.SkipWithError(error.c_str());
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(x + frame * 3);
        p[1] = static_cast<uint8_t>(y + frame);
        p[2] = static_cast<uint8_t>((x ^ y) + frame * 5);
        p[3] = 255;
      }
    if (!encoder->addFrame(rgba.data(), true, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    ++frame;
  }
  encoder->finish(error);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VideoEncode720)->Unit(benchmark::kMillisecond)->Iterations(240);

BENCHMARK(BM_DesktopReplayExport)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->ArgName("quality")
    ->DenseRange(0, 2);

}  // namespace
