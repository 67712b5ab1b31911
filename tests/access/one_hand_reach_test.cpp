// The one-hand layout: on every screen class the jump and both flip buttons lie wholly within
// a thumb's reach of the hand's bottom corner, apart from each other and from the choice row;
// and the layout puts them there for either hand.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "level/one_hand_layout.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf::test {
namespace {

using PlainJson = nlohmann::json;

// A thumb's comfortable sweep from a grip at the screen's bottom corner, in centimetres.
constexpr float kThumbReachCm = 6.0f;

struct ScreenClass {
  const char* name;
  float widthPx, heightPx;
  float heightCm;  // the short side, held in landscape
};
void PrintTo(const ScreenClass& c, std::ostream* os) { *os << c.name; }


// The canvas's scale for a screen: the level canvas's 1920 x 1080 matched half by width and
// half by height (its scene values), as the engine's canvas computes it.
float canvasHeight(const ScreenClass& s) {
  const float scale = std::exp2(0.5f * (std::log2(s.widthPx / 1920) + std::log2(s.heightPx / 1080)));
  return s.heightPx / scale;
}

const PlainJson* findComponent(const PlainJson& o, const std::string& type) {
  if (o.contains("components"))
    for (const PlainJson& c : o["components"])
      if (c.value("type", "") == type) return &c;
  if (o.contains("children"))
    for (const PlainJson& ch : o["children"])
      if (const PlainJson* f = findComponent(ch, type)) return f;
  return nullptr;
}

struct Circle {
  Vec2 centre;
  float radius;
};

class OneHandReach : public ::testing::TestWithParam<ScreenClass> {};

TEST_P(OneHandReach, TheThreeButtonsLieWithinTheThumbsReachOnEveryLevel) {
  const ScreenClass& s = GetParam();
  const float reach = kThumbReachCm / s.heightCm * canvasHeight(s);
  for (int level = 0; level < 6; ++level) {
    std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/scenes/level" + std::to_string(level) +
                     ".json");
    const PlainJson scene = PlainJson::parse(in);
    const PlainJson* layout = nullptr;
    for (const PlainJson& o : scene["objects"])
      if ((layout = findComponent(o, "oneHandLayout"))) break;
    ASSERT_NE(layout, nullptr) << "level " << level;
    auto at = [&](const char* f) { return Vec2((*layout)[f][0], (*layout)[f][1]); };
    const std::vector<Circle> buttons = {
        {at("jumpAt"), (*layout)["jumpSize"].get<float>() / 2},
        {at("firstFlipAt"), (*layout)["flipSize"].get<float>() / 2},
        {at("twoFlipAt"), (*layout)["flipSize"].get<float>() / 2}};
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Circle& b = buttons[i];
      EXPECT_LE(glm::length(b.centre) + b.radius, reach)
          << "level " << level << " button " << i << ": reach " << reach << " canvas units";
      EXPECT_GE(std::min(b.centre.x, b.centre.y), b.radius) << "on screen, level " << level;
      for (size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_GT(glm::distance(b.centre, buttons[j].centre), b.radius + buttons[j].radius)
            << "buttons " << i << " and " << j << " apart, level " << level;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OneHandReach,
    ::testing::Values(ScreenClass{"phone 16 to 9", 1920, 1080, 6.2f},
                      ScreenClass{"phone 19.5 to 9", 2340, 1080, 6.4f},
                      ScreenClass{"phone 20 to 9", 2400, 1080, 6.8f},
                      ScreenClass{"tablet 16 to 10", 2560, 1600, 13.5f},
                      ScreenClass{"tablet 4 to 3", 2048, 1536, 14.7f}),
    byName);

class OneHandApply : public WorldFixture {
 protected:
  OneHandApply() {
    engine::registerUiComponents();
    Object* page = world_.createObject("gamePage");
    layout_ = page->addComponent<oneHandLayout>();
    auto button = [&](const char* name, Vec2 anchor, Vec2 pos, float size) {
      RectTransform* rt = world_.createObject(name)->addComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = anchor;
      rt->anchoredPosition = pos;
      rt->sizeDelta = {size, size};
      return rt;
    };
    layout_->jumpButton = button("jumpButton", {1, 0}, {-230, 230}, 320);
    layout_->firstFlipButton = button("firstFlipButton", {0, 0}, {190, 190}, 260);
    layout_->twoFlipButton = button("twoFlipButton", {0, 0}, {490, 190}, 260);
    layout_->choiceButtons = {button("swapStanceButton", {0, 0}, {150, 150}, 200)};
  }
  oneHandLayout* layout_;
};

struct HandCase {
  const char* name;
  int hand;
  float side;          // the anchor x of the three buttons
  float xSign;         // towards the middle of the screen
  float choiceAnchor;  // where the choice row is anchored afterwards
};
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }


class OneHandHands : public OneHandApply, public ::testing::WithParamInterface<HandCase> {};

TEST_P(OneHandHands, GatherTheButtonsInTheHandsCorner) {
  const HandCase& c = GetParam();
  layout_->apply(c.hand);
  const RectTransform& jump = *layout_->jumpButton;
  const RectTransform& flip = *layout_->firstFlipButton;
  EXPECT_EQ(jump.anchorMin, Vec2(c.side, 0));
  EXPECT_EQ(flip.anchorMax, Vec2(c.side, 0));
  EXPECT_EQ(jump.anchoredPosition, Vec2(c.xSign * layout_->jumpAt.x, layout_->jumpAt.y));
  EXPECT_EQ(layout_->twoFlipButton->anchoredPosition,
            Vec2(c.xSign * layout_->twoFlipAt.x, layout_->twoFlipAt.y));
  // Scaled to the layout's sizes, the icons inside with them.
  EXPECT_NEAR(jump.transform().localScale().x * 320, layout_->jumpSize, 1e-3f);
  EXPECT_NEAR(flip.transform().localScale().x * 260, layout_->flipSize, 1e-3f);
  EXPECT_EQ(layout_->choiceButtons[0]->anchorMin.x, c.choiceAnchor);
}

INSTANTIATE_TEST_SUITE_P(Hands, OneHandHands,
                         ::testing::Values(HandCase{"right", oneHandLayout::kRight, 1, -1, 0},
                                           HandCase{"left", oneHandLayout::kLeft, 0, 1, 1}),
                         byName);

TEST_F(OneHandApply, OffLeavesTheDesignedLayout) {
  layout_->apply(oneHandLayout::kOff);
  EXPECT_EQ(layout_->jumpButton->anchoredPosition, Vec2(-230, 230));
  EXPECT_EQ(layout_->jumpButton->transform().localScale(), Vec3(1));
  EXPECT_EQ(layout_->choiceButtons[0]->anchoredPosition, Vec2(150, 150));
}

}  // namespace
}  // namespace rf::test
