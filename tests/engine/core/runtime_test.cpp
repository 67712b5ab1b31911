#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/key_bindings.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/assets.h"
#include "engine/core/content_files.h"
#include "engine/ui/ui_system.h"
#include "platform/audio.h"
#include "platform/settings_store.h"
#include "state/global_manager.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

class leftover : public Component {
  RF_COMPONENT(leftover)
};

bool hasSection(const char* name) {
  const auto& s = stateSections();
  return std::any_of(s.begin(), s.end(), [&](const auto& e) { return e.first == name; });
}

// Each test of the program stands on a TestRuntime of its own (tests/main.cpp); here two of them
// follow each other as two tests do. Everything the first leaves behind must be gone in the
// second, which starts as a fresh process of the game would.
TEST(RuntimeTest, WhatOneTestRegistersCachesAndSetsIsGoneInTheNext) {
  test::TempDir assets;
  assets.write("content/table.json", R"({"v": 1})");
  engine::SilentAudioBackend device;
  engine::UiSystem ui;
  {
    test::TestRuntime first;
    registerComponentType<leftover>();
    registerStateSection("leftover", [](Fields&) {});
    engine::setAssetsDir(assets.path());
    ASSERT_EQ(readJsonAsset("content/table.json")["v"], 1);
    auto clip = std::make_unique<AudioClip>();
    clip->setName("left");
    engine::addAsset(std::move(clip));
    renderSettings().fog = true;
    setQualityLevel(0);
    engine::keyBindings().bind("SPACE", {"jumpButton"});
    engine::installUiInput(&ui);
    engine::installAudioBackend(&device);
    first.runtime().startupNotice = "The save file was damaged.";
    globalManager::currentLevel = 4;
    ASSERT_TRUE(isComponentTypeKnown("leftover"));
  }

  test::TestRuntime second;
  EXPECT_FALSE(isComponentTypeKnown("leftover"));
  EXPECT_FALSE(hasSection("leftover"));
  EXPECT_TRUE(isComponentTypeKnown("globalManager")) << "the game's types, as at process start";
  EXPECT_TRUE(hasSection("globalManager"));
  EXPECT_EQ(assetsDir(), "assets");
  EXPECT_THROW(readJsonAsset("content/table.json"), ContentError) << "no cached content";
  EXPECT_EQ(findAsset<AudioClip>("left"), nullptr);
  EXPECT_FALSE(renderSettings().fog);
  EXPECT_EQ(qualityLevel(), 2);
  engine::WorldImpl world;
  ::testing::internal::CaptureStderr();
  engine::keyBindings().scriptKey(world, "SPACE", true);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not bound"), std::string::npos);
  EXPECT_NE(&uiInput(), &ui);
  EXPECT_NE(&engine::audioBackend(), &device);
  EXPECT_EQ(startupNotice(), "");
  EXPECT_EQ(globalManager::currentLevel, 0);
  EXPECT_THROW(rf::world(), std::logic_error) << "no world until a test installs one";
}

// Two tests in a row, as one program runs them; CTest also runs this pair in one process
// (tests/CMakeLists.txt), where the second would see whatever the first left behind.
TEST(RuntimePerTest, AFirstTestRegistersCachesAndSets) {
  test::TempDir assets;
  assets.write("content/table.json", R"({"v": 1})");
  registerComponentType<leftover>();
  engine::setAssetsDir(assets.path());
  ASSERT_EQ(readJsonAsset("content/table.json")["v"], 1);
  setQualityLevel(0);
  globalManager::currentLevel = 4;
}

TEST(RuntimePerTest, TheNextTestFindsNoneOfIt) {
  EXPECT_FALSE(isComponentTypeKnown("leftover"));
  EXPECT_TRUE(isComponentTypeKnown("globalManager"));
  EXPECT_EQ(assetsDir(), "assets");
  EXPECT_THROW(readJsonAsset("content/table.json"), ContentError) << "no cached content";
  EXPECT_EQ(qualityLevel(), 2);
  EXPECT_EQ(globalManager::currentLevel, 0);
}

// An app or a benchmark makes its own runtime inside a test's; the test's comes back after.
TEST(RuntimeTest, NestedScopesRestoreTheRuntimeTheyFound) {
  engine::Runtime* outer = engine::installedRuntime();
  ASSERT_NE(outer, nullptr);
  {
    engine::RuntimeScope inner;
    EXPECT_EQ(&engine::runtime(), &inner.runtime());
    registerComponentType<leftover>();
  }
  EXPECT_EQ(engine::installedRuntime(), outer);
  EXPECT_FALSE(isComponentTypeKnown("leftover"));
}

}  // namespace
}  // namespace rf
