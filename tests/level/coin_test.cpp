// The level's coin (spin and collection) and the self-contained pop-up panel.

#include <cmath>

#include "level/level_fixture.h"
#include "level/local_coin_mng.h"
#include "support/case_names.h"

namespace rf::test {
namespace {

using CoinTest = LevelFixture;

TEST_F(CoinTest, TheMeshSpinsAboutTheCoinsUprightAxisInGameTime) {
  load();
  coin& c = *m->levelCoinObject;
  EXPECT_EQ(c.meshObjectT, &object("levelCoinObject/coinMesh").transform()) << "child 0 by default";
  // Moves the mesh off the axis, because at the coin's own position a turn would leave its
  // position unchanged and there would be no angle to read.
  c.meshObjectT->setLocalPosition({0.5f, 0, 0});
  const Vec3 centre = c.transform().position();
  time().setTimeScale(1);
  frames(30, 1.0f / 60);  // half a second at 90 degrees a second
  const Vec3 offset = c.meshObjectT->position() - centre;
  // A positive turn about +y carries +x toward -z, so z is negated: after 45 degrees the offset is
  // about (0.354, 0, -0.354), and atan2(0.354, 0.354) gives 45.
  EXPECT_NEAR(std::atan2(-offset.z, offset.x) * kRadToDeg, 45, 0.01) << "turned about +y";
  EXPECT_NEAR(offset.y, 0, 1e-5);
  EXPECT_EQ(c.transform().position(), centre) << "the coin itself stays";
  time().setTimeScale(0);
  frames(10);
  EXPECT_EQ(c.meshObjectT->position() - centre, offset) << "paused";
}

TEST_F(CoinTest, CollectingCountsOneCoinForTheGameOnly) {
  // A stored total unlike the game's count, so that a coin added to the wrong one shows up.
  stats().coinCount = 20;
  load();
  coin& c = *m->levelCoinObject;
  ASSERT_TRUE(c.object().activeSelf());
  c.get();
  c.get();  // a second body part in the same step
  EXPECT_EQ(m->coinCount, 1);
  EXPECT_EQ(m->coinCountText->text, "1");
  EXPECT_FALSE(c.object().activeSelf());
  EXPECT_EQ(m->coinParticle->transform().position(), c.transform().position());
  EXPECT_EQ(m->coinParticle->playCount(), 1u);
  EXPECT_EQ(stats().coinCount, 20) << "banked with the game";
  // log_ is the settings store the fixture installs; a missing key means that collecting wrote no
  // total to it.
  EXPECT_FALSE(log_.store.hasKey("coinCount"));
}

// The panel on a scene of its own: three notice lines, a separator and a counter.
class CoinPanel : public LevelFixture {
 protected:
  // Call this first in each test: until then panel is null, and lines() dereferences it. The scene
  // owns the panel.
  localCoinMng& loadPanel() {
    Json scene = {{"objects",
                   {{{"name", "panel"},
                     {"components",
                      {{{"type", "localCoinMng"},
                        {"coinTxt", "@panel/coinTxt"},
                        {"line", "@panel/line"},
                        {"notificTxt", {"@panel/n0", "@panel/n1", "@panel/n2"}},
                        {"hideSpeed", 2}}}},
                     {"children",
                      {text("coinTxt"), ui("line", {}, {{{"type", "Image"}}}), text("n0"),
                       text("n1"), text("n2")}}}}}};
    loadSceneText("panel", scene.dump());
    frames(1);
    panel = object("panel").getComponent<localCoinMng>().get();
    return *panel;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (auto& t : panel->notificTxt) out.push_back(t->text);
    return out;
  }
  localCoinMng* panel = nullptr;
};

struct NoticeCase {
  std::string name;
  int flipCount;
  float height, distance;
  std::vector<std::string> lines;
  int coins;
  // "0" differs from "": the landing was counted but earned nothing.
  std::string counter;  // the panel's coin label afterwards ("" when untouched)
  float lineAlpha;      // the separator's
};

class Notices : public CoinPanel, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(Notices, TurnALandingIntoLinesAndCoins) {
  const NoticeCase& c = GetParam();
  localCoinMng& p = loadPanel();
  EXPECT_EQ(p.line->color.a, 0) << "hidden before the first notice";
  p.scoreIncrement(c.flipCount, c.height, c.distance);
  EXPECT_EQ(lines(), c.lines);
  EXPECT_EQ(p.coinCount, c.coins);
  EXPECT_EQ(p.coinTxt->text, c.counter);
  EXPECT_EQ(p.line->color.a, c.lineAlpha);
  // The fade is scheduled only when the first line has text. Four somersaults show the separator
  // and a "0" without scheduling one.
  EXPECT_EQ(p.isInvoking("hideNotificStart"), !c.lines[0].empty());
}

// Coins are the sum of the lines: 9 + 1 + 1 = 11 for the triple. Height 2 and distance 8 earn
// their lines, while 5 and 3 do not. A height of exactly 0.5 or a single flip leaves the whole
// panel untouched, even at distance 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, Notices,
    ::testing::Values(
        NoticeCase{"triple low and far",
                   3,
                   2,
                   8,
                   {"Triple flip + 9", "Height + 1", "Distance + 1"},
                   11,
                   "11",
                   1},
        NoticeCase{"double high and near", 2, 5, 3, {"Double flip + 3", "", ""}, 3, "3", 1},
        NoticeCase{"four somersaults high and near", 4, 5, 3, {"", "", ""}, 0, "0", 1},
        NoticeCase{"double at the height bound", 2, 0.5f, 9, {"", "", ""}, 0, "", 0},
        NoticeCase{"single", 1, 2, 9, {"", "", ""}, 0, "", 0}),
    byName);

TEST_F(CoinPanel, NoticesFadeOutThreeSecondsLaterAndASecondNoticeRestartsThePanel) {
  localCoinMng& p = loadPanel();
  time().setTimeScale(1);
  p.scoreIncrement(3, 2, 8);
  frames(60);
  p.scoreIncrement(2, 5, 3);  // within 3 s: the fade is scheduled anew
  // The shorter notice also empties the two lines that the first one had filled.
  EXPECT_EQ(lines(), (std::vector<std::string>{"Double flip + 3", "", ""}));
  frames(150);
  // This is 150 frames after the second notice but 210 after the first. The fade is due within 190
  // frames of a notice, so a surviving first schedule would have fired by now.
  EXPECT_FALSE(p.isHide) << "not yet due";
  EXPECT_EQ(p.line->color.a, 1);
  frames(40);  // due; alpha falls by 2 a second
  EXPECT_TRUE(p.isHide);
  EXPECT_LT(p.notificTxt[0]->color.a, 1);
  // From alpha 1 at 2 a second the fade lasts half a second; its end empties the lines and resets
  // isHide.
  frames(40);
  EXPECT_FALSE(p.isHide);
  EXPECT_EQ(lines(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(p.line->color.a, 0);
  // Coins add up across notices and outlast the fade: 11 + 3 = 14.
  EXPECT_EQ(p.coinCount, 14);
  // Without arguments it adds a single coin and no landing is judged.
  p.scoreIncrement();
  EXPECT_EQ(p.coinTxt->text, "15");
  p.clear();
  EXPECT_EQ(p.coinCount, 0);
  EXPECT_EQ(p.coinTxt->text, "0");
}

}  // namespace
}  // namespace rf::test
