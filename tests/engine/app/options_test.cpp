/*
 * Checks how the command line becomes an OptionsResult, which holds either the parsed options or
 * an error text. One test gives every option a value and reads them all back, another pins the
 * defaults, and a table of bad command lines pins how each error begins. The table's last step
 * turns the arguments into readable test names.
 */
#include "engine/app/options.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/case_names.h"

namespace rf::engine {
namespace {

TEST(Options, EveryOptionIsRead) {
  // Both spellings are covered, a value as its own argument and one joined by '='. The seed is the
  // largest 64-bit unsigned number, which a signed or floating-point conversion would spoil.
  OptionsResult r = parseOptions({"--headless", "--assets", "/a", "--data-dir=/d", "--seed",
                                  "18446744073709551615", "--screen", "1300x720", "--scene",
                                  "level0", "--frames", "0", "--screenshot", "out.png", "--fps", "144"});
  ASSERT_TRUE(r.ok()) << r.error;
  const Options& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.assetsDir, "/a");
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.seed, 18446744073709551615ull);
  EXPECT_EQ(o.screenWidth, 1300);
  EXPECT_EQ(o.screenHeight, 720);
  EXPECT_TRUE(o.screenGiven);
  EXPECT_EQ(o.scene, "level0");
  // Zero frames is a real request here and must stay distinct from no --frames at all, which
  // leaves the optional empty.
  EXPECT_EQ(o.frames, 0);
  EXPECT_EQ(o.screenshotFile, "out.png");
  EXPECT_EQ(o.fps, 144);
}

TEST(Options, DefaultsWithoutArguments) {
  OptionsResult r = parseOptions({});
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.options.headless);
  EXPECT_EQ(r.options.screenWidth, 1600);
  EXPECT_EQ(r.options.screenHeight, 900);
  EXPECT_FALSE(r.options.seed.has_value());
  EXPECT_FALSE(r.options.frames.has_value());
  EXPECT_FALSE(r.options.fps.has_value());
}

// One command line that must be refused. The message may be cut short, since only the start of the
// error is compared.
struct BadCase {
  std::vector<std::string> args;
  std::string message;  // the error must start with this: the argument, then the reason
};

class BadOptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptions, NameTheArgumentAndTheReason) {
  OptionsResult r = parseOptions(GetParam().args);
  ASSERT_FALSE(r.ok());
  // Searching backwards from position 0 can match only at the very start, so the result is 0 for a
  // prefix and npos for anything else.
  EXPECT_EQ(r.error.rfind(GetParam().message, 0), 0u) << r.error;
}

// A following option is not taken as a value, so "--seed --headless" lacks one, while "-1" is
// taken and then refused as a number. The limits are tried just outside: 18446744073709551616 is
// one more than the largest seed, and the frame rate is tried at 0 and 1001. The last row has two
// options that are each valid alone but not together.
INSTANTIATE_TEST_SUITE_P(
    Table, BadOptions,
    ::testing::Values(
        BadCase{{"--fly"}, "--fly: unknown option"},
        BadCase{{"level0"}, "level0: unexpected argument"},
        BadCase{{"--seed"}, "--seed: missing value"},
        BadCase{{"--seed", "--headless"}, "--seed: missing value"},
        BadCase{{"--seed="}, "--seed: missing value"},
        BadCase{{"--seed", "12a"}, "--seed 12a: the seed must be a whole number"},
        BadCase{{"--seed", "-1"}, "--seed -1: the seed must be a whole number"},
        BadCase{{"--seed", "18446744073709551616"}, "--seed 18446744073709551616: the seed"},
        BadCase{{"--screen", "0x720"}, "--screen 0x720: width and height must each be from 1"},
        BadCase{{"--screen", "1300x0"}, "--screen 1300x0: width and height"},
        BadCase{{"--screen", "-5x720"}, "--screen -5x720: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "1300"}, "--screen 1300: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "1300x720x2"}, "--screen 1300x720x2: expected WIDTHxHEIGHT"},
        BadCase{{"--screen", "99999x720"}, "--screen 99999x720: width and height"},
        BadCase{{"--frames", "ten"}, "--frames ten: the frame count must be a whole number"},
        BadCase{{"--frames", "2.5"}, "--frames 2.5: the frame count"},
        BadCase{{"--scene", "../etc/x"}, "--scene ../etc/x: a scene name is"},
        BadCase{{"--fps", "0"}, "--fps 0: the frame rate must be a whole number from 1 to 1000"},
        BadCase{{"--fps", "1001"}, "--fps 1001: the frame rate must be"},
        BadCase{{"--fps", "29.97"}, "--fps 29.97: the frame rate must be"},
        BadCase{{"--screenshot", "shot.jpg"}, "--screenshot shot.jpg: the screenshot is written"},
        BadCase{{"--headless=yes"}, "--headless=yes: takes no value"},
        BadCase{{"--seed", "1", "--seed", "2"}, "--seed: given more than once"},
        BadCase{{"--frames", "5", "--script", "s.txt"}, "--frames and --script"}),
    test::namedBy([](const BadCase& c) {
      // Test names must be unique, and punctuation cannot carry the difference: "--seed" and
      // "--seed=" would look alike. So '-' before a digit is spelled out, turning "-5x720" into "
      // minus 5x720", while "--fly" keeps its dashes because its second character is no digit. The
      // cast is needed because isdigit is undefined for negative char values.
      std::string all;
      for (const std::string& a : c.args)
        all += (a.size() > 1 && a[0] == '-' && std::isdigit(static_cast<unsigned char>(a[1])))
                   ? " minus " + a.substr(1)
                   : " " + a;
      // Each search starts again from the front, and the loop ends because the replacement holds
      // no '='.
      for (std::size_t at = all.find('='); at != std::string::npos; at = all.find('='))
        all.replace(at, 1, " equals ");
      return all;
    }));

}  // namespace
}  // namespace rf::engine
