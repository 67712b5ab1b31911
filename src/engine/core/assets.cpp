/*
 * Finds assets by kind and name, building each on its first lookup through the resolver registered
 * for its kind and keeping it in the runtime's library for later ones.
 */
#include "engine/core/assets.h"

#include <string>

#include "engine/core/runtime.h"

namespace rf {

namespace {
engine::Runtime::AssetLibrary& lib() { return engine::runtime().assets; }
}  // namespace

const Asset* findAsset(AssetKind kind, std::string_view name) {
  auto& l = lib();
  auto key = std::make_pair(static_cast<int>(kind), std::string(name));
  if (auto it = l.assets.find(key); it != l.assets.end()) return it->second.get();
  auto r = l.resolvers.find(static_cast<int>(kind));
  if (r == l.resolvers.end()) return nullptr;
  std::unique_ptr<Asset> a = r->second(name);
  // A failed lookup is not remembered, so the same name asks the resolver again next time.
  if (!a) return nullptr;
  a->setName(std::string(name));
  return l.assets.emplace(std::move(key), std::move(a)).first->second.get();
}

namespace engine {

void registerAssetResolver(AssetKind kind, AssetResolver resolver) {
  lib().resolvers[static_cast<int>(kind)] = std::move(resolver);
}

const Asset* addAsset(std::unique_ptr<Asset> asset) {
  auto key = std::make_pair(static_cast<int>(asset->kind()), asset->name());
  auto& slot = lib().assets[key];
  // Replaces and destroys an asset already held under this key, ending pointers to it.
  slot = std::move(asset);
  return slot.get();
}

// Resolvers stay registered, so later lookups build afresh.
void clearAssets() { lib().assets.clear(); }

}  // namespace engine
}  // namespace rf
