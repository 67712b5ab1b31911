// The start-up's well-formedness check of a JSON text against the parser it stands in for: the
// input is any text. A difference is a finding, except a number beyond double range, which the
// limits' check finds before either of them runs.

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/content_files.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool ours = rf::engine::jsonTextIsWellFormed(text);
  if (ours == nlohmann::ordered_json::accept(text)) return 0;
  if (ours) {
    try {
      const auto parsed = nlohmann::ordered_json::parse(text);
      (void)parsed;
    } catch (const nlohmann::ordered_json::out_of_range&) {
      return 0;  // a number the parser cannot hold
    } catch (const nlohmann::ordered_json::exception&) {
    }
  }
  std::fprintf(stderr, "ragflip fuzz: FINDING: the check says %s, the parser the opposite\n",
               ours ? "well formed" : "malformed");
  std::abort();
}
