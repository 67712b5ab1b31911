// The host bridge: the calls the game makes (placements, rewarded videos, handshakes, pages) and
// what it does with the host's answers.

#include <gtest/gtest.h>

#include <stdexcept>

#include "services/open_ad.h"
#include "services/open_ad_triggers.h"
#include "services/publisher_pages.h"
#include "services/services_fixture.h"
#include "support/case_names.h"

namespace rf {
namespace {

using engine::HostCall;
using test::ServicesFixture;
using Calls = std::vector<std::string>;

// Base of the suites below. The fixture's host_ records the calls that reach it, in order, and
// callNames gives their method names for comparison.
class HostBridge : public ServicesFixture {};

// --- OpenAD -------------------------------------------------------------------------------------

TEST_F(HostBridge, PlacementsAndVideosAreArgumentLessCallsOfTheirName) {
  bool rewarded = false;
  OpenAD& ad = OpenAD::Instance();
  EXPECT_EQ(&OpenAD::Instance(), &ad) << "one bridge for the run";
  // The flags stay on the game's side: whatever is passed here, the host gets the bare name.
  ad.ZTAD("OpenPaus", true);
  ad.ZTAD("OpenSet", true, true);
  ad.ADVideo("JavaAddCoin", [&] { rewarded = true; });
  // This form passes three strings on: the object that is to get the answer, the method to call on
  // it and the test value.
  OpenAD::ShowAD("SetPolicy", "policyEntry", "setPolicy", "-1");
  ASSERT_EQ(host_.calls().size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(host_.calls()[i].args.empty()) << i;
  EXPECT_EQ(callNames(), (Calls{"OpenPaus", "OpenSet", "JavaAddCoin", "SetPolicy"}));
  EXPECT_EQ(host_.calls()[3].args, (Calls{"policyEntry", "setPolicy", "-1"}));
  EXPECT_FALSE(rewarded) << "the bridge neither keeps nor runs a video's completion";
}

// A host whose calls all fail. One overload throws a standard exception and the other a plain int,
// so a bridge that caught only std::exception would let the second through.
class ThrowingHost final : public HostActivity {
 public:
  void call(std::string_view) override { throw std::runtime_error("no host activity"); }
  void call(std::string_view, const std::string&, const std::string&, const std::string&) override {
    throw 42;
  }
};

TEST_F(HostBridge, AFailingOrMissingHostIsSwallowed) {
  ThrowingHost throwing;
  // Takes a copy of the installed services and changes the host alone, so the others stay as the
  // fixture set them up.
  engine::Services s = engine::installedServices();
  s.host = &throwing;
  engine::installServices(s);
  EXPECT_NO_THROW(OpenAD::Instance().ZTAD("OpenPaus", false));
  EXPECT_NO_THROW(OpenAD::ShowAD("SetEmail", "a", "b", "c"));
  // The second half runs with no host at all. It also takes the pointer to the local throwing host
  // out of the services before that object goes out of scope.
  s.host = nullptr;
  engine::installServices(s);
  EXPECT_NO_THROW(OpenAD::Instance().ADVideo("JavaAddCoin", [] {}));
}

// --- ButtonOpenAD -------------------------------------------------------------------------------

const char* kButtonsScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "b1", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "button"}]},
    {"name": "b2", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "button"}]}]},
  {"name": "adButtons", "components": [{"type": "ButtonOpenAD", "buttons": [
    {"ztNames": "OpenWin", "mask": true, "showBanner": true,
     "button": ["@Canvas/b1", "@Canvas/b2"]},
    {"ztNames": "OpenLose", "button": ["@Canvas/b1"]}]}]}]})";

// Loads two buttons and one ButtonOpenAD with two groups. b1 is in both groups and b2 only in the
// first, so a release of b1 makes two calls and one of b2 makes one.
class AdButtons : public HostBridge {
 protected:
  AdButtons() { loadSceneText("buttons", kButtonsScene); }
  button& b(const char* name) {
    return *object(std::string("Canvas/") + name).getComponent<button>();
  }
};

