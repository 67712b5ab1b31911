#include "engine/app/system_language.h"

#include "platform/language.h"

#if defined(__EMSCRIPTEN__)
#include "engine/web/page_language.h"
#else
#include "engine/app/install_layout.h"
#endif

namespace rf {

namespace engine {

std::string languageOfTag(std::string_view tag) {
  const std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
  // ISO 639 codes are two or three letters; "i-" and "x-" tags and "*" name none.
  if (primary.size() < 2 || primary.size() > 3) return {};
  std::string out;
  for (char c : primary) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return {};
    out.push_back(c);
  }
  return out;
}

}  // namespace engine

std::string systemLanguage() {
#if defined(__EMSCRIPTEN__)
  return engine::languageOfTag(engine::pageLanguageTag());
#else
  return engine::desktopLocale().language;
#endif
}

}  // namespace rf
