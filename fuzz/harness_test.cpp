// The harness itself: an input's files reach the loader and are gone after it, and only a
// ContentError counts as a refusal. Without these the replay could pass by testing nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/core/scene_loader.h"
#include "harness.h"

namespace rf::fuzz {
namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// must rule that out themselves.
std::string readSandbox(const std::string& relative) {
  std::ifstream in(sandboxAssets() / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void loadText(const std::string& text, const std::string& primary,
              const std::function<void(engine::WorldImpl&)>& load) {
  loadContent(reinterpret_cast<const uint8_t*>(text.data()), text.size(), primary, load);
}

TEST(FuzzHarness, AnInputsFurtherFilesReachTheLoaderAndAreGoneAfter) {
  const std::string input =
      "{\"objects\":[{\"prefab\":\"probe\",\"name\":\"seen\"}]}\n"
      "//@ prefabs/probe.json\n"
      "{\"name\":\"probe\",\"children\":[{\"name\":\"child\"}]}\n";
  std::vector<std::string> built;
  // Names are copied out as strings because the world and its objects are gone once loadText
  // returns.
  loadText(input, "scenes/fuzz.json", [&](engine::WorldImpl& world) {
    for (Object* root : engine::SceneLoader::loadScene(world, "scenes/fuzz.json"))
      built.push_back(root->name() + "/" +
                      root->transform().children().at(0)->object().name());
  });
  // This also proves the load succeeded: a ContentError would be swallowed and leave `built`
  // empty.
  EXPECT_EQ(built, std::vector<std::string>{"seen/child"});
  // Holds only while the assets have no file at either path, since restore() rewrites a file that
  // has an original and removes the others.
  EXPECT_FALSE(std::filesystem::exists(sandboxAssets() / "prefabs/probe.json"));
  EXPECT_FALSE(std::filesystem::exists(sandboxAssets() / "scenes/fuzz.json"));
}

TEST(FuzzHarness, AnOverwrittenAssetIsPutBack) {
  const std::string before = readSandbox("content/keys.json");
  // Without this, a missing file would compare equal to itself at the end, "" against "".
  ASSERT_FALSE(before.empty());
  bool read = false;
  loadText("{\"keys\": {}}", "content/keys.json", [&](engine::WorldImpl&) {
    // Compared inside the callback, as the original text is back before loadText returns.
    read = readSandbox("content/keys.json") == "{\"keys\": {}}";
  });
  EXPECT_TRUE(read);
  EXPECT_EQ(readSandbox("content/keys.json"), before);
}

TEST(FuzzHarness, AFileOutsideTheAssetsIsNotWritten) {
  // Splits into three files: the scene is written, the second is refused for its "..", the third
  // because its parent folder does not exist.
  const std::string input = "{}\n//@ ../escaped.json\n{}\n//@ nosuchfolder/x.json\n{}\n";
  loadText(input, "scenes/fuzz.json", [](engine::WorldImpl&) {});
  EXPECT_FALSE(std::filesystem::exists(sandboxAssets().parent_path() / "escaped.json"));
  EXPECT_FALSE(std::filesystem::exists(sandboxAssets() / "nosuchfolder"));
}

TEST(FuzzHarnessDeathTest, OnlyAContentErrorIsARefusal) {
  // Passes by getting past this call, as a finding would abort the test process.
  loadText("{}", "scenes/fuzz.json", [](engine::WorldImpl&) {
    throw ContentError(ContentErrorKind::Invalid, "scenes/fuzz.json", "/", "refused");
  });
  // The abort happens in the death test's child process; ".*" spans the type name, which varies by
  // compiler.
  EXPECT_DEATH(loadText("{}", "scenes/fuzz.json",
                        [](engine::WorldImpl&) { throw std::out_of_range("index 7"); }),
               "FINDING: an exception other than ContentError: .*index 7");
}

}  // namespace
}  // namespace rf::fuzz
