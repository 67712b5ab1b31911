/*
 * Checks the folder defaultDataDir() picks from the environment: "ragflip" under an absolute
 * XDG_DATA_HOME, otherwise under .local/share in HOME. Each case sets both variables through a
 * guard object, which restores them when the case ends.
 */
#include "engine/store/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace rf::engine {
namespace {

// Sets XDG_DATA_HOME and HOME for one case and puts back what was there.
class DataDirEnv {
 public:
  // The old values are read in the initialiser list, before the body overwrites them.
  DataDirEnv(std::optional<std::string> xdg, std::string home)
      : oldXdg_(get("XDG_DATA_HOME")), oldHome_(get("HOME")) {
    set("XDG_DATA_HOME", xdg);
    set("HOME", home);
  }
  ~DataDirEnv() {
    set("XDG_DATA_HOME", oldXdg_);
    set("HOME", oldHome_);
  }

 private:
  static std::optional<std::string> get(const char* name) {
    const char* v = getenv(name);
    // Copied at once, since a later setenv may invalidate the pointer. Unset stays distinct from
    // empty, so the restore is exact.
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  static void set(const char* name, const std::optional<std::string>& v) {
    if (v) {
      setenv(name, v->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> oldXdg_, oldHome_;
};

struct DirCase {
  const char* name;
  // nullopt leaves the variable unset and "" sets it empty; both must fall back to HOME.
  std::optional<std::string> xdg;
  const char* expected;
};

class DefaultDataDir : public ::testing::TestWithParam<DirCase> {};

TEST_P(DefaultDataDir, FollowsXdgRules) {
  DataDirEnv env(GetParam().xdg, "/home/player");
  EXPECT_EQ(defaultDataDir(), std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDataDir,
    ::testing::Values(DirCase{"absoluteXdg", "/data/xdg", "/data/xdg/ragflip"},
                      DirCase{"trailingSlash", "/data/xdg/", "/data/xdg/ragflip"},
                      DirCase{"relativeXdgIgnored", "data/xdg",
                              "/home/player/.local/share/ragflip"},
                      DirCase{"emptyXdgIgnored", "", "/home/player/.local/share/ragflip"},
                      DirCase{"noXdg", std::nullopt, "/home/player/.local/share/ragflip"}),
    test::byName);

}  // namespace
}  // namespace rf::engine
