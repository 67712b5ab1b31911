// Content that used to crash, hang or load wrong values: each is refused with the kind of fault,
// the file that holds it and the place inside that file.

#include <gtest/gtest.h>

#include <cmath>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/case_names.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// Loads content that breaks one rule at a time and checks that the ContentError names its kind,
// file and place. limitCases() makes a table of such content, and RefusedContent runs one test a
// row: it lowers a limit if the row asks for it, writes the files, loads the scene, then compares
// reading the scene file with only checking it. Further tests cover content that must load, a
// prefab whose copies fail although its template loaded, and the build order. They share this
// component, whose fields the rows overfill and whose static switch makes its loads fail.
class Sample : public Component {
  RF_COMPONENT(Sample)
 public:
  void describe(Fields& f) override {
    if (f.loading() && refuseLoads) f.fail("refused by the test");
    RF_FIELDS(f, label, weight, size, count, level, peer);
  }
  std::string label;
  float weight = 0;
  Vec3 size{1, 1, 1};
  int count = 0;
  unsigned char level = 0;
  Ref<Object> peer;
  static inline bool refuseLoads = false;
};

// n must not be negative: it is cast to size_t for the reserve. Zero gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// "line 1, column C" of the first occurrence of `what` in a one-line text, plus `extra` columns.
std::string columnOf(const std::string& text, const std::string& what, size_t extra = 0) {
  // find() counts from 0 and columns from 1. In the row "number overflow" 1e400 stands at offset
  // 57, so the place is column 58. If the text does not occur, npos + 1 wraps to 0 and the result
  // is column 0 plus extra, so a mistyped search text shows up as a wrong place.
  return "line 1, column " + std::to_string(text.find(what) + 1 + extra);
}

// `levels` objects each the only child of the one before.
std::string childChain(int levels) {
  // Takes levels - 1 objects that open a children array, then a last one without children, so
  // levels must be at least 1. Each object adds two levels of JSON nesting, its own braces and the
  // array around it, which is why a long chain meets the parser's nesting limit before the limit
  // on object depth.
  return R"({"objects": [)" + repeat(R"({"name": "n", "children": [)", levels - 1) +
         R"({"name": "n"})" + repeat("]}", levels - 1) + "]}";
}

// A scene's text, or what makes it where the text is large: the table is built at every start of
// the test program, whichever tests it runs.
struct SceneText {
  // The constructors are implicit, so that a row of the table can give a literal, a string or a
  // lambda in the same place.
  SceneText(const char* text) : text(text) {}
  SceneText(std::string text) : text(std::move(text)) {}
  // Takes only what can be called without arguments. The text then stays empty and get() makes it
  // anew at each call.
  template <std::invocable Make>
  SceneText(Make make) : make(std::move(make)) {}
  std::string get() const { return make ? make() : text; }

  std::string text;
  std::function<std::string()> make;
};

// One row of the table: what to write, and the error that loading it must raise. The place has one
// of three forms: a line and column for a fault in the JSON text, a path such as /objects/0/prefab
// for a fault in what the text describes, or the word "file" when the file as a whole is too
// large.
struct LimitCase {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // written before the scene
  SceneText scene;                                         // scenes/bad.json
  std::string file;                                        // where the fault is named
  std::string place;
  ContentErrorKind kind;
  std::string reasonHas;  // a part of the reason, when the reason must name something
  // Changes the limits before the load, so that a few objects or bytes are enough to pass one.
  // Rows without it run against the limits as they stand.
  std::function<void(engine::ContentLimits&)> lower = nullptr;
};

