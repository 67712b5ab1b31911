#include <map>
#include <string>

#include "platform/scene.h"

namespace rf {

namespace {
struct ComponentType {
  ComponentFactory factory;
  ComponentOrigin origin = ComponentOrigin::Game;
};
std::map<std::string, ComponentType, std::less<>>& registry() {
  static std::map<std::string, ComponentType, std::less<>> r;
  return r;
}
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
  return it == registry().end() || it->second.origin == ComponentOrigin::Game;
}

bool Component::isGameComponent() const { return isGameComponentType(typeName()); }

bool isComponentTypeKnown(std::string_view typeName) {
  return registry().find(typeName) != registry().end();
}

namespace {
std::vector<std::pair<std::string, std::function<void(Fields&)>>>& sections() {
  static std::vector<std::pair<std::string, std::function<void(Fields&)>>> s;
  return s;
}
}  // namespace

void registerStateSection(std::string name, std::function<void(Fields&)> describe) {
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