TEST_F(AdButtons, AReleaseAsksForEveryGroupOfTheButtonAndAPressForNone) {
  b("b1").onPointerDown({});
  EXPECT_TRUE(host_.calls().empty());
  b("b1").onPointerUp({});
  EXPECT_EQ(callNames(), (Calls{"OpenWin", "OpenLose"}));
  // Clears the record so that the next comparison sees the calls of b2 alone.
  host_.clear();
  b("b2").onPointerDown({});
  b("b2").onPointerUp({});
  EXPECT_EQ(callNames(), Calls{"OpenWin"});
  for (const HostCall& c : host_.calls()) EXPECT_TRUE(c.args.empty()) << "the flags stay home";
}

TEST_F(AdButtons, TheListenersGoWithTheirComponent) {
  world_.destroy(&object("adButtons"));
  // The frame gives a destruction that is put off until then the chance to happen before the
  // listeners are counted.
  frames(1);
  // The button outlives the component, so a listener left on it would call into an object that is
  // gone.
  EXPECT_EQ(b("b1").touchUp.listenerCount(), 0u);
  b("b1").onPointerDown({});
  b("b1").onPointerUp({});
  EXPECT_TRUE(host_.calls().empty());
}

// --- JumpSceneOpenAD ----------------------------------------------------------------------------

struct PageCase {
  const char* name;
  const char* fields;          // the component's fields in the scene
  std::vector<Calls> perShow;  // the host's calls of each enabling, in turn
};

class PageAdverts : public HostBridge, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageAdverts, EachShowingAsksForItsPlacementsUnlessSwallowed) {
  const PageCase& c = GetParam();
  // The page starts inactive, so loading it does not count as a showing; the first one is the
  // setActive in the loop.
  loadSceneText("page", std::string(R"({"objects": [{"name": "page", "active": false,
    "components": [{"type": "JumpSceneOpenAD", )") +
                            c.fields + "}]}]}");
  Object& page = object("page");
  // The same object is shown again and again because the count of swallowed showings lives in the
  // component. A fresh page for each pass would start over.
  for (size_t i = 0; i < c.perShow.size(); ++i) {
    host_.clear();
    page.setActive(true);
    EXPECT_EQ(callNames(), c.perShow[i]) << "showing " << i + 1;
    page.setActive(false);
  }
}

// With isOpen and indexMax 2, gameUI is swallowed three times and calls from the fourth showing
// on, while lose is swallowed once whatever indexMax says. With paus and gameUI both set, paus
// takes the swallowing and gameUI calls at once. Without isOpen nothing is swallowed. The calls
// follow the component's order, not the scene's: set is written before playerDeath, yet
// PlayerDeath is called before OpenSet.
INSTANTIATE_TEST_SUITE_P(
    Flags, PageAdverts,
    ::testing::Values(PageCase{"gameUI swallows until the count exceeds indexMax",
                               R"("isOpen": true, "gameUI": true, "indexMax": 2)",
                               {{}, {}, {}, {"OpenGameUI"}, {"OpenGameUI"}}},
                      PageCase{"another flag is swallowed once",
                               R"("isOpen": true, "lose": true, "indexMax": 2)",
                               {{}, {"OpenLose"}}},
                      PageCase{"only the first set flag is swallowed",
                               R"("isOpen": true, "paus": true, "gameUI": true)",
                               {{"OpenGameUI"}, {"OpenPaus", "OpenGameUI"}}},
                      PageCase{"every flag in its fixed order",
                               R"("scene": true, "paus": true, "homePage": true, "gameUI": true,
                    "set": true, "playerDeath": true, "quit": true, "chapter": true,
                    "win": true, "lose": true, "difficultySelect": true)",
                               {{"OpenPlayScene", "OpenPaus", "HomePage", "OpenGameUI",
                                 "PlayerDeath", "OpenSet", "OpenQuit", "OpenChapter", "OpenWin",
                                 "OpenLose", "OpenDifficultySelect"}}},
                      PageCase{"no flag no call", R"("isOpen": true)", {{}, {}}}),
    test::byName);

// --- the publisher's entries --------------------------------------------------------------------

// The four entries as a menu carries them, each on an interface button; the mailbox's label
// holds its scene text until the host answers. TEST_VALUE is every entry's TestValue.
const char* kEntriesScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "mailEntry", "components": [{"type": "RectTransform"}, {"type": "UiButton"},
      {"type": "EmailManager", "EmailNum": "@Canvas/mailEntry/label", "TestValue": TEST_VALUE}],
     "children": [{"name": "label", "components": [{"type": "RectTransform"},
       {"type": "Text", "text": "scene text"}]}]},
    {"name": "moreGamesEntry", "components": [{"type": "RectTransform"}, {"type": "UiButton"},
      {"type": "MoreGameManager", "TestValue": TEST_VALUE}]},
    {"name": "policyEntry", "components": [{"type": "RectTransform"}, {"type": "UiButton"},
      {"type": "PolicyManager", "TestValue": TEST_VALUE}]},
    {"name": "cancelEntry", "components": [{"type": "RectTransform"}, {"type": "UiButton"},
      {"type": "ZhuxiaoManager", "TestValue": TEST_VALUE}]}]}]})";

