#include "engine/core/services.h"

#include <stdexcept>

#include "engine/core/world_impl.h"

namespace rf {

namespace {
engine::Services gServices;

template <class T>
T& need(T* p, const char* what) {
  if (!p) throw std::logic_error(std::string("platform service not installed: ") + what);
  return *p;
}
}  // namespace

namespace engine {
Services installServices(const Services& s) {
  Services old = gServices;
  gServices = s;
  return old;
}
const Services& installedServices() { return gServices; }
}  // namespace engine

SettingsStore& settings() { return need(gServices.settings, "settings store"); }
Random& random() { return need(gServices.random, "random"); }
Screen& screen() { return need(gServices.screen, "screen"); }
HostActivity& hostActivity() { return need(gServices.host, "host activity"); }
GamesService& gamesService() { return need(gServices.games, "games service"); }
Time& time() { return engine::activeWorld().clock(); }
World& world() { return engine::activeWorld(); }

}  // namespace rf
