// ragflip_soundgen: synthesizes every sound of the game into a folder of WAV files.
//
//   ragflip_soundgen OUT_DIR [CLIPS_JSON]
//
// With CLIPS_JSON (assets/sounds/clips.json) it also checks the table against what it made: a
// clip the table names that no recipe makes is an error (the build stops, since the game would
// play silence there); a length that differs from the WAV by more than 20 ms is a warning, since
// headless runs time sounds by the table. A CLIPS_JSON that does not exist is skipped.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "clips.h"

namespace {

using rf::soundgen::Samples;

void put16(std::ofstream& f, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
  f.write(b, 2);
}
void put32(std::ofstream& f, uint32_t v) {
  for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// 16-bit mono PCM; written to a temporary name and renamed, so an interrupted build never
// leaves a truncated clip that looks up to date.
bool writeWav(const std::filesystem::path& path, const Samples& s) {
  const std::filesystem::path tmp = path.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary);
    if (!f) return false;
    const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, rf::soundgen::kRate);
    put32(f, rf::soundgen::kRate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    for (float v : s) {
      const long q = std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767.0f);
      put16(f, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    if (!f.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

// A recipe gone wrong must stop the build rather than ship silence, noise or clipping.
std::string soundFault(const Samples& s) {
  if (s.empty()) return "is empty";
  double peak = 0, energy = 0;
  for (float v : s) {
    if (!std::isfinite(v)) return "holds a sample that is not a number";
    peak = std::fmax(peak, std::fabs(v));
    energy += static_cast<double>(v) * v;
  }
  const double rms = std::sqrt(energy / static_cast<double>(s.size()));
  if (peak > 0.95) return "clips (peak " + std::to_string(peak) + ")";
  if (peak < 0.2 || rms < 0.01) return "is nearly silent";
  // Every clip starts from silence and ends in it, so it never clicks on or off.
  if (std::fabs(s.front()) > 0.05 || std::fabs(s.back()) > 0.05) return "starts or ends on a click";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: ragflip_soundgen OUT_DIR [CLIPS_JSON]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "ragflip_soundgen: cannot create %s: %s\n", out.c_str(),
                 ec.message().c_str());
    return 1;
  }

  std::map<std::string, double> lengths;
  for (const auto& clip : rf::soundgen::allClips()) {
    const Samples s = clip.make();
    if (const std::string fault = soundFault(s); !fault.empty()) {
      std::fprintf(stderr, "ragflip_soundgen: clip \"%s\" %s\n", clip.name.c_str(), fault.c_str());
      return 1;
    }
    const std::filesystem::path file = out / (clip.name + ".wav");
    if (!writeWav(file, s)) {
      std::fprintf(stderr, "ragflip_soundgen: cannot write %s\n", file.c_str());
      return 1;
    }
    lengths[clip.name] = static_cast<double>(s.size()) / rf::soundgen::kRate;
  }

  if (argc == 3 && std::filesystem::exists(argv[2])) {
    nlohmann::json table;
    try {
      std::ifstream f(argv[2]);
      if (!f) throw std::runtime_error("cannot open it");
      table = nlohmann::json::parse(f);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ragflip_soundgen: %s: %s\n", argv[2], e.what());
      return 1;
    }
    int missing = 0;
    const auto clips = table.find("clips");
    if (!table.is_object() || clips == table.end() || !clips->is_object()) {
      std::fprintf(stderr, "ragflip_soundgen: %s: no \"clips\" object\n", argv[2]);
      return 1;
    }
    for (const auto& [name, entry] : clips->items()) {
      if (!entry.is_object()) continue;
      const std::string file = entry.value("file", name + ".wav");
      const std::string stem = std::filesystem::path(file).stem().string();
      auto it = lengths.find(stem);
      if (it == lengths.end()) {
        std::fprintf(stderr, "ragflip_soundgen: %s: clip \"%s\" (%s) has no recipe\n", argv[2],
                     name.c_str(), file.c_str());
        ++missing;
        continue;
      }
      const double listed = entry.value("length", 0.0);
      if (std::fabs(listed - it->second) > 0.02)
        std::fprintf(stderr,
                     "ragflip_soundgen: warning: %s: clip \"%s\" is listed as %.3f s, the WAV "
                     "lasts %.3f s\n",
                     argv[2], name.c_str(), listed, it->second);
    }
    if (missing) return 1;
  }
  return 0;
}
