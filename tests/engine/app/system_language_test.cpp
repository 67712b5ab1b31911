/*
 * Checks how a language tag is cut down to its primary language, and how the desktop's language
 * follows from the locale variables. The first part is a table of tags; the second changes the
 * process environment through a guard that restores it, so that later tests see what they would
 * have seen. It is left out of web builds.
 */
#include "engine/app/system_language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/language.h"
#include "support/case_names.h"

namespace rf::engine {
namespace {

struct TagCase {
  std::string name, tag, language;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class LanguageOfTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(LanguageOfTagTest, TakesThePrimaryLanguage) {
  EXPECT_EQ(languageOfTag(GetParam().tag), GetParam().language);
}

// A primary language is two or three letters and comes back in lower case. Anything else, such as
// "*", digits, a single letter before the dash or the seven letters of "english", gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageOfTagTest,
    ::testing::Values(TagCase{"Plain", "en", "en"}, TagCase{"WithRegion", "zh-CN", "zh"},
                      TagCase{"WithScriptAndRegion", "zh-Hant-TW", "zh"},
                      TagCase{"UpperCase", "ZH-cn", "zh"}, TagCase{"Underscore", "pt_BR", "pt"},
                      TagCase{"ThreeLetters", "yue-HK", "yue"}, TagCase{"Empty", "", ""},
                      TagCase{"Anything", "*", ""}, TagCase{"Private", "x-klingon", ""},
                      TagCase{"Grandfathered", "i-navajo", ""}, TagCase{"Digits", "12-AB", ""},
                      TagCase{"TooLong", "english", ""}),
    test::byName);

#if !defined(__EMSCRIPTEN__)
// Sets a variable for the length of a test and puts it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may no longer hold after the
    // variable is set. An empty optional means the variable did not exist, which differs from
    // being empty.
    if (const char* v = getenv(name)) old_ = v;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

// The desktop's language is the locale's, in the order the C library reads it.
TEST(SystemLanguage, OnTheDesktopTheLocaleDecides) {
  ScopedEnv all("LC_ALL", "");
  ScopedEnv messages("LC_MESSAGES", "zh_TW.UTF-8");
  ScopedEnv lang("LANG", "en_GB.UTF-8");
  EXPECT_EQ(systemLanguage(), "zh") << "an empty LC_ALL is passed over";
  // This guard saves the empty value set above. Guards are destroyed in reverse order, so it puts
  // that back first, and then the outer one restores the original.
  ScopedEnv all2("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(systemLanguage(), "de");
}
#endif

}  // namespace
}  // namespace rf::engine
