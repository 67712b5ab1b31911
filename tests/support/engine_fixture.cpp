#include "support/engine_fixture.h"

#include <fstream>
#include <random>

#include "engine/core/assets.h"

namespace rf::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "ragflip-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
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
  world_.clearScene();
  engine::installServices(previous_);
  engine::setActiveWorld(nullptr);
  engine::clearContentCache();
  engine::clearAssets();
}

void WorldFixture::writeAsset(const std::string& relative, const std::string& text) {
  assets_.write(relative, text);
  engine::clearContentCache();
}

void WorldFixture::loadSceneText(const std::string& name, const std::string& json) {
  writeAsset("scenes/" + name + ".json", json);
  world_.loadSceneFile(name, "scenes/" + name + ".json");
}

void WorldFixture::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world_.runFrame(dt);
}

}  // namespace rf::test
