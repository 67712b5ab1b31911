/*
 * Gives each test fresh static state and, through WorldFixture, a world with temporary assets. The
 * listener creates a TestRuntime before a test's fixture is built and destroys it after the
 * fixture is gone. WorldFixture then installs its own world, assets folder and random source, and
 * restores the earlier services at the end.
 */
#include "support/engine_fixture.h"

#include <fstream>
#include <optional>
#include <random>

#include "engine/core/assets.h"
#include "platform/static_state.h"

namespace rf::test {

namespace {
void (*gRegisterGameTypes)() = nullptr;

class RuntimePerTest final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { runtime_.emplace(); }
  void OnTestEnd(const ::testing::TestInfo&) override { runtime_.reset(); }

 private:
  std::optional<TestRuntime> runtime_;
};
}  // namespace

TestRuntime::TestRuntime() {
  resetStaticState();
  if (gRegisterGameTypes) gRegisterGameTypes();
}

TestRuntime::~TestRuntime() { resetStaticState(); }

// Call this before the tests run; GoogleTest takes ownership of the listener.
void giveEveryTestAFreshRuntime(void (*registerGameTypes)()) {
  gRegisterGameTypes = registerGameTypes;
  ::testing::UnitTest::GetInstance()->listeners().Append(new RuntimePerTest);
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ragflip-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs the writable buffer.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& relative, const std::string& text) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << text;
}

WorldFixture::WorldFixture() {
  engine::setActiveWorld(&world_);
  engine::setAssetsDir(assets_.path());
  engine::clearAssets();
  engine::Services s = engine::installedServices();
  s.random = &random_;
  previous_ = engine::installServices(s);
}

WorldFixture::~WorldFixture() {
  // Objects are destroyed while this world and its services are still installed.
  world_.clearScene();
  engine::installServices(previous_);
  engine::setActiveWorld(nullptr);
}

void WorldFixture::writeAsset(const std::string& relative, const std::string& text) {
  assets_.write(relative, text);
  // Lets a test rewrite a file and load the new text.
  engine::clearContentCache();
}

void WorldFixture::loadSceneText(const std::string& name, const std::string& json) {
  writeAsset("scenes/" + name + ".json", json);
  world_.loadSceneFile(name, "scenes/" + name + ".json");
}

void WorldFixture::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) world_.runFrame(dt);
}

}  // namespace rf::test
