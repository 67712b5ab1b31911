#include "engine/audio/mixer/ogg_decode.h"

#include <cstdlib>

// The decoder's own code: a system header, so its warnings are its own.
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace rf::engine {

bool decodeOgg(const std::string& path, DecodedClip& out) {
  int channels = 0, rate = 0;
  short* data = nullptr;
  const int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &data);
  if (frames <= 0 || !data || channels <= 0) {
    std::free(data);
    return false;
  }
  out.samples.assign(data, data + static_cast<size_t>(frames) * static_cast<size_t>(channels));
  out.channels = channels;
  out.rate = rate;
  std::free(data);
  return true;
}

}  // namespace rf::engine
