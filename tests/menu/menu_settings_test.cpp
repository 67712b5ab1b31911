// Page 4, the settings: each switch, its key and its text; what the start-up applies; the very
// wide layout.

#include "menu/menu_fixture.h"
#include "services/common_const.h"
#include "services/json_data_manager.h"
#include "support/case_names.h"
#include "ui/local_text.h"

namespace rf::test {
namespace {

using MenuSettings = MenuFixture;

// No setting is touched before load, so the four texts come from the defaults. The quality shows
// as 高, the top of the three levels.
TEST_F(MenuSettings, ANewPlayerSeesEverythingOnAtHighQuality) {
  load();
  m->changePage(4);
  EXPECT_EQ(m->settingMusicText->text, "开");
  EXPECT_EQ(m->settingAudioEffectsText->text, "开");
  EXPECT_EQ(m->settingsGraphicsQText->text, "高");
  EXPECT_EQ(m->recordGameplayButText->text, "开");
}

TEST_F(MenuSettings, TheQualityCyclesHighNormalLowAndIsAppliedAndStoredEachStep) {
  load();
  m->changePage(4);
  // Cleared after the page has opened, so that only the writes of the presses below are counted.
  store.writes.clear();
  std::vector<std::string> texts;
  std::vector<int> stored, applied;
  for (int i = 0; i < 3; ++i) {
    m->changeGraphicQuality();
    EXPECT_EQ(lastClip(m->audioSource), 7);
    texts.push_back(m->settingsGraphicsQText->text);
    // The fallback of -1 makes a missing key fail. A fallback of 0 would pass for the low quality,
    // which is stored as 0.
    stored.push_back(store.store.getInt("graphicQuality", -1));
    applied.push_back(qualityLevel());
  }
  // From the default 2 the presses lead to 1, 0 and back to 2. The third press proves the wrap
  // from low to high, and the three lists agree index by index: text, stored value and applied
  // level.
  EXPECT_EQ(texts, (std::vector<std::string>{"中", "低", "高"}));
  EXPECT_EQ(stored, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(applied, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(store.writes, (std::vector<std::string>(3, "graphicQuality")));
}

// Each press turns the language, stores its own key and writes the page shown again: the
// labels of the scene and the texts the driver builds.
TEST_F(MenuSettings, TheLanguageSwitchStoresItsKeyAndWritesThePageAgainInTheOtherLanguage) {
  // Each entry holds the Chinese text first and the English second. The caption's key is its own
  // Chinese text, and there is no entry for "Music". The second press can therefore only bring
  // back "音乐" if the key outlives the first translation.
  JsonDataManager::Instance().LocalizationDic = {{0,
                                                  {{"音乐", {"音乐", "Music"}},
                                                   {"menu.on", {"开", "On"}},
                                                   {"menu.language", {"中文", "English"}}}}};
  // The language is held in two places, the saved settings and CommonConst. Both start as Chinese
  // here, and the loop checks after each press that they still agree.
  gameSettings().chineseLanguage = true;
  CommonConst::Instance().isChinesization = true;
  load();
  m->changePage(4);
  Object* caption = world_.createObject("settingMusicTextLabel", m->menuPages[4].get());
  // The caption is put together while inactive, so that its text and its LocalText2 are both in
  // place by the time it becomes active.
  caption->setActive(false);
  caption->addComponent<Text>()->text = "音乐";
  caption->addComponent<LocalText2>();
  caption->setActive(true);
  store.writes.clear();

  struct Step {
    bool chinese;
    const char *caption, *music, *language;
  };
  for (const Step& step :
       {Step{false, "Music", "On", "English"}, Step{true, "音乐", "开", "中文"}}) {
    m->changeLanguage();
    EXPECT_EQ(lastClip(m->audioSource), 7);
    EXPECT_EQ(CommonConst::Instance().isChinesization, step.chinese);
    EXPECT_EQ(gameSettings().chineseLanguage, step.chinese);
    // The stored number runs against the flag: Chinese is 0 and English is 1. The fallback of -1
    // keeps a missing key from passing as either.
    EXPECT_EQ(store.store.getInt("language", -1), step.chinese ? 0 : 1);
    EXPECT_EQ(caption->getComponent<Text>()->text, step.caption);
    EXPECT_EQ(m->settingMusicText->text, step.music);
    EXPECT_EQ(m->languageText->text, step.language);
    EXPECT_TRUE(shown(m->menuPages[4])) << "the page stays";
  }
  EXPECT_EQ(store.writes, (std::vector<std::string>(2, "language")));
}

TEST_F(MenuSettings, TheStartUpAppliesTheQualityAndTheMutes) {
  gameSettings().glQuality = graphicQuality::low;
  gameSettings().muteMusic = true;
  // The level is set to high first, so that the 0 expected below can only come from the start-up
  // applying the stored low quality. Page 4 is never opened here, so the page cannot be what
  // applies it.
  setQualityLevel(2);
  load();
  EXPECT_EQ(qualityLevel(), 0);
  EXPECT_TRUE(m->audioMusicSource->thisAudioSource->mute);
  EXPECT_FALSE(m->audioSource->thisAudioSource->mute);
}

struct SwitchCase {
  const char* name;
  void (*toggle)(menuManager&);
  // Pointers to members let one test body reach the flag and the label of whichever switch the row
  // names.
  bool settingsInfo::*flag;
  const char* key;
  Ref<Text> menuManager::*label;
  bool onMeansFlag;  // the label says "开" while the flag is true (recording) or false (mutes)
  // What each player is muted at once the flag is true: effects, music.
  bool mutesEffects, mutesMusic;
};

class SettingsSwitch : public MenuFixture, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SettingsSwitch, FlipsItsFlagStoresItAndShowsIt) {
  const SwitchCase& c = GetParam();
  load();
  m->changePage(4);
  const bool start = gameSettings().*c.flag;
  // The first press leaves the starting value and the second returns to it, so text, stored number
  // and mute are checked for both values of the flag.
  for (int press = 1; press <= 2; ++press) {
    store.writes.clear();
    c.toggle(*m);
    const bool now = gameSettings().*c.flag;
    EXPECT_EQ(now, press == 1 ? !start : start);
    EXPECT_EQ(lastClip(m->audioSource), 7);
    EXPECT_EQ(store.writes, (std::vector<std::string>{c.key}));
    EXPECT_EQ(store.store.getInt(c.key, -1), now ? 1 : 0);
    // With the music muted, now is true and onMeansFlag is false, so the label must say "关". With
    // recording on, both are true and it must say "开".
    EXPECT_EQ((m->*c.label)->text, now == c.onMeansFlag ? "开" : "关");
    // Both players are checked for every switch, so a press that muted the wrong one fails. The
    // recording row expects neither to be muted.
    EXPECT_EQ(m->audioSource->thisAudioSource->mute, c.mutesEffects && now);
    EXPECT_EQ(m->audioMusicSource->thisAudioSource->mute, c.mutesMusic && now);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SettingsSwitch,
    ::testing::Values(SwitchCase{"music", [](menuManager& d) { d.changeAudioMusicState(); },
                                 &settingsInfo::muteMusic, "muteMusic",
                                 &menuManager::settingMusicText, false, false, true},
                      SwitchCase{"effects", [](menuManager& d) { d.changeAudioEffectsState(); },
                                 &settingsInfo::muteAudioEffects, "muteAudioEffects",
                                 &menuManager::settingAudioEffectsText, false, true, false},
                      SwitchCase{"recording", [](menuManager& d) { d.changeRecordGameplay(); },
                                 &settingsInfo::captureFlip, "captureFlip",
                                 &menuManager::recordGameplayButText, true, false, false}),
    test::namedBy([](const SwitchCase& c) { return std::string(c.name); }));

struct LayoutCase {
  const char* shape;
  bool wide;
};

class WideLayout : public MenuFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(WideLayout, OnlyTheVeryWideClassScalesTheBackgroundAndTheCanvas) {
  // Set before load, because the layout is chosen while the menu starts.
  gameSettings().screenAspectRatio = GetParam().shape;
  load();
  const Vec3 scale = m->backgroundImage->transform().localScale();
  const Vec2 reference = m->mainCanvasScaler->referenceResolution;
  if (GetParam().wide) {
    // The whole vector is compared, so the z scale of 0 counts as well as the 1.5 across and up.
    EXPECT_EQ(scale, Vec3(1.5f, 1.5f, 0));
    EXPECT_EQ(reference, Vec2(2200, 1080));
  } else {
    EXPECT_EQ(scale, Vec3(1));
    EXPECT_EQ(reference, Vec2(1280, 720));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WideLayout,
                         ::testing::Values(LayoutCase{"9/18", true}, LayoutCase{"", false},
                                           LayoutCase{"10/16", false}, LayoutCase{"3/4", false}),
                         test::namedBy([](const LayoutCase& c) {
                           return *c.shape ? std::string(c.shape) : std::string("no class");
                         }));

}  // namespace
}  // namespace rf::test
