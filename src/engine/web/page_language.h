#pragma once
// The page's language, in the browser build only.

#include <string>

namespace rf::engine {

// The browser's language tag for the page (navigator.language, "zh-CN"); empty where the page
// has no navigator (a run under node) or it says nothing.
std::string pageLanguageTag();

}  // namespace rf::engine