const char* const kEntries[] = {"mailEntry", "moreGamesEntry", "policyEntry", "cancelEntry"};

// Loading is left to the test instead of the constructor, because the entries shake hands during
// the load and a test may first have to choose the value or make the host answer.
class Entries : public HostBridge {
 protected:
  // Loads the entries with `testValue` (absent: the components' own).
  void load(const char* testValue = nullptr) {
    std::string scene = kEntriesScene;
    // Replaces the marker wherever it stands, starting from the front each time; this ends because
    // the new text does not contain the marker. Its length is the 10 below. The marker has no
    // quotes in the scene, so they are added here, and without a value "-1" is written.
    for (size_t at; (at = scene.find("TEST_VALUE")) != std::string::npos;)
      scene.replace(at, 10, testValue ? "\"" + std::string(testValue) + "\"" : "\"-1\"");
    loadSceneText("entries", scene);
  }
  Object& entry(const char* name) { return object(std::string("Canvas/") + name); }
  std::string mailText() { return entry("mailEntry/label").getComponent<Text>()->text; }
};

TEST_F(Entries, EveryEntryShakesHandsWithItsNameItsAnswerAndItsTestValue) {
  load();
  // No frame has run yet: the load alone sends the four handshakes, in the order of the entries in
  // the scene.
  ASSERT_EQ(host_.calls().size(), 4u);
  const struct {
    const char* handshake;
    const char* entry;
    const char* answer;
  } expected[] = {{"SetEmail", "mailEntry", "setEmail"},
                  {"SetMoreGame", "moreGamesEntry", "setMoreGame"},
                  {"SetPolicy", "policyEntry", "setPolicy"},
                  {"SetZhuxiao", "cancelEntry", "setZhuxiao"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(host_.calls()[i].method, expected[i].handshake);
    EXPECT_EQ(host_.calls()[i].args, (Calls{expected[i].entry, expected[i].answer, "-1"}));
  }
}

// One value the host may answer with and what the entries must look like afterwards. When they are
// hidden the mailbox line keeps its scene text.
struct AnswerCase {
  const char* name;
  const char* testValue;  // what the host echoes
  bool hidden;            // every entry hidden
  const char* mailbox;    // the mailbox line then
};

class HostAnswers : public Entries, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HostAnswers, MinusOneHidesEveryEntryAndANameFillsTheMailbox) {
  const AnswerCase& c = GetParam();
  // Has to come before the load, because the handshakes it answers are sent while the scene loads.
  echoHandshakes();
  load(c.testValue);
  ::testing::internal::CaptureStderr();
  // The answers take effect in this frame, so the log is captured around it.
  frames(1);
  const std::string log = ::testing::internal::GetCapturedStderr();
  for (const char* name : kEntries) {
    EXPECT_EQ(entry(name).activeSelf(), !c.hidden) << name;
    // The log must hold the hiding line for an entry exactly when that entry is hidden, so a line
    // too many fails as well as a missing one.
    EXPECT_EQ(log.find(std::string("隐藏") + name) != std::string::npos, c.hidden) << log;
  }
  EXPECT_EQ(mailText(), c.mailbox);
}

// Hiding takes exactly "-1". The value with a space in front is not trimmed: it goes into the
// mailbox line like a name, space included, and so does "1".
INSTANTIATE_TEST_SUITE_P(
    Values, HostAnswers,
    ::testing::Values(AnswerCase{"minus one", "-1", true, "scene text"},
                      AnswerCase{"a name", "support", false, "客服邮箱：support@ragflip.example"},
                      AnswerCase{"one", "1", false, "客服邮箱：1@ragflip.example"},
                      AnswerCase{"minus one padded", " -1", false,
                                 "客服邮箱： -1@ragflip.example"}),
    test::byName);

