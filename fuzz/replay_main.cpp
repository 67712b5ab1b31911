// Replays inputs through a fuzz target's entry function without libFuzzer, as the normal builds
// run it under CTest: every file named on the command line, and every file below each folder
// named, in name order. A folder that does not exist holds no inputs (git keeps no empty
// folder); at least one input must be found in all. Each file's name is printed before it runs,
// so the last name printed is the input that crashed. An input that takes longer than
// kSecondsPerInput is a hang, as it is to libFuzzer.

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Generous for a sanitized build on a slow machine; the content that loads slowest today takes
// under a second.
constexpr unsigned kSecondsPerInput = 30;

void onHang(int) {
  const char message[] = "replay: FINDING: the input above takes too long (a hang)\n";
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (const auto& e : fs::recursive_directory_iterator(arg))
        if (e.is_regular_file()) inputs.push_back(e.path());
    } else if (fs::is_regular_file(arg, ec)) {
      inputs.push_back(arg);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 1;
  }
  std::signal(SIGALRM, onHang);
  for (const fs::path& p : inputs) {
    std::printf("replay: %s\n", p.string().c_str());
    std::fflush(stdout);
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    alarm(kSecondsPerInput);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    alarm(0);
  }
  std::printf("replay: %zu inputs, no finding\n", inputs.size());
  return 0;
}
