/*
 * Checks the parser that turns a script's text into a list of commands, each with its kind, its
 * operand or frame count, and the line it came from. Durations in seconds become frame counts
 * while parsing, so the frame rate in force at that line matters. A bad line makes the whole parse
 * fail with one exact message naming file, line and reason. The frame limit is checked against the
 * command line's too, because both share kMaxFrames.
 */
#include "engine/app/script.h"

#include <gtest/gtest.h>

#include "engine/app/options.h"
#include "support/case_names.h"
#include "support/engine_fixture.h"

namespace rf::engine {
namespace {

using K = ScriptCommand::Kind;

TEST(Script, EveryCommandParses) {
  // The text mixes in what the parser must put up with: a comment, an empty line, a Windows line
  // ending, doubled and trailing spaces, and operands with spaces inside.
  ScriptResult r = parseScript(
      "# a comment\n"
      "frames 60\n"
      "\n"
      "seconds 0.5\r\n"
      "press Canvas/menuPage/play button\n"
      "release  Canvas/menuPage/play button \n"
      "click AdHelper\n"
      "key SPACE down\n"
      "key SPACE up\n"
      "dump\n"
      "screenshot shots/menu 1.png\n"
      "quit\n",
      "s.txt");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.commands.size(), 10u);
  EXPECT_EQ(r.commands[0].kind, K::Frames);
  EXPECT_EQ(r.commands[0].frames, 60);
  EXPECT_EQ(r.commands[0].line, 2);
  EXPECT_EQ(r.commands[1].kind, K::Frames);
  // With no rate given, seconds are counted at 60 frames each: 0.5 * 60 = 30.
  EXPECT_EQ(r.commands[1].frames, 30);
  EXPECT_EQ(r.commands[1].line, 4);
  EXPECT_EQ(r.commands[2].kind, K::Press);
  EXPECT_EQ(r.commands[2].operand, "Canvas/menuPage/play button");
  EXPECT_EQ(r.commands[3].kind, K::Release);
  // Spaces around the operand are dropped, but the one inside "play button" stays, since it is
  // part of the object's name.
  EXPECT_EQ(r.commands[3].operand, "Canvas/menuPage/play button");
  EXPECT_EQ(r.commands[4].kind, K::Click);
  EXPECT_EQ(r.commands[5].kind, K::Key);
  EXPECT_EQ(r.commands[5].operand, "SPACE");
  EXPECT_TRUE(r.commands[5].down);
  EXPECT_FALSE(r.commands[6].down);
  EXPECT_EQ(r.commands[7].kind, K::Dump);
  EXPECT_EQ(r.commands[8].kind, K::Screenshot);
  EXPECT_EQ(r.commands[8].operand, "shots/menu 1.png");
  EXPECT_EQ(r.commands[9].kind, K::Quit);
}

TEST(Script, SecondsRoundToWholeFrames) {
  ScriptResult r = parseScript("seconds 2\nseconds 0.01\nseconds 0\n", "s");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.commands[0].frames, 120);
  // 0.01 s is 0.6 of a frame at 60 a second, and it rounds to 1 where cutting off would give 0.
  EXPECT_EQ(r.commands[1].frames, 1);
  EXPECT_EQ(r.commands[2].frames, 0);
}

// Seconds count frames of the rate in force where they stand: --fps's, then each `fps`'s.
TEST(Script, SecondsCountFramesOfTheRateInForce) {
  ScriptResult r = parseScript("seconds 1\nfps 30\nseconds 1\nframes 7\nfps 144\nseconds 0.5\n", "s",
                               /*fps=*/24);
  ASSERT_TRUE(r.ok()) << r.error;
  // An fps line is a command of its own as well as a change of rate for the parser, so it takes up
  // a place in the list.
  ASSERT_EQ(r.commands.size(), 6u);
  EXPECT_EQ(r.commands[0].frames, 24);
  EXPECT_EQ(r.commands[1].kind, ScriptCommand::Kind::Fps);
  EXPECT_EQ(r.commands[1].frames, 30);
  EXPECT_EQ(r.commands[2].frames, 30);
  EXPECT_EQ(r.commands[3].frames, 7) << "frames are frames, whatever their length";
  // The rate has changed twice by now: 0.5 * 144 = 72. Using the starting rate would give 12, and
  // the earlier 30 would give 15.
  EXPECT_EQ(r.commands[5].frames, 72);
}

