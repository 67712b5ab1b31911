/*
 * Looks up the platform services, the running world and the start-up data in the installed runtime
 * on each call, so a set swapped in by installServices counts from the next accessor call.
 */
#include "engine/core/services.h"

#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/core/world_impl.h"

namespace rf {

namespace {
template <class T>
T& need(T* p, const char* what) {
  if (!p) throw std::logic_error(std::string("platform service not installed: ") + what);
  return *p;
}
const engine::Services& installed() { return engine::runtime().services; }
}  // namespace

namespace engine {
// Replaces the set whole: a pointer left null in `s` drops that service rather than keeping the
// old one.
Services installServices(const Services& s) {
  Services old = runtime().services;
  runtime().services = s;
  return old;
}
const Services& installedServices() { return installed(); }
}  // namespace engine

SettingsStore& settings() { return need(installed().settings, "settings store"); }
Random& random() { return need(installed().random, "random"); }
Screen& screen() { return need(installed().screen, "screen"); }
HostActivity& hostActivity() { return need(installed().host, "host activity"); }
GamesService& gamesService() { return need(installed().games, "games service"); }
// The clock belongs to the active world, not to Services, so this throws std::logic_error while no
// world is running.
Time& time() { return engine::activeWorld().clock(); }
World& world() { return engine::activeWorld(); }
const std::string& startupNotice() { return engine::runtime().startupNotice; }
const std::filesystem::path& dataFolder() { return engine::runtime().dataDir; }

}  // namespace rf
