#pragma once
// Ogg Vorbis clips, decoded whole: the page carries its clips compressed (NAME.ogg where the
// desktop plays the NAME.wav the build synthesized), and the mixer reads them as it reads a WAV.

#include <cstdint>
#include <string>
#include <vector>

namespace rf::engine {

struct DecodedClip {
  std::vector<int16_t> samples;  // interleaved
  int channels = 0;
  int rate = 0;
};

// False (and `out` untouched) for a file that is missing or not Ogg Vorbis.
bool decodeOgg(const std::string& path, DecodedClip& out);

}  // namespace rf::engine
