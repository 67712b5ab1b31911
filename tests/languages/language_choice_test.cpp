// The language of a run: the player's stored choice, or on a first run the system's, set before
// any label of the first scene wakes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <ostream>
#include <string>

#include "services/common_const.h"
#include "services/json_data_manager.h"
#include "state/game_state_fixture.h"
#include "support/case_names.h"
#include "ui/local_text.h"

namespace rf {
namespace {

struct ChoiceCase {
  std::string name;
  std::optional<int> stored;  // the key "language", when the player chose
  const char* locale;         // LANG; LC_ALL and LC_MESSAGES are unset
  bool chinese;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class LanguageChoice : public test::GameStateFixture,
                       public ::testing::WithParamInterface<ChoiceCase> {
 protected:
  LanguageChoice() {
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (const char* old = getenv(v)) kept_.emplace_back(v, old);
      unsetenv(v);
    }
  }
  ~LanguageChoice() override {
    unsetenv("LANG");
    for (const auto& [name, value] : kept_) setenv(name, value.c_str(), 1);
    JsonDataManager::Instance().LocalizationDic.clear();
  }
  std::vector<std::pair<const char*, std::string>> kept_;
};

TEST_P(LanguageChoice, TheStoredChoiceOrElseTheSystemsLanguageBeforeTheLabelsWake) {
  const ChoiceCase& c = GetParam();
#if defined(__EMSCRIPTEN__)
  // In the browser the page's language decides, never the locale.
  if (!c.stored) GTEST_SKIP() << "the system's language is the page's here";
#endif
  if (c.stored) store_.setInt("language", *c.stored);
  setenv("LANG", c.locale, 1);
  JsonDataManager::Instance().LocalizationDic = {{0, {{"开始", {"开始", "Play"}}}}};
  createGlobalManager([](globalManager&) {});
  // A label of the same scene, woken after the global manager as the scenes order them.
  Object* o = world_.createObject("playButton");
  o->setActive(false);
  auto* text = o->addComponent<Text>();
  text->text = "开始";
  o->addComponent<LocalText2>();
  o->setActive(true);

  EXPECT_EQ(CommonConst::Instance().isChinesization, c.chinese);
  EXPECT_EQ(globalManager::tzGameData.gameSettings.chineseLanguage, c.chinese);
  EXPECT_EQ(text->text, c.chinese ? "开始" : "Play");
  EXPECT_EQ(store_.hasKey("language"), c.stored.has_value()) << "the system's is never stored";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    ::testing::Values(ChoiceCase{"FirstRunChineseSystem", {}, "zh_CN.UTF-8", true},
                      ChoiceCase{"FirstRunTaiwanSystem", {}, "zh_TW", true},
                      ChoiceCase{"FirstRunEnglishSystem", {}, "en_US.UTF-8", false},
                      ChoiceCase{"FirstRunOtherSystem", {}, "fr_FR.UTF-8", false},
                      ChoiceCase{"FirstRunNoLocale", {}, "C", false},
                      ChoiceCase{"ChoseEnglishOnAChineseSystem", 1, "zh_CN.UTF-8", false},
                      ChoiceCase{"ChoseChineseOnAnEnglishSystem", 0, "en_US.UTF-8", true}),
    test::byName);

}  // namespace
}  // namespace rf