std::vector<LimitCase> limitCases() {
  // The brackets are balanced and a further key follows them, so the text is well formed and only
  // its depth is at fault. The first bracket is at column 35, and the 257th level opens 253
  // columns later, at 288.
  const std::string deepTag = R"({"objects": [{"name": "a", "tag": )" + repeat("[", 10000) +
                              repeat("]", 10000) + R"(, "active": true}]})";
  // Valid JSON, but beyond the largest double, about 1.8e308, so the fault is found in the text
  // and named by column, unlike 1e39, which a double holds and only a float field refuses.
  const std::string overflow =
      R"({"objects": [{"name": "a", "transform": {"position": [0, 1e400, 0]}}]})";
  // Also too large for a double, but written out in digits with no exponent.
  const std::string longNumber = R"({"objects": [{"name": "a", "transform": {"position": [0, )" +
                                 repeat("9", 400) + R"(, 0]}}]})";
  const std::string manyKeys = R"({"objects": [], "a": 1, "b": 2, "c": 3})";
  // 257 components, one more than an object may have; the first one refused is therefore at index
  // 256.
  std::string manyComponents = R"({"objects": [{"name": "a", "components": [)";
  for (int i = 0; i < 257; ++i)
    manyComponents += std::string(i ? "," : "") + R"({"type": "Sample"})";
  manyComponents += "]}]}";
  // A prefab 100 objects tall, instanced 40 objects down: 139 levels.
  const std::string tallPrefab = R"({"name": "t", "children": [)" +
                                 repeat(R"({"name": "n", "children": [)", 98) + R"({"name": "n"})" +
                                 repeat("]}", 98) + "]}";
  const std::string deepInstance = R"({"objects": [)" +
                                   repeat(R"({"name": "n", "children": [)", 39) +
                                   R"({"prefab": "tall"})" + repeat("]}", 39) + "]}";
  // The path leads through the 39 outer objects to the instance. The scene's reference is named
  // and not a place in the prefab, which alone is within the limit.
  std::string deepInstancePlace = "/objects/0";
  for (int i = 0; i < 39; ++i) deepInstancePlace += "/children/0";
  deepInstancePlace += "/prefab";

  using K = ContentErrorKind;
  // When a scene uses a faulty file, the row expects that file's name and a place inside it, and
  // for faults of value or syntax the reason tells who used it. The cycle and prefab depth rows
  // expect the whole chain, such as "a -> b -> a". Some integers would pass unnoticed if they were
  // cut to fit: 18446744073709551615 would become -1 in an int, and 256 would become 0 in a byte.
  // In the row with a limit of 10 objects, two instances hold only 8, so more than the instances
  // counts toward the limit.
  return {
      {"prefab includes itself",
       {{"prefabs/loop.json", R"({"name": "loop", "children": [{"prefab": "loop"}]})"}},
       R"({"objects": [{"prefab": "loop"}]})",
       "prefabs/loop.json",
       "/children/0/prefab",
       K::Cycle,
       "loop -> loop"},
      {"prefab includes itself through another",
       {{"prefabs/a.json", R"({"name": "a", "children": [{"prefab": "b"}]})"},
        {"prefabs/b.json",
         R"({"name": "b", "children": [{"name": "x", "children": [{"prefab": "a"}]}]})"}},
       R"({"objects": [{"prefab": "a"}]})",
       "prefabs/b.json",
       "/children/0/children/0/prefab",
       K::Cycle,
       "a -> b -> a"},
      {"prefab refers to itself from a field",
       {{"prefabs/self.json",
         R"({"name": "self", "components": [{"type": "Sample", "peer": "prefab:self"}]})"}},
       R"({"objects": [{"prefab": "self"}]})",
       "prefabs/self.json",
       "/components/0/peer",
       K::Cycle,
       "self -> self"},
      {"prefabs nest too deep",
       {{"prefabs/a.json", R"({"name": "a", "children": [{"prefab": "b"}]})"},
        {"prefabs/b.json", R"({"name": "b", "children": [{"prefab": "c"}]})"},
        {"prefabs/c.json", R"({"name": "c"})"}},
       R"({"objects": [{"prefab": "a"}]})",
       "prefabs/b.json",
       "/children/0/prefab",
       K::TooLarge,
       "a -> b -> c",
       [](engine::ContentLimits& l) { l.prefabDepth = 2; }},
      {"deep nesting followed by a key",
       {},
       deepTag,
       "scenes/bad.json",
       // The 257th level: three before the tag's brackets.
       columnOf(deepTag, "[[", 253),
       K::TooLarge,
       "deeper than 256"},
      {"a chain of 50000 children",
       {},
       [] { return childChain(50000); },
       "scenes/bad.json",
       // The 257th level: the 128th object of the chain opens it.
       "line 1, column " +
           std::to_string(std::string(R"({"objects": [)").size() +
                          127 * std::string(R"({"name": "n", "children": [)").size() + 1),
       K::TooLarge,
       "deeper than 256"},
      {"objects nested deeper than the limit",
       {},
       childChain(4),
       "scenes/bad.json",
       "/objects/0/children/0/children/0/children/0",
       K::TooLarge,
       "deeper than 3",
       [](engine::ContentLimits& l) { l.objectDepth = 3; }},
      {"a prefab instance nests too deep",
       {{"prefabs/tall.json", tallPrefab}},
       deepInstance,
       "scenes/bad.json",
       deepInstancePlace,
       K::TooLarge,
       "deeper than 128"},
      {"number overflow",
       {},
       overflow,
       "scenes/bad.json",
       columnOf(overflow, "1e400"),
       K::OutOfRange,
       "1e400"},
      {"a number of 400 digits",
       {},
       longNumber,
       "scenes/bad.json",
       columnOf(longNumber, "999"),
       K::OutOfRange,
       ""},
      {"float field beyond float range",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "weight": 1e39}]}]})",
       "scenes/bad.json",
       "/objects/0/components/0/weight",
       K::OutOfRange,
       ""},
      {"vector field beyond float range",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "size": [1, 1e300, 1]}]}]})",
       "scenes/bad.json",
       "/objects/0/components/0/size/1",
       K::OutOfRange,
       ""},
      {"vector field beyond float range in a prefab",
       {{"prefabs/box.json",
         R"({"name": "box", "components": [{"type": "Sample", "size": [1, 1e300, 1]}]})"}},
       R"({"objects": [{"prefab": "box"}]})",
       "prefabs/box.json",
       "/components/0/size/1",
       K::OutOfRange,
       "used by scenes/bad.json at /objects/0/prefab"},
      {"int field beyond int range",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "count": 3000000000}]}]})",
       "scenes/bad.json",
       "/objects/0/components/0/count",
       K::OutOfRange,
       ""},
      {"int field given the largest unsigned integer",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "count": 18446744073709551615}]}]})",
       "scenes/bad.json",
       "/objects/0/components/0/count",
       K::OutOfRange,
       ""},
      {"byte field beyond 255",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "level": 256}]}]})",
       "scenes/bad.json",
       "/objects/0/components/0/level",
       K::OutOfRange,
       ""},
      {"transform scale beyond float range",
       {},
       R"({"objects": [{"name": "a", "transform": {"scale": [1, 1e39, 1]}}]})",
       "scenes/bad.json",
       "/objects/0/transform/scale/1",
       K::OutOfRange,
       ""},
      {"rotation of zeros",
       {},
       R"({"objects": [{"name": "a", "transform": {"rotation": [0, 0, 0, 0]}}]})",
       "scenes/bad.json",
       "/objects/0/transform/rotation",
       K::OutOfRange,
       ""},
      {"components beyond the limit of one object",
       {},
       manyComponents,
       "scenes/bad.json",
       "/objects/0/components/256",
       K::TooLarge,
       "256 components"},
      {"objects beyond the limit of one load",
       {{"prefabs/four.json",
         R"({"name": "four", "children": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})"}},
       R"({"objects": [{"prefab": "four"}, {"prefab": "four"}]})",
       "scenes/bad.json",
       "/objects/1/prefab",
       K::TooLarge,
       "10 objects",
       [](engine::ContentLimits& l) { l.objects = 10; }},
      {"components beyond the limit of one load",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample"}, {"type": "Sample"}]},
                       {"name": "b", "components": [{"type": "Sample"}]}]})",
       "scenes/bad.json",
       "/objects/1/components/0",
       K::TooLarge,
       "2 components",
       [](engine::ContentLimits& l) { l.components = 2; }},
      {"file beyond the size limit",
       {},
       R"({"objects": [{"name": "a"}, {"name": "b"}]})",
       "scenes/bad.json",
       "file",
       K::TooLarge,
       "20 bytes",
       [](engine::ContentLimits& l) { l.fileBytes = 20; }},
      {"object beyond the key limit",
       {},
       manyKeys,
       "scenes/bad.json",
       columnOf(manyKeys, ", \"c\""),
       K::TooLarge,
       "3 keys",
       [](engine::ContentLimits& l) { l.objectKeys = 3; }},
      {"include of a missing file",
       {},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "$include": "content/nope.json"}]}]})",
       "scenes/bad.json",
       "/objects/0/components/0/$include",
       K::MissingFile,
       "content/nope.json"},
      {"include of a malformed file",
       {{"content/broken.json", "{\"label\": }"}},
       R"({"objects": [{"name": "a", "components": [{"type": "Sample", "$include": "content/broken.json"}]}]})",
       "content/broken.json",
       "line 1, column 11",
       K::Malformed,
       "included by scenes/bad.json at /objects/0/components/0/$include"},
      {"prefab that is malformed",
       {{"prefabs/broken.json", "{\"name\": }"}},
       R"({"objects": [{"name": "holder", "children": [{"prefab": "broken"}]}]})",
       "prefabs/broken.json",
       "line 1, column 10",
       K::Malformed,
       "used by scenes/bad.json at /objects/0/children/0/prefab"},
  };
}

