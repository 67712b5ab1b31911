#pragma once
// The player's language as the system names it (rf::systemLanguage() of platform/language.h).

#include <string>
#include <string_view>

namespace rf::engine {

// The primary language of a page's language tag ("zh-Hant-TW" -> "zh", "en" -> "en"), lower
// case; empty for a tag that names none ("", "*", "x-private", "12").
std::string languageOfTag(std::string_view tag);

}  // namespace rf::engine
