#include <map>
#include <string>

#include "platform/scene.h"

namespace rf {

namespace {
std::map<std::string, ComponentFactory, std::less<>>& registry() {
  static std::map<std::string, ComponentFactory, std::less<>> r;
  return r;
}
}  // namespace

void registerComponentType(const char* typeName, ComponentFactory factory) {
  registry()[typeName] = std::move(factory);
}

std::unique_ptr<Component> createComponent(std::string_view typeName) {
  auto it = registry().find(typeName);
  if (it == registry().end()) return nullptr;
  return it->second();
}

bool isComponentTypeKnown(std::string_view typeName) {
  return registry().find(typeName) != registry().end();
}

}  // namespace rf