// Sample::refuseLoads is static and outlives a test, so it is cleared both before and after each
// one; left set, it would make the loads of later tests fail.
class ContentLimitsTest : public test::WorldFixture {
 protected:
  ContentLimitsTest() {
    registerComponentType<Sample>();
    Sample::refuseLoads = false;
  }
  ~ContentLimitsTest() override { Sample::refuseLoads = false; }
};

class RefusedContent : public ContentLimitsTest, public ::testing::WithParamInterface<LimitCase> {};

// Runs in two halves: first the load with its error, then the same scene file once read and once
// only checked, which must agree. Faults that appear only while objects are built, such as a cycle
// of prefabs, must pass both the reading and the check.
TEST_P(RefusedContent, IsNamedByKindFileAndPlace) {
  const LimitCase& c = GetParam();
  if (c.lower) c.lower(engine::runtime().contentLimits);
  // The files must be there before the scene, because loadSceneText() loads it straight away and
  // follows its references.
  for (const auto& [path, text] : c.files) writeAsset(path, text);
  try {
    loadSceneText("bad", c.scene.get());
    // FAIL() returns from the test, so a scene that loads by mistake skips the comparison below.
    FAIL() << "loaded: " << c.name;
  } catch (const ContentError& e) {
    EXPECT_EQ(e.kind, c.kind) << e.what();
    EXPECT_EQ(e.file, c.file) << e.what();
    if (!c.place.empty()) {
      EXPECT_EQ(e.place, c.place) << e.what();
    }
    EXPECT_NE(e.reason.find(c.reasonHas), std::string::npos) << e.what();
  }
  EXPECT_TRUE(world_.rootObjects().empty()) << "a refused load leaves nothing behind";

  // The start-up's check of the scene file (the build order's) refuses its text exactly as
  // reading it does, and passes what reading passes (the faults found while building objects).
  std::optional<ContentError> read;
  // Cleared before the reading and again before the check, so that each works from the file's
  // text; a tree left in the cache could answer in its place.
  engine::clearContentCache();
  try {
    readJsonAsset("scenes/bad.json");
  } catch (const ContentError& e) {
    // Copied out of the handler because the check below is compared with it. It stays empty when
    // reading passes.
    read = e;
  }
  engine::clearContentCache();
  try {
    engine::checkJsonAsset("scenes/bad.json");
    // The message is evaluated only when the expectation fails, and read then holds an error, so
    // read->what() is never reached on an empty optional.
    EXPECT_FALSE(read) << "the check passed what reading refuses: " << read->what();
  } catch (const ContentError& e) {
    // Must be an ASSERT: it leaves the test when read is empty, before the lines below look into
    // it.
    ASSERT_TRUE(read) << "the check refused what reading passes: " << e.what();
    EXPECT_EQ(e.kind, read->kind) << e.what();
    EXPECT_EQ(e.place, read->place) << e.what();
    EXPECT_EQ(e.reason, read->reason) << e.what();
  }
}

