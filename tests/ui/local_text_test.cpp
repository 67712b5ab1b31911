/*
 * Checks that text labels show the wording of the selected language, both when their object is
 * enabled and when the language changes later. The fixture fills the shared LocalizationDic, a
 * test sets the shared isChinesization flag, and make() builds an object whose localizer then
 * rewrites its labels. The flag has to be set before make(), because the labels are worded during
 * that call. Further tests cover texts built in code with numbered arguments, relabelAll() after a
 * switch, and the mapping from language codes.
 */
#include "ui/local_text.h"

#include <gtest/gtest.h>

#include "services/common_const.h"
#include "services/json_data_manager.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

class LocalTextTest : public test::WorldFixture {
 protected:
  // In each list index 0 is the Chinese wording and index 1 the other language. "single" lacks
  // index 1 and "empty" has neither, to reach the fallbacks. The tests expect lookups in group 0,
  // so "other" in group 1 counts as having no entry.
  LocalTextTest() {
    JsonDataManager::Instance().LocalizationDic = {{0,
                                                    {{"title", {"标题", "Title"}},
                                                     {"play", {"开始", "Play"}},
                                                     {"single", {"只有"}},
                                                     {"empty", {}}}},
                                                   {1, {{"other", {"别的", "Other"}}}}};
  }
  // Both singletons outlive the fixture, so a table or language left behind would leak into the
  // next test.
  ~LocalTextTest() override {
    JsonDataManager::Instance().LocalizationDic.clear();
    CommonConst::Instance().isChinesization = false;
  }

  // The pointers do not own the components. `local` has the base type, so it can hold a LocalText2
  // as well.
  struct Labels {
    Text* text;
    TextMeshUI* meshUI;
    TextMesh* mesh;
    LocalText* local;
  };

  // An object named `name` carrying all three labels with `labelText`, created with the
  // localizer of the type given.
  template <class L>
  Labels make(const std::string& name, const std::string& labelText) {
    Object* o = world_.createObject(name);
    // The object stays inactive until the labels have their text and the localizer is added, so
    // setActive(true) finds everything ready. Adding the localizer to an active object could have
    // it run too early.
    o->setActive(false);
    Labels l{o->addComponent<Text>(), o->addComponent<TextMeshUI>(), o->addComponent<TextMesh>(),
             nullptr};
    l.text->text = l.meshUI->text = l.mesh->text = labelText;
    l.local = o->addComponent<L>();
    o->setActive(true);
    return l;
  }
};

// With byLabel false the key is objectName, otherwise it is labelText. Where no wording is found,
// expected equals labelText.
struct Case {
  const char* name;
  bool byLabel;  // LocalText2
  const char* objectName;
  const char* labelText;
  bool chinese;
  const char* expected;
};

class LocalTextCaseTest : public LocalTextTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LocalTextCaseTest, EveryLabelOfTheObjectTakesTheWordingOfTheLanguage) {
  const Case& c = GetParam();
  CommonConst::Instance().isChinesization = c.chinese;
  Labels l = c.byLabel ? make<LocalText2>(c.objectName, c.labelText)
                       : make<LocalText>(c.objectName, c.labelText);
  EXPECT_EQ(l.text->text, c.expected);
  EXPECT_EQ(l.meshUI->text, c.expected);
  EXPECT_EQ(l.mesh->text, c.expected);
  EXPECT_EQ(l.local->isChinesization, c.chinese);
  // The localizer must have found the labels on its own object, as make() never hands them over.
  EXPECT_EQ(l.local->localText.get(), l.text);
  EXPECT_EQ(l.local->localTextMeshUI.get(), l.meshUI);
  EXPECT_EQ(l.local->localTextMesh.get(), l.mesh);
}

// An entry too short for the language counts like a missing one: "single" gives its only wording
// in Chinese but leaves the label alone otherwise. ByLabelIgnoresTheName names the object "title",
// a valid key, to show that only the label's text is looked up.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalTextCaseTest,
    ::testing::Values(
        Case{"ByNameOtherLanguage", false, "title", "scene text", false, "Title"},
        Case{"ByNameChinese", false, "title", "scene text", true, "标题"},
        Case{"ByNameNoEntry", false, "nothing", "scene text", false, "scene text"},
        Case{"ByNameOtherScene", false, "other", "scene text", false, "scene text"},
        Case{"OneWordingOtherLanguage", false, "single", "scene text", false, "scene text"},
        Case{"OneWordingChinese", false, "single", "scene text", true, "只有"},
        Case{"EmptyEntry", false, "empty", "scene text", true, "scene text"},
        Case{"ByLabelOtherLanguage", true, "anything", "play", false, "Play"},
        Case{"ByLabelChinese", true, "anything", "play", true, "开始"},
        Case{"ByLabelIgnoresTheName", true, "title", "scene text", false, "scene text"},
        Case{"ByLabelOneWording", true, "x", "single", false, "single"}),
    test::byName);

TEST_F(LocalTextTest, WithAnEmptyTableEveryLabelKeepsItsText) {
  // Cleared after the fixture filled it and before make(), so that "title" and "play", normally
  // valid keys, find nothing.
  JsonDataManager::Instance().LocalizationDic.clear();
  Labels a = make<LocalText>("title", "kept");
  Labels b = make<LocalText2>("x", "play");
  EXPECT_EQ(a.text->text, "kept");
  EXPECT_EQ(b.mesh->text, "play");
}

