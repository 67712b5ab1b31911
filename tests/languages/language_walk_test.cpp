// Every page of the menu and every level, in Chinese and in English, as the game shows them from
// the repository's assets: each shown label's text has a glyph in its font for every character,
// lies inside its label's rectangle at its font size, and in English holds no Chinese character
// left untranslated; and the localization table gives every entry both languages.
//
// The walk starts in the language the save names, switches on the settings page and walks the
// menu again, then switches back: a label relabelled twice shows what it showed at first.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/content_files.h"
#include "engine/core/runtime.h"
#include "engine/store/sqlite_store.h"
#include "game_components.h"
#include "level/level_manager.h"
#include "level/local_coin_mng.h"
#include "menu/menu_manager.h"
#include "platform/language.h"
#include "platform/static_state.h"
#include "services/ads_manager.h"
#include "services/common_const.h"
#include "services/json_data_manager.h"
#include "state/global_manager.h"
#include "support/case_names.h"
#include "tutorial/jump_helper.h"
#include "ui/local_text.h"

namespace rf {
namespace {

// Large enough to be the widest numbers a player meets on these labels.
constexpr int kScore = 987654;
constexpr int kCoins = 99999;
// A glyph may reach this far past its rectangle, in ems of its size: the overhang of a 'J' or
// an italic edge, never a character.
constexpr float kSlack = 0.15f;

bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

std::u32string codePoints(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len && i + static_cast<size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The screens a label must fit on, as pixels per canvas unit: from a 1280 x 720 window with a
// button shrunk while pressed (0.6) to a 2560 x 1440 one (1.33) and beyond. Glyphs are made at
// whole pixel sizes, hinted, so a text's width does not scale exactly with the screen: a label
// is laid out at every pixel size its font takes in that range.
constexpr float kSmallestScale = 0.6f, kLargestScale = 1.4f;

// What is wrong with a label as shown on a screen of `scale` pixels per unit: empty when nothing.
std::string labelFaultAt(const Text& t, const Rect& rect, bool chinese, float scale) {
  const float size = static_cast<float>(t.fontSize);
  const LabelLayout l = layOutLabel(t.text, t.font, size, t.alignment, rect, scale);
  std::ostringstream out;
  if (!l.laidOut) return "no font to lay it out with";
  for (char32_t c : l.missing) out << "no glyph for '" << utf8(c) << "'; ";
  if (!chinese)
    for (char32_t c : codePoints(stripColorMarkup(t.text)))
      if (isCjk(c)) {
        out << "untranslated; ";
        break;
      }
  const float slack = kSlack * size;
  if (l.ink.min.x <= l.ink.max.x) {
    if (l.ink.min.x < rect.min.x - slack || l.ink.max.x > rect.max.x + slack)
      out << "drawn " << l.ink.max.x - l.ink.min.x << " wide in " << rect.size().x << " (from "
          << l.ink.min.x - rect.min.x << " to " << l.ink.max.x - rect.max.x << " past its edges); ";
    if (l.ink.min.y < rect.min.y - slack || l.ink.max.y > rect.max.y + slack)
      out << "drawn " << l.ink.max.y - l.ink.min.y << " high (" << l.lines << " lines) in "
          << rect.size().y << "; ";
  }
  // A word the line breaking had to cut: wider alone than the label. A path (a save file the
  // notices name) is no word: it is broken where it overflows and reads the same.
  std::istringstream words(stripColorMarkup(t.text));
  for (std::string word; words >> word;) {
    if (word.find('/') != std::string::npos) continue;
    const LabelLayout alone = layOutLabel(word, t.font, size, TextAlign::MiddleLeft,
                                          {Vec2(0), Vec2(rect.size().x, 1e5f)}, scale);
    if (alone.lines > 1 && !std::any_of(word.begin(), word.end(), [](char c) { return c & 0x80; }))
      out << "the word '" << word << "' is cut in " << alone.lines << " in " << rect.size().x
          << "; ";
  }
  return out.str();
}

// The faults of a label at the first pixel size it has any at.
std::string labelFault(const Text& t, const Rect& rect, bool chinese) {
  const float size = static_cast<float>(t.fontSize);
  const int from = static_cast<int>(std::lround(size * kSmallestScale));
  const int to = static_cast<int>(std::lround(size * kLargestScale));
  for (int px = std::max(from, 1); px <= to; ++px) {
    const std::string fault = labelFaultAt(t, rect, chinese, static_cast<float>(px) / size);
    if (!fault.empty()) return fault + "at " + std::to_string(px) + " pixels an em; ";
  }
  return {};
}

// The walk's judge on labels made to fail and to pass.
TEST(LabelFault, TellsAMissingGlyphAnOverflowAndAnUntranslatedText) {
  struct Case {
    const char* text;
    float width, height;
    bool chinese;
    const char* fault;  // a part of the fault, or "" for none
  };
  const Case cases[] = {
      {"Play", 200, 60, false, ""},
      {"开始", 200, 60, true, ""},
      {"<color=#FF6B6B>Landing</color> + 12 pts", 600, 60, false, ""},
      {"开始", 200, 60, false, "untranslated"},
      {"Unlock every level now", 200, 60, false, "high"},  // wraps into lines the label lacks
      {"Unlockeverylevelnow", 200, 200, false, "cut"},     // one word the line breaking cuts
      {"Notes \xf0\x9d\x84\x9e", 400, 60, false, "no glyph"},
  };
  for (const Case& c : cases) {
    Text t;
    t.text = c.text;
    t.fontSize = 40;
    const std::string fault = labelFault(t, {Vec2(0), Vec2(c.width, c.height)}, c.chinese);
    if (*c.fault)
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << ": " << fault;
    else
      EXPECT_EQ(fault, "") << c.text;
  }
}

// A save folder of a returning player, with the language chosen.
class Session {
 public:
  Session(const std::string& scene, bool chinese, bool tutorial) {
    std::string pattern = (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") +
                          std::string("/rf-lang-XXXXXX");
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    data_ = pattern;
    {
      engine::StoreOpenResult opened = engine::openSettingsStore(data_);
      std::vector<std::string> keys = {"firstTimeInTheGame", "jumpHelpCompleted", "language",
                                       "muteMusic",          "muteAudioEffects",  "coinCount"};
      std::vector<int> values = {1, tutorial ? 0 : 1, chinese ? 0 : 1, 1, 1, kCoins};
      // Every level but the last open, with a best score; the last shows its unlock button.
      for (int i = 0; i < 5; ++i) {
        keys.push_back("levelUnlocked" + std::to_string(i));
        values.push_back(1);
        keys.push_back("levelScore" + std::to_string(i));
        values.push_back(kScore);
      }
      std::vector<IntSetting> settings;
      for (size_t i = 0; i < keys.size(); ++i) settings.push_back({keys[i], values[i]});
      opened.store->setInts(settings);
    }
    resetStaticState();
    engine::FrontendOptions fo;
    fo.realTime = false;
    fo.screenWidth = 1920;
    fo.screenHeight = 1080;
    app_.start({RAGFLIP_ASSETS_DIR, data_.string(), 1, scene, registerGameComponents},
               engine::createHeadlessFrontend(fo));
  }
  ~Session() {
    app_.shutdown();
    resetStaticState();
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app_.frame();
  }

  // Every fault of the labels shown now, one line each, named by the label's path.
  std::string faults(const std::string& where) {
    const bool chinese = CommonConst::Instance().isChinesization;
    std::string out;
    for (Object* o : app_.world().allObjects()) {
      if (!o->activeInHierarchy()) continue;
      auto t = o->getComponent<Text>();
      auto r = o->getComponent<RectTransform>();
      if (!t || !t->enabled() || t->text.empty() || !r) continue;
      ++checked;
      const std::string fault = labelFault(*t, r->canvasRect(), chinese);
      if (!fault.empty())
        out += where + ": " + o->path() + " \"" + t->text + "\" (" + std::to_string(t->fontSize) +
               "): " + fault + "\n";
    }
    return out;
  }
  // The text of every localized label, shown or not.
  std::map<std::string, std::string> localizedTexts() {
    std::map<std::string, std::string> out;
    for (Object* o : app_.world().allObjects())
      if (o->getComponent<LocalText>())
        if (auto t = o->getComponent<Text>()) out[o->path()] = t->text;
    return out;
  }
  // A text the code builds, checked in the label it is written to.
  std::string faultsWith(Text* label, const std::string& text, const std::string& where) {
    if (!label) return where + ": no label\n";
    const std::string kept = label->text;
    label->text = text;
    std::string out;
    if (auto r = label->object().getComponent<RectTransform>()) {
      ++checked;
      const std::string fault =
          labelFault(*label, r->canvasRect(), CommonConst::Instance().isChinesization);
      if (!fault.empty()) out = where + ": \"" + text + "\": " + fault + "\n";
    }
    label->text = kept;
    return out;
  }

  std::vector<Object*> objects() { return app_.world().allObjects(); }
  SettingsStore& store() { return app_.store(); }
  Object* find(std::string_view name) { return app_.world().find(name).get(); }

  int checked = 0;

 private:
  std::filesystem::path data_;
  engine::App app_;
};

const char* languageName(bool chinese) { return chinese ? "Chinese" : "English"; }

// Every page of the menu, the locked level's page, the quit question and the save's notices.
std::string walkMenu(Session& s, menuManager& m) {
  const std::string lang = languageName(CommonConst::Instance().isChinesization);
  std::string out;
  for (int page : {0, 1, 2, 3, 4, 6, 7}) {
    m.changePage(page);
    s.frames(1);
    out += s.faults(lang + " page " + std::to_string(page));
  }
  m.changePage(0);
  globalManager::currentLevel = 4;
  m.changeCurrentLevel(true);  // the last level, locked
  s.frames(1);
  out += s.faults(lang + " locked level");
  m.changeCurrentLevel(false);
  m.askQuit();
  s.frames(1);
  out += s.faults(lang + " quit question");
  m.cancelQuit();
  for (SaveStatus status : {SaveStatus::retrying, SaveStatus::readOnly, SaveStatus::memoryOnly}) {
    m.noticeSays = 1 + static_cast<int>(status);  // a status sentence
    m.refreshNotice();
    m.noticePage->setActive(true);
    s.frames(1);
    out += s.faults(lang + " notice " + std::to_string(static_cast<int>(status)));
  }
  // The store's start-up notices at their longest, with the status each leaves.
  const std::pair<SaveStatus, const char*> startup[] = {
      {SaveStatus::saving,
       "The save file was damaged (file is not a database). It was kept as "
       "/home/player/.local/share/ragflip/settings.db.damaged-20261224-072100 and the game "
       "starts from the beginning."},
      {SaveStatus::readOnly,
       "The save file /home/player/.local/share/ragflip/settings.db is read-only. Your progress "
       "is shown, but changes made now will not be kept."},
      {SaveStatus::memoryOnly,
       "The save file /home/player/.local/share/ragflip/settings.db could not be opened (unable "
       "to open database file). Progress made now will not be saved when the game closes."}};
  for (const auto& [status, notice] : startup) {
    engine::runtime().startupNotice = notice;
    m.noticeSays = 16 + static_cast<int>(status);  // the start-up notice
    m.refreshNotice();
    m.noticePage->setActive(true);
    s.frames(1);
    out += s.faults(lang + " start-up notice " + std::to_string(static_cast<int>(status)));
  }
  engine::runtime().startupNotice.clear();
  m.closeNotice();
  m.changePage(4);
  s.frames(1);
  return out;
}

class MenuInBothLanguages : public ::testing::TestWithParam<bool> {};

TEST_P(MenuInBothLanguages, EveryPageFitsBeforeAndAfterTheSwitchAndTheSwitchComesBack) {
  const bool chinese = GetParam();
  Session s("menu", chinese, false);
  s.frames(2);
  ASSERT_EQ(CommonConst::Instance().isChinesization, chinese) << "the save's language";
  menuManager* m = menuManager::instance.get();
  ASSERT_TRUE(m);
  EXPECT_EQ(walkMenu(s, *m), "");
  const auto before = s.localizedTexts();  // every page woken

  // The switch as a finger gives it, once the cover is gone.
  s.frames(200);
  Object* row = s.find("languageTextBut");
  ASSERT_TRUE(row);
  const Vec2 c = row->getComponent<RectTransform>()->screenRect().center();
  ASSERT_EQ(uiInput().hitTest(c), row) << "the language button takes the touch";
  uiInput().pointerDown(0, c);
  uiInput().pointerUp(0, c);
  s.frames(1);
  EXPECT_EQ(CommonConst::Instance().isChinesization, !chinese);
  EXPECT_EQ(s.store().getInt("language", -1), chinese ? 1 : 0) << "stored at once";
  EXPECT_EQ(walkMenu(s, *m), "");

  m->changeLanguage();
  EXPECT_EQ(s.localizedTexts(), before) << "back in the first language";
  EXPECT_GT(s.checked, 200) << "the walk met the pages' labels";
}

INSTANTIATE_TEST_SUITE_P(Start, MenuInBothLanguages, ::testing::Bool(),
                         [](const auto& info) { return std::string(languageName(info.param)); });

struct LevelCase {
  int level;
  bool chinese;
};
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level" << c.level << " in " << languageName(c.chinese);
}

class LevelInBothLanguages : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelInBothLanguages, TheGamePausePageAndFallPageFitWithTheTextsTheDriversWrite) {
  const LevelCase& c = GetParam();
  const std::string lang = languageName(c.chinese);
  Session s("level" + std::to_string(c.level), c.chinese, false);
  s.frames(3);
  levelManager* m = levelManager::currentLevelManager.get();
  ASSERT_TRUE(m);
  std::string out = s.faults(lang + " game page");

