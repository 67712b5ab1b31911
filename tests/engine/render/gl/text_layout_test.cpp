/*
 * Tests how text becomes positioned glyph quads, how glyphs are kept in atlas pages, and how laid
 * out labels are reused between frames. The fixture owns one TextEngine per test, so the atlas
 * starts empty and fills as the test lays out text; several tests rely on that order. Quads are in
 * the rectangle's units with y growing upwards, so a lower line has smaller y values. The label
 * cache tests build on the same fixture and compare a cached layout with a fresh one from the same
 * engine.
 */
#include "engine/render/gl/text_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/render_module.h"
#include "support/case_names.h"

namespace rf::engine::gl {
namespace {

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the bodies may take both fonts for
    // granted. The cache tests inherit this.
    if (!std::filesystem::exists(kDefaultFontFile) || !std::filesystem::exists(kIconFontFile))
      GTEST_SKIP() << "the system fonts are not installed (scripts/install-deps.sh)";
  }
  std::vector<GlyphQuad> lay(const std::string& text, Rect rect,
                             TextAlign align = TextAlign::UpperLeft, const Font* font = nullptr) {
    TextStyle s;
    s.fontSize = 20;
    s.alignment = align;
    return engine_.layout({{text, Color{}}}, font, rect, s);
  }
  // Distinct baselines, read from the glyphs' vertical placement.
  static size_t lineCount(const std::vector<GlyphQuad>& q, float lineHeight) {
    std::vector<float> tops;
    for (const GlyphQuad& g : q) {
      bool known = false;
      // Tops vary within a line, since letters differ in height, so tops less than half a line
      // height apart count as one line. With a height of 20, tops at 198 and 192 are one line and
      // a top at 174 starts another.
      for (float t : tops) known = known || std::fabs(t - g.max.y) < lineHeight * 0.5f;
      if (!known) tops.push_back(g.max.y);
    }
    return tops.size();
  }
  TextEngine engine_;
};

TEST_F(TextLayout, LatinWrapsAtSpacesInsideTheRectangle) {
  const Rect r{{0, 0}, {120, 200}};
  const auto q = lay("jump flip land again and again", r);
  ASSERT_FALSE(q.empty());
  EXPECT_GE(lineCount(q, 20), 3u);
  for (const GlyphQuad& g : q) {
    EXPECT_GE(g.min.x, r.min.x - 2);
    EXPECT_LE(g.max.x, r.max.x + 1);
    EXPECT_LE(g.max.y, r.max.y + 1) << "upper alignment starts at the top";
  }
}

TEST_F(TextLayout, ChineseBreaksBetweenCharactersAndEveryCharacterHasAGlyph) {
  // There is no space in the text, so lines can only come from breaks between characters. At about
  // 20 units a character, three fit into 70, and twelve need about four lines.
  const auto q = lay("跳跃翻转落地跳跃翻转落地", {{0, 0}, {70, 200}});
  EXPECT_EQ(q.size(), 12u);
  EXPECT_GE(lineCount(q, 20), 3u);
}

TEST_F(TextLayout, NewlineStartsALineAndRunsKeepTheirColours) {
  TextStyle s;
  s.fontSize = 20;
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  const auto q = engine_.layout({{"ab\n", red}, {"cd", blue}}, nullptr, {{0, 0}, {500, 100}}, s);
  // The newline makes no quad, so the indices are a, b, c, d, and q[2] below is the c.
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].color, red);
  EXPECT_EQ(q[3].color, blue);
  // The bottom of the a must be above the top of the c, give or take one unit.
  EXPECT_GT(q[0].min.y, q[2].max.y - 1) << "cd sits on the line below ab";
}

TEST_F(TextLayout, HorizontalAlignmentPlacesTheLineInTheRectangle) {
  const Rect r{{100, 0}, {400, 50}};
  const auto left = lay("GO", r, TextAlign::MiddleLeft);
  const auto centre = lay("GO", r, TextAlign::MiddleCenter);
  const auto right = lay("GO", r, TextAlign::MiddleRight);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_NEAR(left.front().min.x, 100, 3);
  EXPECT_NEAR(right.back().max.x, 400, 3);
  EXPECT_NEAR((centre.front().min.x + centre.back().max.x) * 0.5f, 250, 3);
  // Middle rows centre the line vertically.
  const float mid = (centre.front().min.y + centre.front().max.y) * 0.5f;
  EXPECT_NEAR(mid, 25, 6);
}