TEST_F(Entries, WithoutAnAnswerAnEntryKeepsItsSceneState) {
  load();
  // The host only records here and sends nothing back, so the frames pass without an answer
  // although the test value is "-1".
  frames(3);
  for (const char* name : kEntries) EXPECT_TRUE(entry(name).activeSelf()) << name;
  EXPECT_EQ(mailText(), "scene text");
}

TEST_F(Entries, AnAnswerToAnUnknownMethodOrObjectIsIgnoredWithALogLine) {
  load();
  ::testing::internal::CaptureStderr();
  // The first message has a real object and a wrong method, the second a real method and a wrong
  // object. Both carry "-1", which would hide the mail entry if it got through.
  world_.postMessage("mailEntry", "setMail", "-1");
  world_.postMessage("mailBox", "setEmail", "-1");
  frames(1);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("mailEntry.setMail"), std::string::npos) << log;
  EXPECT_NE(log.find("mailBox.setEmail"), std::string::npos) << log;
  EXPECT_TRUE(entry("mailEntry").activeSelf());
  EXPECT_EQ(mailText(), "scene text");
}

// An entry of the menu with the handshake it sends when enabled and the host call its click makes.
struct PageEntryCase {
  const char* name;
  const char* entry;
  const char* handshake;
  const char* page;  // the click's host call
};

class PageEntries : public Entries, public ::testing::WithParamInterface<PageEntryCase> {};

TEST_P(PageEntries, ShakeHandsOnEveryEnablingButListenForClicksOnce) {
  const PageEntryCase& c = GetParam();
  load();
  Object& e = entry(c.entry);
  // Two rounds of off and on after the load make three enablings, hence three handshakes. A
  // listener added each time would make one click open the page three times.
  for (int i = 0; i < 2; ++i) {
    e.setActive(false);
    e.setActive(true);
  }
  EXPECT_EQ(host_.count(c.handshake), 3u);
  UiButton& b = *e.getComponent<UiButton>();
  EXPECT_EQ(b.onClick.listenerCount(), 1u);
  host_.clear();
  b.onPointerClick({});
  EXPECT_EQ(callNames(), Calls{c.page});
  EXPECT_TRUE(host_.calls()[0].args.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PageEntries,
    ::testing::Values(PageEntryCase{"more games", "moreGamesEntry", "SetMoreGame", "MoreGame"},
                      PageEntryCase{"privacy policy", "policyEntry", "SetPolicy", "Policy"},
                      PageEntryCase{"account cancellation", "cancelEntry", "SetZhuxiao",
                                    "Zhuxiao"}),
    test::byName);

TEST_F(Entries, TheMailboxShakesHandsOnEveryEnablingAndCannotBeClicked) {
  load();
  Object& mail = entry("mailEntry");
  mail.setActive(false);
  mail.setActive(true);
  // One handshake comes from the load and one from switching the entry on again.
  EXPECT_EQ(host_.count("SetEmail"), 2u);
  // The scene does not disable this button, so the mailbox component does it itself.
  EXPECT_FALSE(mail.getComponent<UiButton>()->enabled());
}

// --- ReturnHome ---------------------------------------------------------------------------------

TEST_F(HostBridge, ReturnHomeLoadsTheMenu) {
  writeAsset("scenes/menu.json", R"({"objects": [{"name": "menuCamera"}]})");
  writeAsset("scenes/level2.json", R"({"objects": [{"name": "home",
    "components": [{"type": "ReturnHome"}]}]})");
  // The order in this list gives the scenes their numbers: menu is 0 and level2 is 1, which is the
  // scene loaded below.
  writeAsset("scenes/build.json", R"({"scenes": ["menu", "level2"]})");
  world_.loadBuildOrder();
  world_.loadSceneNow(1);
  ASSERT_EQ(world_.sceneName(), "level2");
  // The method is found by this exact spelling, so renaming it would break the scenes that call
  // it. The result tells that the message found its target; the scene itself is checked after a
  // frame.
  EXPECT_TRUE(world_.sendMessage("home", "LoadScence", ""));
  frames(1);
  EXPECT_EQ(world_.sceneName(), "menu");
}

}  // namespace
}  // namespace rf