  // The jump information lines and the coins' notices, with numbers as long as they come.
  const std::string points = std::to_string(kScore);
  Text* line = m->jumpInfoText[0].get();
  out += s.faultsWith(line, localFormat("level.landing", "", {points}), "landing line");
  out += s.faultsWith(line, "<color=#FFC175>" + localWords("level.doubleFlip", "") + "</color>",
                      "double flip line");
  out += s.faultsWith(line, "<color=#FFC175>" + localWords("level.tripleFlip", "") + "</color>",
                      "triple flip line");
  out += s.faultsWith(line, localFormat("level.flips", "", {"4"}), "flips line");
  out += s.faultsWith(line, m->trickLinePrefix + points + m->trickLineSuffix, "trick line");
  for (Object* o : s.objects())
    if (auto coins = o->getComponent<localCoinMng>()) {
      coins->scoreIncrement(3, 1, 8);  // every notice at once
      s.frames(1);
      out += s.faults(lang + " coin notices");
    }

  m->score = kScore;
  m->coinCount = kCoins;
  m->pauseOn();
  s.frames(1);
  out += s.faults(lang + " pause page");
  m->pauseOff();
  adsManager::rewardIsReady = true;  // the fall page with its offer, its tallest layout
  m->showFallPage();
  s.frames(1);
  out += s.faults(lang + " fall page");
  EXPECT_EQ(out, "");
  EXPECT_GT(s.checked, 15);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelInBothLanguages,
    ::testing::Values(LevelCase{0, true}, LevelCase{0, false}, LevelCase{1, true},
                      LevelCase{1, false}, LevelCase{2, true}, LevelCase{2, false},
                      LevelCase{3, true}, LevelCase{3, false}, LevelCase{4, true},
                      LevelCase{4, false}, LevelCase{5, true}, LevelCase{5, false}),
    [](const auto& info) {
      return "level" + std::to_string(info.param.level) + languageName(info.param.chinese);
    });

class TutorialInBothLanguages : public ::testing::TestWithParam<bool> {};

TEST_P(TutorialInBothLanguages, EveryHintFitsTheHintPage) {
  const bool chinese = GetParam();
  Session s("level0", chinese, true);
  s.frames(3);
  jumpHelper* tutorial = jumpHelper::instance.get();
  ASSERT_TRUE(tutorial);
  ASSERT_TRUE(tutorial->helpText);
  std::string out = s.faults(std::string(languageName(chinese)) + " hint page");
  for (const char* hint : {"按住", "释放以跳跃", "释放以完成", "教程结束，好好享受你的游戏"})
    out += s.faultsWith(tutorial->helpText.get(), localWords(hint, hint), hint);
  EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Start, TutorialInBothLanguages, ::testing::Bool(),
                         [](const auto& info) { return std::string(languageName(info.param)); });

// Every entry of every localization file, read as the game reads them: both languages, and
// an English wording without Chinese characters.
TEST(LocalizationTable, EveryEntryHasBothLanguages) {
  engine::setAssetsDir(RAGFLIP_ASSETS_DIR);
  JsonDataManager::Instance().reload();
  const auto& table = JsonDataManager::Instance().LocalizationDic;
  ASSERT_TRUE(table.count(0));
  EXPECT_GT(table.at(0).size(), 80u);
  for (const auto& [key, texts] : table.at(0)) {
    ASSERT_EQ(texts.size(), 2u) << key;
    EXPECT_FALSE(texts[0].empty()) << key;
    EXPECT_FALSE(texts[1].empty()) << key;
    for (char32_t c : codePoints(texts[1])) EXPECT_FALSE(isCjk(c)) << key << ": " << texts[1];
  }
  JsonDataManager::Instance().LocalizationDic.clear();
}

}  // namespace
}  // namespace rf
