// The script reader: the input is a script's text, parsed in memory. A refusal is a located
// message; a script it takes holds only commands the runner can carry out.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/app/script.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rf::fuzz::refuseOnlyWithContentError([&] {
    const rf::engine::ScriptResult r = rf::engine::parseScript(text, "fuzz.txt");
    if (!r.ok() && (!r.commands.empty() || r.error.rfind("fuzz.txt: line ", 0) != 0)) {
      std::fprintf(stderr, "ragflip fuzz: FINDING: a refusal without its place: %s\n",
                   r.error.c_str());
      std::abort();
    }
    for (const rf::engine::ScriptCommand& c : r.commands)
      if (c.frames < 0 || c.line < 1) {
        std::fprintf(stderr, "ragflip fuzz: FINDING: line %d takes %lld frames\n", c.line,
                     c.frames);
        std::abort();
      }
  });
  return 0;
}