TEST_F(TextLayout, IconFontTurnsIconNamesIntoSingleGlyphs) {
  Font icons;
  icons.file = kIconFontFile;
  // The text has 13 characters but gives two quads: each name between spaces becomes one glyph.
  const auto q = lay("home settings", {{0, 0}, {400, 100}}, TextAlign::UpperLeft, &icons);
  EXPECT_EQ(q.size(), 2u);
  EXPECT_NE(iconCodepoint("play_arrow"), 0u);
  // Zero is the answer for a name the icon font lacks, so callers can tell it from a real
  // codepoint.
  EXPECT_EQ(iconCodepoint("no_such_icon_name"), 0u);
}

TEST_F(TextLayout, GlyphsAreRasterizedOnceAtTheirScreenSize) {
  lay("ragflip", {{0, 0}, {300, 50}});
  ASSERT_FALSE(engine_.pages().empty());
  // The cursor moves when a glyph is put on the page, so an unchanged value after the second
  // layout shows that nothing was rasterized again.
  const int usedAfterFirst = engine_.pages()[0].cursorX;
  lay("ragflip", {{0, 0}, {300, 50}});
  EXPECT_EQ(engine_.pages()[0].cursorX, usedAfterFirst) << "the same glyphs come from the atlas";
  TextStyle big;
  big.fontSize = 20;
  big.pixelsPerUnit = 3;  // the same text shown three times as large on screen
  engine_.layout({{"r", Color{}}}, nullptr, {{0, 0}, {300, 50}}, big);
  // The larger r needs its own place in the atlas although an r of the first size is already
  // there. Adding shelfY counts room taken further down the page as well as along the shelf.
  EXPECT_GT(engine_.pages()[0].cursorX + engine_.pages()[0].shelfY, usedAfterFirst);
}