// Each row becomes a test of its own, so a new row in limitCases() needs no other registration,
// and one failing row does not hide the rest.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedContent, ::testing::ValuesIn(limitCases()), test::byName);

TEST_F(ContentLimitsTest, ContentWithinTheLimitsLoads) {
  // The largest values each field holds, and the deepest nesting the limits allow.
  loadSceneText("ok", R"({"objects": [{"name": "a", "transform": {"scale": [1, 3.4e38, 1]},
      "components": [{"type": "Sample", "weight": -3.4e38, "size": [1, "Infinity", 1],
                      "count": -2147483648, "level": 255}]}]})");
  const Sample* s = world_.find("a")->getComponent<Sample>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->weight, -3.4e38f);
  // The string "Infinity" is taken as an infinite component, while a number too large for a float,
  // such as 1e300, is refused.
  EXPECT_TRUE(std::isinf(s->size.y));
  EXPECT_EQ(s->count, -2147483648);
  EXPECT_EQ(s->level, 255);

  writeAsset("prefabs/tall.json", R"({"name": "t", "children": [)" +
                                      repeat(R"({"name": "n", "children": [)", 98) +
                                      R"({"name": "n"})" + repeat("]}", 98) + "]}");
  loadSceneText("deep", R"({"objects": [)" + repeat(R"({"name": "n", "children": [)", 27) +
                            R"({"prefab": "tall"})" + repeat("]}", 27) + "]}");
  EXPECT_EQ(world_.rootObjects().size(), 1u) << "128 levels of objects load";
}

