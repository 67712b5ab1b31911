/*
 * Table-driven checks of how colour tags in a string become coloured text runs, and of how the
 * same tags are stripped. Each row feeds one string to the parser and to the stripper, so the two
 * must agree on which tags count as markup and which stay literal. A last test goes through a Text
 * object, whose own colour serves as the base and whose rich-text flag turns parsing off.
 */
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/case_names.h"

namespace rf {
namespace {

const Color kBase{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
// The alpha comes from the hex pair 80 in the "alpha" row: 0x80 is 128, divided by 255.
const Color kHalfGreen{0, 1, 0, 128 / 255.0f};

struct MarkupCase {
  const char* name;
  std::string text;
  // In each row the run texts joined together equal `stripped`; keep that true when adding one.
  std::vector<TextRun> runs;
  std::string stripped;
};

class ColorMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(ColorMarkup, SplitsIntoColouredRunsAndStrips) {
  const MarkupCase& c = GetParam();
  EXPECT_EQ(parseColorMarkup(c.text, kBase), c.runs) << c.name;
  EXPECT_EQ(stripColorMarkup(c.text), c.stripped) << c.name;
}

// Neighbouring pieces of one colour are expected as a single run, which is why the empty pair
// yields one "ab" rather than "a" and "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorMarkup,
    ::testing::Values(
        MarkupCase{"empty", "", {}, ""},
        MarkupCase{"plain", "score 12", {{"score 12", kBase}}, "score 12"},
        MarkupCase{"one colour, lower-case hex, multi-byte text",
                   "<color=#ff0000>技巧</color> + 3 分",
                   {{"技巧", kRed}, {" + 3 分", kBase}},
                   "技巧 + 3 分"},
        MarkupCase{"alpha", "<color=#00FF0080>a</color>", {{"a", kHalfGreen}}, "a"},
        MarkupCase{"nested returns to the outer colour",
                   "<color=#FF0000>r<color=#0000FF>b</color>r</color>x",
                   {{"r", kRed}, {"b", kBlue}, {"r", kRed}, {"x", kBase}},
                   "rbrx"},
        MarkupCase{"unclosed open tag stays literal",
                   "<color=#FF0000>a",
                   {{"<color=#FF0000>a", kBase}},
                   "<color=#FF0000>a"},
        MarkupCase{"stray close stays literal, the pair still colours",
                   "a</color><color=#FF0000>b</color>",
                   {{"a</color>", kBase}, {"b", kRed}},
                   "a</color>b"},
        MarkupCase{"only the innermost open of an unbalanced pair matches",
                   "<color=#0000FF>x<color=#FF0000>y</color>",
                   {{"<color=#0000FF>x", kBase}, {"y", kRed}},
                   "<color=#0000FF>xy"},
        MarkupCase{"bad hex leaves both tags literal",
                   "<color=#GG0000>a</color>",
                   {{"<color=#GG0000>a</color>", kBase}},
                   "<color=#GG0000>a</color>"},
        MarkupCase{"unknown tags and a named colour are text",
                   "<b>x</b><color=red>y</color>",
                   {{"<b>x</b><color=red>y</color>", kBase}},
                   "<b>x</b><color=red>y</color>"},
        MarkupCase{"an empty pair leaves no run", "a<color=#FF0000></color>b", {{"ab", kBase}},
                   "ab"}),
    test::byName);

TEST(TextRuns, PlainTextIgnoresMarkupWhenRichTextIsOff) {
  Text t;
  t.text = "<color=#FF0000>a</color>";
  t.color = kBlue;
  EXPECT_EQ(t.runs(), (std::vector<TextRun>{{"a", kRed}}));
  // The same object is asked again, so runs() has to follow the flag's current value.
  t.richText = false;
  EXPECT_EQ(t.runs(), (std::vector<TextRun>{{"<color=#FF0000>a</color>", kBlue}}));
}

}  // namespace
}  // namespace rf
