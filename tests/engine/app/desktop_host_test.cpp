/*
 * Checks how the desktop answers the calls a game makes to its phone host: rewards, handshakes and
 * page links. A DesktopHost is built from content/host.json and two callbacks, one posting
 * messages into the test world and one recording addresses. Messages reach a component's
 * registered methods on the next frame, so tests run a frame between a call and its check, while
 * pages open inside the call. The last test covers the RecordingHost, which keeps calls and lets a
 * hook look at them.
 */
#include "engine/app/desktop_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/app/recording_host.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

class rewardProbe : public Component {
  RF_COMPONENT(rewardProbe)
 public:
  // Only methods registered here can be reached by name from a message. The setMoreGame handler
  // keeps its values in order, so a doubled answer would show up as an extra entry.
  rewardProbe() {
    registerMethod("AddCoin", std::function<void()>([this] { ++coins; }));
    registerMethod("setMoreGame", std::function<void(const std::string&)>(
                                      [this](const std::string& v) { answers.push_back(v); }));
  }
  // Public, but never registered: no host message may reach it.
  void UnLockLevel() { ++unlocked; }
  int coins = 0;
  int unlocked = 0;
  std::vector<std::string> answers;
};

std::string shippedHostFile() {
  std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/content/host.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class DesktopHostTest : public test::WorldFixture {
 protected:
  // Every test starts from the shipped file. A test that wants other contents must write them
  // before calling makeHost, which is where the file is read.
  DesktopHostTest() { writeAsset("content/host.json", shippedHostFile()); }

  // The callbacks capture the fixture, so a host must not outlive its test. The address callback
  // returns true, as if the page had opened, and no browser is started.
  engine::DesktopHost makeHost() {
    return engine::DesktopHost(
        engine::HostConfig::load(),
        [this](std::string o, std::string m, std::string v) {
          world_.postMessage(std::move(o), std::move(m), std::move(v));
        },
        [this](std::string_view url) {
          urls_.emplace_back(url);
          return true;
        });
  }
  // Messages find their target by object name, so the name given here has to be the one the host
  // file or the call uses.
  rewardProbe& probeOn(const char* name) {
    return *world_.createObject(name)->addComponent<rewardProbe>();
  }
  std::vector<std::string> urls_;
};

TEST_F(DesktopHostTest, ARewardedVideoPaysOutThroughTheRegisteredMethodOnly) {
  loadSceneText("empty", R"({"objects": []})");
  rewardProbe& adHelper = probeOn("AdHelper");
  rewardProbe& menu = probeOn("menuManager");
  engine::DesktopHost host = makeHost();

  host.call("JavaAddCoin");
  EXPECT_EQ(adHelper.coins, 0) << "answers come with the next frame, not inside the call";
  frames(1);
  EXPECT_EQ(adHelper.coins, 1);

  // menuManager here has UnLockLevel as a plain member only: the reward cannot reach it.
  host.call("JavaUnLockLevel");
  frames(1);
  EXPECT_EQ(menu.unlocked, 0);
  EXPECT_EQ(adHelper.coins, 1);

  host.call("OpenPlayScene");  // an advert placement: nothing to show
  host.call("MoreGame");
  frames(1);
  EXPECT_EQ(adHelper.coins, 1);
  // MoreGame adds no address, so the shipped file gives it no page; OnlyTheListedPagesOpen shows
  // the same call opening one that is listed.
  EXPECT_TRUE(urls_.empty());
}

TEST_F(DesktopHostTest, HandshakesAnswerAsAPhoneWithoutAdverts) {
  loadSceneText("empty", R"({"objects": []})");
  engine::DesktopHost host = makeHost();
  struct Case {
    const char* handshake;
    const char* answer;
  } cases[] = {
      {"SetMoreGame", "-1"}, {"SetZhuxiao", "-1"}, {"SetPolicy", "1"}, {"SetEmail", "support"}};
  for (const Case& c : cases) {
    rewardProbe& entry = probeOn(c.handshake);
    // The arguments are the object to answer, its method and a value. SetPolicy passes "-1" yet
    // receives "1", so the answer is not an echo of that value.
    host.call(c.handshake, c.handshake, "setMoreGame", "-1");
    frames(1);
    EXPECT_EQ(entry.answers, std::vector<std::string>{c.answer}) << c.handshake;
  }

  host.call("Policy");
  EXPECT_EQ(urls_, std::vector<std::string>{"https://ragflip.example/privacypolicy"});
}

TEST_F(DesktopHostTest, OnlyTheListedPagesOpen) {
  writeAsset("content/host.json", R"({"rewards": {}, "answers": {},
      "pages": {"MoreGame": "https://ragflip.example/more"}})");
  engine::DesktopHost host = makeHost();
  host.call("Policy");
  host.call("MoreGame");
  EXPECT_EQ(urls_, std::vector<std::string>{"https://ragflip.example/more"});

  writeAsset("content/host.json", R"({"rewards": {}, "answers": {}})");
  engine::DesktopHost bare = makeHost();
  // Both hosts append to the same list, so the first one's address has to go before the second is
  // checked.
  urls_.clear();
  bare.call("Policy");
  bare.call("MoreGame");
  EXPECT_TRUE(urls_.empty()) << "a host without pages opens nothing";
}

TEST_F(DesktopHostTest, AMalformedHostFileNamesThePlace) {
  writeAsset("content/host.json", R"({"rewards": {"JavaAddCoin": {"object": 3}}})");
  try {
    engine::HostConfig::load();
    // FAIL records the failure and returns from the test instead of throwing, so the handler below
    // sees only what load threw.
    FAIL() << "expected a ContentError";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file, "content/host.json");
    EXPECT_EQ(e.place, "/rewards/JavaAddCoin/object");
    EXPECT_EQ(e.kind, ContentErrorKind::WrongType);
  }
}

TEST(RecordingHost, RecordsEveryCallAndAnswersWhenTold) {
  engine::RecordingHost host;
  std::vector<std::string> answered;
  // The hook answers only calls with three arguments: JavaAddCoin has none and is recorded without
  // an answer, while SetEmail gives "email.setEmail".
  host.onCall = [&](const engine::HostCall& c) {
    if (c.args.size() == 3) answered.push_back(c.args[0] + "." + c.args[1]);
  };
  host.call("JavaAddCoin");
  host.call("SetEmail", "email", "setEmail", "-1");
  // This has to be an ASSERT, because the next line indexes the second call and would read out of
  // bounds if it were absent.
  ASSERT_EQ(host.calls().size(), 2u);
  EXPECT_EQ(host.calls()[1].args, (std::vector<std::string>{"email", "setEmail", "-1"}));
  EXPECT_EQ(host.count("JavaAddCoin"), 1u);
  EXPECT_EQ(answered, std::vector<std::string>{"email.setEmail"});
}

}  // namespace
}  // namespace rf