// A few small labels fill a small page; each new page has twice the side of the last, and a
// glyph too large for it gets a page it fits in. Texture coordinates are in the glyph's page.
TEST_F(TextLayout, AtlasPagesStartSmallAndGrowToWhatAGlyphNeeds) {
  lay("menu", {{0, 0}, {300, 50}});
  ASSERT_EQ(engine_.pages().size(), 1u);
  EXPECT_EQ(engine_.pages()[0].size, AtlasPage::kFirstSize);
  EXPECT_EQ(engine_.pages()[0].pixels.size(),
            size_t{AtlasPage::kFirstSize} * AtlasPage::kFirstSize);

  TextStyle huge;
  huge.fontSize = 400;  // a glyph of some 300 pixels: more than the first page holds
  huge.alignment = TextAlign::UpperLeft;
  const auto q = engine_.layout({{"W", Color{}}}, nullptr, {{0, 0}, {1000, 1000}}, huge);
  ASSERT_EQ(q.size(), 1u);
  ASSERT_EQ(q[0].page, 1);
  const AtlasPage& page = engine_.pages()[1];
  EXPECT_EQ(page.size, 2 * AtlasPage::kFirstSize);
  // The width in texture coordinates times the page side is the glyph's width in texels, which has
  // to match the quad's width at one pixel per unit. Coordinates worked out for the first page,
  // half as large, would be off by a factor of two.
  EXPECT_NEAR((q[0].uvMax.x - q[0].uvMin.x) * static_cast<float>(page.size),
              q[0].max.x - q[0].min.x, 1e-3f);
  EXPECT_GT(q[0].uvMin.y, q[0].uvMax.y) << "v grows downwards in the page";
  EXPECT_LE(q[0].uvMin.y, 1.0f);
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(decodeUtf8("a\xE8\xB7\xB3"), (std::u32string{U'a', U'跳'}));
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  EXPECT_EQ(decodeUtf8("\xFF"
                       "b"),
            (std::u32string{0xFFFD, U'b'}));
  // These are the first two bytes of a three-byte character; each of them gives its own
  // replacement character.
  EXPECT_EQ(decodeUtf8("\xE8\xB7"), (std::u32string{0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace rf::engine::gl

namespace rf::engine::gl {
namespace {

// One change to a label between two frames, and whether it has to be laid out again.
struct LabelChange {
  const char* name;
  // The inputs come by reference so that a case can alter just one of them in place. Lambdas
  // without captures convert to this plain function pointer.
  void (*change)(std::string& text, Color& color, bool& markup, Rect& rect, TextStyle& style);
  bool laidOutAgain;
};
void PrintTo(const LabelChange& c, std::ostream* os) { *os << c.name; }

// TextLayout already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LabelCacheTest : public TextLayout, public ::testing::WithParamInterface<LabelChange> {};

TEST_P(LabelCacheTest, LaysALabelOutAgainOnlyWhenItChanged) {
  LabelCache cache;
  std::string text = "score 120";
  Color color{1, 1, 0, 1};
  bool markup = false;
  Rect rect{{0, 0}, {300, 40}};
  TextStyle style;
  style.fontSize = 20;
  int made = 0;
  // The lambda's deduced return type drops the reference, so draw hands back a copy that stays
  // valid whatever the cache does later.
  auto draw = [&] {
    const std::vector<GlyphQuad>& g =
        cache.glyphs(this, text, color, markup, nullptr, rect, style, engine_, [&] {
          // The cache asks for the runs only when it has to lay the label out, so this counts
          // layouts: one for the first draw, and a second only if the change mattered.
          ++made;
          return std::vector<TextRun>{{text, color}};
        });
    cache.endFrame();
    return g;
  };
  draw();
  GetParam().change(text, color, markup, rect, style);
  const std::vector<GlyphQuad> second = draw();
  EXPECT_EQ(made, GetParam().laidOutAgain ? 2 : 1);
  // Whatever the cache kept is what a fresh layout gives.
  const std::vector<GlyphQuad> fresh = engine_.layout({{text, color}}, nullptr, rect, style);
  ASSERT_EQ(second.size(), fresh.size());
  // Texture positions can be compared because the fresh layout uses the same engine, whose atlas
  // already holds these glyphs.
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(second[i].min, fresh[i].min);
    EXPECT_EQ(second[i].uvMin, fresh[i].uvMin);
    EXPECT_EQ(second[i].color, fresh[i].color);
  }
}

// The markup case changes only the flag. The runs come out the same, yet the label must be laid
// out again, because the flag decides how its text is split into runs.
INSTANTIATE_TEST_SUITE_P(
    Changes, LabelCacheTest,
    ::testing::Values(
        LabelChange{"Nothing", [](std::string&, Color&, bool&, Rect&, TextStyle&) {}, false},
        LabelChange{"Text", [](std::string& t, Color&, bool&, Rect&, TextStyle&) { t = "score 130"; },
                    true},
        LabelChange{"Colour", [](std::string&, Color& c, bool&, Rect&, TextStyle&) { c.g = 0; },
                    true},
        LabelChange{"Markup", [](std::string&, Color&, bool& m, Rect&, TextStyle&) { m = true; },
                    true},
        LabelChange{"Rectangle",
                    [](std::string&, Color&, bool&, Rect& r, TextStyle&) { r.max.x = 200; }, true},
        LabelChange{"Size",
                    [](std::string&, Color&, bool&, Rect&, TextStyle& s) { s.fontSize = 24; },
                    true}),
    test::byName);

TEST_F(TextLayout, ALabelCacheForgetsLabelsNoLongerDrawn) {
  LabelCache cache;
  TextStyle style;
  // Both owners hold the same value and draw the same text, so only their addresses tell the two
  // labels apart.
  const int owners[2] = {0, 0};
  auto draw = [&](const void* owner) {
    cache.glyphs(owner, "go", Color{}, false, nullptr, Rect{{0, 0}, {100, 40}}, style, engine_,
                 [] { return std::vector<TextRun>{{"go", Color{}}}; });
  };
  draw(&owners[0]);
  draw(&owners[1]);
  cache.endFrame();
  EXPECT_EQ(cache.size(), 2u);
  // At 60 frames a second, 200 frames are a little over three seconds. The first label is drawn in
  // each of them and must survive.
  for (int i = 0; i < 200; ++i) {
    draw(&owners[0]);
    cache.endFrame();
  }
  EXPECT_EQ(cache.size(), 1u) << "a label gone for seconds is not kept";
}

}  // namespace
}  // namespace rf::engine::gl
