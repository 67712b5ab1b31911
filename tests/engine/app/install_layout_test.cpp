/*
 * Checks two lookups an installed desktop game makes: the player's language from the environment,
 * and the assets folder from the path of the executable. The locale cases pass in a lookup
 * function, so the real environment is neither read nor changed. The folder tests build a small
 * installation tree in the temporary directory and remove it afterwards.
 */
#include "engine/app/install_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/case_names.h"

namespace rf::engine {
namespace {

// The name is used only to label the case in the test's output; env holds just the variables that
// are set, and the last two fields are the expected result.
struct LocaleCase {
  std::string name;
  std::map<std::string, std::string> env;
  std::string language, territory;
};

class DesktopLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DesktopLocaleTest, ReadsTheLanguageOfTheDecidingVariable) {
  const LocaleCase& c = GetParam();
  // This behaves as getenv does: null for an unset variable and "" for one set to nothing, which
  // the cases treat alike. The returned pointer stays valid because the map belongs to the test
  // parameter.
  const DesktopLocale got = desktopLocale([&](const char* var) -> const char* {
    auto it = c.env.find(var);
    return it == c.env.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(got.language, c.language);
  EXPECT_EQ(got.territory, c.territory);
}

// LC_ALL is consulted before LC_MESSAGES, and that before LANG. From "de_AT.UTF-8" the codeset is
// dropped, leaving "de" and "AT"; a territory may be digits, as in "es_419". A malformed part
// voids the whole value: "en_usa" gives no language either, rather than "en" alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopLocaleTest,
    ::testing::Values(
        LocaleCase{"Unset", {}, "", ""},
        LocaleCase{"LangOnly", {{"LANG", "de_AT.UTF-8"}}, "de", "AT"},
        LocaleCase{"MessagesOverLang", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_CA"}},
                   "fr", "CA"},
        LocaleCase{"AllOverEverything",
                   {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_CA"}, {"LC_ALL", "es_419"}},
                   "es", "419"},
        LocaleCase{"EmptyAllIsUnset", {{"LC_ALL", ""}, {"LANG", "pt_BR.UTF-8"}}, "pt", "BR"},
        LocaleCase{"LanguageWithoutTerritory", {{"LANG", "ja"}}, "ja", ""},
        LocaleCase{"Modifier", {{"LANG", "ca_ES@valencia"}}, "ca", "ES"},
        LocaleCase{"ThreeLetterLanguage", {{"LANG", "fil_PH.UTF-8"}}, "fil", "PH"},
        // The deciding variable names no language: the desktop's default, not the next one.
        LocaleCase{"CLocaleDecides", {{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "", ""},
        LocaleCase{"Posix", {{"LANG", "POSIX"}}, "", ""},
        LocaleCase{"Malformed", {{"LANG", "../../etc"}}, "", ""},
        LocaleCase{"BadTerritory", {{"LANG", "en_usa"}}, "", ""}),
    test::byName);

class InstalledAssetsTest : public ::testing::Test {
 protected:
  // The test's name is part of the folder's name, so the tests do not share a tree. Leftovers of
  // an interrupted run are removed first, since a stale build.json would make the negative test
  // fail.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("ragflip_layout_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(InstalledAssetsTest, FindsTheShareFolderBesideBin) {
  std::filesystem::create_directories(root_ / "share" / "ragflip" / "scenes");
  std::ofstream(root_ / "share" / "ragflip" / "scenes" / "build.json") << "{}";
  // The executable itself is never created: the result follows from its path, one level up from
  // bin and down into share/ragflip.
  EXPECT_EQ(installedAssetsDir(root_ / "bin" / "ragflip"), root_ / "share" / "ragflip");
}

TEST_F(InstalledAssetsTest, AShareFolderWithoutABuildOrderIsNotTheGames) {
  std::filesystem::create_directories(root_ / "share" / "ragflip" / "scenes");
  // The scenes folder exists but holds no build.json, and that file is what marks the folder as
  // the game's. No match is reported as an empty path, as it is for an empty executable path.
  EXPECT_TRUE(installedAssetsDir(root_ / "bin" / "ragflip").empty());
  EXPECT_TRUE(installedAssetsDir({}).empty());
}

}  // namespace
}  // namespace rf::engine
