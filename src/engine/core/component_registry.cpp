/*
 * Keeps two tables in the engine runtime: component factories by type name, and describers of
 * state sections by section name. Registration fills them and the lookups read them, so a type
 * must be registered before createComponent can build it; until then it returns nullptr.
 */
#include <string>

#include "engine/core/runtime.h"
#include "platform/scene.h"

namespace rf {

namespace {
auto& registry() { return engine::runtime().componentTypes; }
auto& sections() { return engine::runtime().stateSections; }
}  // namespace

void registerComponentType(const char* typeName, ComponentFactory factory, ComponentOrigin origin) {
  registry()[typeName] = {std::move(factory), origin};
}

std::unique_ptr<Component> createComponent(std::string_view typeName) {
  auto it = registry().find(typeName);
  if (it == registry().end()) return nullptr;
  return it->second.factory();
}

bool isGameComponentType(std::string_view typeName) {
  auto it = registry().find(typeName);
  // An unregistered name counts as a game type too, so false means a known type of another origin.
  return it == registry().end() || it->second.origin == ComponentOrigin::Game;
}

bool Component::isGameComponent() const { return isGameComponentType(typeName()); }

bool isComponentTypeKnown(std::string_view typeName) {
  return registry().find(typeName) != registry().end();
}

void registerStateSection(std::string name, std::function<void(Fields&)> describe) {
  // Registering a name again replaces its describer in place, so the sections keep their order.
  for (auto& [n, d] : sections())
    if (n == name) {
      d = std::move(describe);
      return;
    }
  sections().emplace_back(std::move(name), std::move(describe));
}

const std::vector<std::pair<std::string, std::function<void(Fields&)>>>& stateSections() {
  return sections();
}

}  // namespace rf
