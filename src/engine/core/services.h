#pragma once
// The platform services of the run, kept in the installed runtime (runtime.h). engine/app installs
// the real ones at start-up; tests install their own. Each accessor of platform/ hands out what
// is installed here.

#include "platform/games_service.h"
#include "platform/host_activity.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "platform/video_export.h"

namespace rf::engine {

struct Services {
  SettingsStore* settings = nullptr;
  Random* random = nullptr;
  Screen* screen = nullptr;
  HostActivity* host = nullptr;
  GamesService* games = nullptr;
  VideoExport* video = nullptr;  // none: videoExport() is never available
};

// Replaces the installed runtime's services; returns the previous set (for tests to restore).
Services installServices(const Services& s);
const Services& installedServices();

}  // namespace rf::engine
