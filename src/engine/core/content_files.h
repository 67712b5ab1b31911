#pragma once
// Engine side of content loading: where the assets are.

#include <filesystem>

#include "platform/content.h"

namespace rf::engine {

// Sets the assets folder for the run and drops every cached file.
void setAssetsDir(const std::filesystem::path& dir);
void clearContentCache();

}  // namespace rf::engine