TEST(Script, FramesShareTheCommandLinesLimit) {
  const std::string most = std::to_string(kMaxFrames);
  const std::string over = std::to_string(kMaxFrames + 1);
  // The limit itself is accepted and one more is refused, which pins the comparison on both sides.
  ScriptResult r = parseScript("frames " + most + "\n", "s");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.commands[0].frames, kMaxFrames);
  EXPECT_FALSE(parseScript("frames " + over + "\n", "s").ok());
  // The limit applies to the frames that the seconds come to. With 1000000000 frames, the division
  // gives 16666666, and one second more makes 1000000020 frames, just over.
  EXPECT_FALSE(parseScript("seconds " + std::to_string(kMaxFrames / 60 + 1) + "\n", "s").ok());

  // The same two numbers go through the command line, so the two parsers cannot drift apart
  // unnoticed.
  OptionsResult o = parseOptions({"--frames", most});
  ASSERT_TRUE(o.ok()) << o.error;
  EXPECT_EQ(o.options.frames, kMaxFrames);
  EXPECT_FALSE(parseOptions({"--frames", over}).ok());
}

// One script that must be refused, with the whole error text, so a change in wording has to be
// made here too.
struct BadLine {
  std::string text;
  std::string error;  // exactly
};

class BadScript : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadScript, StopsWithFileLineAndReason) {
  ScriptResult r = parseScript(GetParam().text, "play.txt");
  EXPECT_FALSE(r.ok());
  // No command survives an error, not even the good ones before it: "frames 1" followed by "jump"
  // leaves the list empty, so half a script can't be run by mistake.
  EXPECT_TRUE(r.commands.empty());
  EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScript,
    ::testing::Values(
        BadLine{"frames 1\njump\n",
                "play.txt: line 2: unknown command 'jump' (known: frames, seconds, fps, press, "
                "release, click, key, dump, screenshot, quit)"},
        BadLine{"fps 0\n",
                "play.txt: line 1: fps: expected a frame rate from 1 to 1000, as in 'fps 30'"},
        BadLine{"fps\n",
                "play.txt: line 1: fps: expected a frame rate from 1 to 1000, as in 'fps 30'"},
        BadLine{"fps 2000\n",
                "play.txt: line 1: fps: expected a frame rate from 1 to 1000, as in 'fps 30'"},
        BadLine{"frames\n", "play.txt: line 1: frames: expected a frame count, as in 'frames 60'"},
        BadLine{"frames -3\n",
                "play.txt: line 1: frames: '-3' is not a whole number from 0 to "
                "1000000000"},
        BadLine{"frames 1.5\n",
                "play.txt: line 1: frames: '1.5' is not a whole number from 0 "
                "to 1000000000"},
        BadLine{"seconds two\n",
                "play.txt: line 1: seconds: 'two' is not a number of seconds "
                "from 0 to 16666666 at 60 frames a second"},
        BadLine{"seconds -1\n",
                "play.txt: line 1: seconds: '-1' is not a number of seconds "
                "from 0 to 16666666 at 60 frames a second"},
        BadLine{"\n\npress\n", "play.txt: line 3: press: expected the name of an object"},
        BadLine{"key SPACE\n",
                "play.txt: line 1: key SPACE: expected down or up after the key "
                "name"},
        BadLine{"key SPACE held\n",
                "play.txt: line 1: key SPACE: expected down or up after "
                "the key name"},
        BadLine{"key\n",
                "play.txt: line 1: key: expected a key name (letters, digits, '_') and "
                "down or up, as in 'key SPACE down'"},
        BadLine{"dump now\n", "play.txt: line 1: dump: takes no operand"},
        BadLine{"quit 0\n", "play.txt: line 1: quit: takes no operand"},
        BadLine{"screenshot shot.bmp\n",
                "play.txt: line 1: screenshot: expected a file name "
                "ending in .png"}),
    test::namedBy([](const BadLine& c) { return c.text; }));

TEST(Script, UnreadableFileIsAnError) {
  ScriptResult r = loadScript("/nonexistent/ragflip/script.txt");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error.rfind("/nonexistent/ragflip/script.txt: cannot be read", 0), 0u) << r.error;

  test::TempDir dir;
  // A directory exists, and on some systems it even opens as a file and fails only when read.
  // Checking the open alone would take it for an empty script.
  r = loadScript(dir.path().string());
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace rf::engine
