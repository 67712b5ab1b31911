#pragma once
// Lets the stores' maps be searched with a std::string_view without building a std::string,
// which keeps getInt free of allocation.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rf::engine {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

}  // namespace rf::engine