// The two labels hold different keys and the third kind of label is absent, so its pointer must
// stay empty. textName holds a single string, so it cannot serve as the key of both labels.
TEST_F(LocalTextTest, LocalText2KeysEachLabelByItsOwnText) {
  Object* o = world_.createObject("mixed");
  o->setActive(false);
  auto* text = o->addComponent<Text>();
  auto* mesh = o->addComponent<TextMesh>();
  text->text = "play";
  mesh->text = "title";
  auto* local = o->addComponent<LocalText2>();
  o->setActive(true);
  EXPECT_EQ(text->text, "Play");
  EXPECT_EQ(mesh->text, "Title");
  EXPECT_EQ(local->textName, "title") << "the key of the last label looked up";
  EXPECT_FALSE(local->localTextMeshUI);
}

TEST_F(LocalTextTest, LocalTextTakesTheObjectsNameAsItsKey) {
  Labels l = make<LocalText>("play", "x");
  EXPECT_EQ(l.local->textName, "play");
  EXPECT_EQ(l.text->text, "Play");
}

// Texts the game's code builds: the wording in the selected language, the fallback without an
// entry, and the numbered arguments.
TEST_F(LocalTextTest, CodeBuiltTextsTakeTheWordingAndTheirArguments) {
  JsonDataManager::Instance().LocalizationDic[0]["short"] = {"短了 {0} 米", "{0} m short"};
  // Covers braces that are not usable arguments. With a and b, "{1}{0}{x}{" becomes "ba{x}{", and
  // "{2} {} {1}" becomes "{2} {} b", because there is no argument 2.
  JsonDataManager::Instance().LocalizationDic[0]["odd"] = {"{1}{0}{x}{", "{2} {} {1}"};
  struct Case {
    bool chinese;
    const char* key;
    // The array behind this list lives only as long as the object its braces initialize, here
    // `cases`; a copy kept longer would dangle.
    std::initializer_list<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {false, "short", {"1.5"}, "1.5 m short"},
      {true, "short", {"1.5"}, "短了 1.5 米"},
      {false, "nothing", {"2"}, "fallback 2"},
      {false, "single", {}, "fallback {0}"},  // no element for the language
      {true, "odd", {"a", "b"}, "ba{x}{"},
      {false, "odd", {"a", "b"}, "{2} {} b"},
      {false, "short", {}, "{0} m short"},
  };
  for (const Case& c : cases) {
    CommonConst::Instance().isChinesization = c.chinese;
    // Arguments go into the fallback too: "nothing" has no entry, so "fallback {0}" with 2 gives
    // "fallback 2". A placeholder without an argument stays as written.
    EXPECT_EQ(localFormat(c.key, "fallback {0}", c.args), c.expected) << c.key;
  }
  CommonConst::Instance().isChinesization = true;
  EXPECT_EQ(localWords("play", "x"), "开始");
  EXPECT_EQ(localWords("nothing", "x"), "x");
}

// The language switch: every localized label, shown or hidden, follows it and comes back; a
// text the code wrote into a LocalText2 label since becomes its key.
TEST_F(LocalTextTest, ARelabelFollowsTheLanguageBothWaysAndKeepsEachLabelsKey) {
  CommonConst::Instance().isChinesization = true;
  Labels byLabel = make<LocalText2>("x", "play");
  Labels byName = make<LocalText>("title", "scene text");
  Labels hidden = make<LocalText2>("y", "title");
  // Hidden only after make() has worded it, so the steps below check that relabelling also reaches
  // inactive objects.
  hidden.text->object().setActive(false);
  Labels none = make<LocalText2>("z", "no entry");
  ASSERT_EQ(byLabel.text->text, "开始");

  struct Step {
    bool chinese;
    const char *byLabel, *byName, *hidden;
  };
  for (const Step& step :
       {Step{false, "Play", "Title", "Title"}, Step{true, "开始", "标题", "标题"},
        Step{false, "Play", "Title", "Title"}}) {
    CommonConst::Instance().isChinesization = step.chinese;
    // By now the LocalText2 label shows "开始", which is not a key, so the switch works only if the
    // localizer remembers "play" from before.
    relabelAll();
    EXPECT_EQ(byLabel.text->text, step.byLabel);
    EXPECT_EQ(byLabel.mesh->text, step.byLabel);
    EXPECT_EQ(byName.meshUI->text, step.byName);
    EXPECT_EQ(hidden.text->text, step.hidden);
    EXPECT_EQ(none.text->text, "no entry");
    EXPECT_EQ(byLabel.local->isChinesization, step.chinese);
  }

  byLabel.text->text = "title";  // the code writes another key
  CommonConst::Instance().isChinesization = true;
  // Only the Text was overwritten. Its new content "title" differs from the wording last put there
  // and becomes its key, while the mesh still shows "Play" and keeps the key "play".
  relabelAll();
  EXPECT_EQ(byLabel.text->text, "标题");
  EXPECT_EQ(byLabel.mesh->text, "开始") << "each label has its own key";
}

// Two- and three-letter codes both count as Chinese, and the empty string and "z" check input too
// short to hold "zh".
TEST(CommonConstTest, ChineseForEveryZhLanguageOnly) {
  struct Case {
    const char* code;
    bool chinese;
  };
  for (const Case& c : {Case{"zh", true}, Case{"zho", true}, Case{"en", false}, Case{"", false},
                        Case{"z", false}, Case{"ja", false}})
    EXPECT_EQ(CommonConst::chineseFor(c.code), c.chinese) << c.code;
}

}  // namespace
}  // namespace rf
