#pragma once
// Readable names for the cases of parameterized suites, so that a case prints as
// "SceneErrors/unknownType" (selectable with ctest -R, stable across builds) rather than as the
// bytes of its parameter:
//
//   INSTANTIATE_TEST_SUITE_P(Cases, SceneErrors, ::testing::Values(...), test::byName);
//   INSTANTIATE_TEST_SUITE_P(Clips, ClipVolumeTest, ::testing::Values(...),
//                            test::namedBy([](const VolumeCase& c) { return "clip" + ...; }));
//
// Any text will do as a name: it is folded into camel case from its letters and digits
// ("unknown field 'x'" -> "unknownFieldX"). GoogleTest stops the run when two cases of a suite
// end up with the same name.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace rf::test {

// `text` as a case name; "case<index>" when it has no ASCII letter or digit.
inline std::string caseName(std::string_view text, std::size_t index) {
  std::string out;
  bool wordBreak = false;
  for (char ch : text) {
    const bool alnum =
        (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!alnum) {
      wordBreak = !out.empty();
      continue;
    }
    if (wordBreak && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    out += ch;
    wordBreak = false;
  }
  return out.empty() ? "case" + std::to_string(index) : out;
}

// Names each case by what `describe` says of its parameter.
template <class Describe>
auto namedBy(Describe describe) {
  return [describe](const auto& info) { return caseName(describe(info.param), info.index); };
}

// Names each case by its `name` member.
inline constexpr auto byName = [](const auto& info) {
  return caseName(std::string_view(info.param.name), info.index);
};

}  // namespace rf::test