// Making an instance runs describe() again for each copied component, so a copy can fail after its
// template has loaded. The error must then lead to the prefab's own text, where the component is
// written, and not to the scene that asked for the instance.
TEST_F(ContentLimitsTest, AFailingCopyOfAPrefabComponentNamesThePrefabFile) {
  writeAsset("prefabs/p.json", R"({"name": "p", "children": [{"name": "c",
      "components": [{"type": "Sample", "label": "x"}]}]})");
  // Loads the template while Sample still accepts loads. With the switch set first, the template
  // itself would fail and the copying would never be reached.
  ASSERT_TRUE(world_.prefab("p"));
  Sample::refuseLoads = true;  // the template has loaded; its copies now fail
  try {
    loadSceneText("s", R"({"objects": [{"prefab": "p"}]})");
    FAIL() << "the copy loaded";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file, "prefabs/p.json") << e.what();
    EXPECT_EQ(e.place, "/children/0/components/0") << e.what();
    EXPECT_EQ(e.kind, ContentErrorKind::Invalid);
  }
}

// In each case the first entry is good and the second is bad, so the check has to go past the
// first. An entry without a scene file is a fault of the build order and is named there as
// /scenes/1; a scene file that exists but does not parse is named itself, with the column of the
// stray bracket, 13.
TEST_F(ContentLimitsTest, EverySceneOfTheBuildOrderIsCheckedAtOnce) {
  writeAsset("scenes/first.json", R"({"objects": []})");
  struct Case {
    const char* build;
    const char* file;
    const char* place;
    ContentErrorKind kind;
  } cases[] = {
      {R"({"scenes": ["first", "ghost"]})", "scenes/build.json", "/scenes/1",
       ContentErrorKind::MissingFile},
      {R"({"scenes": ["first", "../first"]})", "scenes/build.json", "/scenes/1",
       ContentErrorKind::MissingFile},
      {R"({"scenes": ["first", "broken"]})", "scenes/broken.json", "line 1, column 13",
       ContentErrorKind::Malformed},
  };
  writeAsset("scenes/broken.json", R"({"objects": ])");
  // The scene that starts is parsed rather than checked: the same errors either way.
  const std::optional<std::string_view> starts[] = {std::nullopt, "", "ghost", "broken"};
  // Three build orders with four starts each make twelve loads, and the expected error depends on
  // the build order alone, even where the starting scene is itself the bad entry.
  for (const Case& c : cases) {
    writeAsset("scenes/build.json", c.build);
    for (const std::optional<std::string_view>& start : starts) {
      const std::string with = start ? " starting '" + std::string(*start) + "'" : "";
      try {
        world_.loadBuildOrder(start);
        // ADD_FAILURE() rather than FAIL(), so that the remaining combinations still run; the text
        // in "with" tells which start was being tried.
        ADD_FAILURE() << "accepted " << c.build << with;
      } catch (const ContentError& e) {
        EXPECT_EQ(e.file, c.file) << e.what() << with;
        EXPECT_EQ(e.place, c.place) << e.what() << with;
        EXPECT_EQ(e.kind, c.kind) << e.what() << with;
      }
    }
  }
  writeAsset("scenes/build.json", R"({"scenes": ["first"]})");
  // The same world takes a good build order after all the refused ones, so a refusal leaves
  // nothing behind that blocks the next load.
  EXPECT_NO_THROW(world_.loadBuildOrder());
}

}  // namespace
}  // namespace rf
