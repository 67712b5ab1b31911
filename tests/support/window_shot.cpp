/*
 * Builds one shell command that runs the program under xvfb-run, waits for it to end, and loads
 * the log and the PNG into a WindowShot. When no picture can be loaded, rgb stays empty, and the
 * log and the exit flag still tell how the run went.
 */
#include "support/window_shot.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/program_run.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace rf::test {

bool haveXvfb() { return std::system("command -v xvfb-run > /dev/null 2>&1") == 0; }

WindowShot shootWindow(const std::filesystem::path& dir, const std::string& tag,
                       const std::string& args, const std::string& environment) {
  const std::string png = (dir / (tag + ".png")).string();
  const std::string log = (dir / (tag + ".log")).string();
  const std::string command =
      std::string("xvfb-run -a -s '-screen 0 1600x900x24' env SDL_AUDIODRIVER=dummy ") +
      "ASAN_OPTIONS=detect_leaks=0 " + environment + " '" RAGFLIP_BINARY "' --assets '" +
      RAGFLIP_ASSETS_DIR "' " + args + " --screenshot '" + png + "' > '" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  WindowShot shot;
  shot.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  shot.log = readFile(log);
  int n = 0;
  // Asking for 3 channels makes the buffer width * height * 3 bytes; n only receives the channel
  // count of the file itself.
  unsigned char* pixels = stbi_load(png.c_str(), &shot.width, &shot.height, &n, 3);
  if (pixels) {
    shot.rgb.assign(pixels, pixels + static_cast<size_t>(shot.width) * shot.height * 3);
    stbi_image_free(pixels);
  }
  return shot;
}

}  // namespace rf::test
