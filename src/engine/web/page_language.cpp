#include "engine/web/page_language.h"

#include <emscripten/emscripten.h>

namespace rf::engine {

namespace {
// The body is JavaScript in a macro argument, stringified token by token (and formatted as C++
// would be): no "===" or "!==", which come out as "== =".
// Writes the tag's printable ASCII (all a language tag is made of) into `out`, at most
// `size` - 1 characters and a terminating zero; returns how many it wrote.
EM_JS(int, rfPageLanguage, (char* out, int size), {
  var tag =
      (typeof navigator != "undefined" && navigator.language) ? String(navigator.language) : "";
  var n = 0;
  for (var i = 0; i < tag.length && n < size - 1; ++i) {
    var c = tag.charCodeAt(i);
    if (c < 0x21 || c > 0x7e) break;
    HEAPU8[out + n++] = c;
  }
  HEAPU8[out + n] = 0;
  return n;
});
}  // namespace

std::string pageLanguageTag() {
  char tag[64];
  const int n = rfPageLanguage(tag, static_cast<int>(sizeof tag));
  return std::string(tag, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace rf::engine
