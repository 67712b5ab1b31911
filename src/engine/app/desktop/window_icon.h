#pragma once
// The window's icon: packaging/icons/hicolor/64x64/apps/ragflip.png, built into the program
// (packaging/CMakeLists.txt writes the bytes), so that a run from the build tree shows it too.

#include <cstddef>

namespace rf::engine {

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

}  // namespace rf::engine
