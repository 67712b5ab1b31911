#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/core/content_files.h"

namespace rf::engine {
namespace {

// The check at start-up stands in for the parser: for every text it must say what the parser
// says, or a scene that fails to load would pass the start (or a sound one stop it).
TEST(JsonWellFormed, SaysWhatTheParserSays) {
  struct Case {
    std::string text;
    bool wellFormed;
  } cases[] = {
      {R"({"a": [1, -2.5e+3, 0, -0, 1E9, true, false, null, "x"], "b": {}, "c": []})", true},
      {" \t\r\n[ ]\n", true},
      {"\"just a string\"", true},
      {"12", true},
      {"\xEF\xBB\xBF{}", true},  // a byte order mark
      {R"("\" \\ \/ \b \f \n \r \t \u00e9 \u0000 \uD83D\uDE00")", true},
      {"\"caf\xC3\xA9 \xE8\xB7\xB3 \xF0\x9F\x98\x80\"", true},
      {R"({"a":{"b":[[],[{}],{"c":[1,{"d":null}]}]}})", true},
      {"", false},
      {"   ", false},
      {"\xEF\xBB{}", false},  // half a byte order mark
      {"{", false},
      {"[1, 2", false},
      {"[1, 2,]", false},
      {R"({"a": 1,})", false},
      {R"({"a" 1})", false},
      {R"({a: 1})", false},
      {R"({"a": 1 "b": 2})", false},
      {"[1] [2]", false},
      {"{}}", false},
      {"01", false},
      {"-", false},
      {"1.", false},
      {".5", false},
      {"1e", false},
      {"1e+", false},
      {"+1", false},
      {"NaN", false},
      {"Infinity", false},
      {"tru", false},
      {"nulls", false},
      {"\"unterminated", false},
      {"\"tab\there\"", false},  // a control character in a string
      {"\"new\nline\"", false},
      {R"("\x41")", false},
      {R"("\u12G4")", false},
      {R"("\u123")", false},
      {R"("\uD83D")", false},  // a high surrogate alone
      {R"("\uD83D\u0041")", false},
      {R"("\uDE00")", false},   // a low surrogate alone
      {"\"\xC0\xAF\"", false},  // an overlong encoding
      {"\"\xE0\x80\xAF\"", false},
      {"\"\xED\xA0\x80\"", false},      // a surrogate in UTF-8
      {"\"\xF4\x90\x80\x80\"", false},  // past U+10FFFF
      {"\"\xC3\"", false},              // cut short
      {"\"\x80\"", false},
      {"\"\xFF\"", false},
      // The parser takes a NUL byte between tokens for the end of the text.
      {std::string("[1, 2]\0 and on", 14), true},
      {std::string("7\0", 2), true},
      {std::string("[1, \0 2]", 8), false},
      {"[1]\v", false},  // not JSON's white space
      {"// a comment\n{}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nlohmann::ordered_json::accept(c.text), c.wellFormed) << "the table: " << c.text;
    EXPECT_EQ(jsonTextIsWellFormed(c.text), c.wellFormed) << c.text;
  }
}

TEST(JsonWellFormed, EveryShippedContentFileIsWellFormed) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RAGFLIP_ASSETS_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(jsonTextIsWellFormed(text.str())) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 10u);
}

}  // namespace
}  // namespace rf::engine
