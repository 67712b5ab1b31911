/*
 * Checks the day and night tables as they load, then uses the day time as one common index into
 * them to set the sky, fog, light, clouds and stars. References the scene leaves empty are
 * skipped, while the fog is set regardless.
 */
#include "scenery/weather_manager.h"

#include <string>

#include "platform/content.h"
#include "state/global_manager.h"

namespace rf {

namespace {
constexpr int kNight = 1;
}  // namespace

void weatherManager::describe(Fields& f) {
  RF_FIELDS(f, dirLight, skyRenderer, starsObjects, cloudRenderers, skySprites, fogColors,
            lightColors, cloudColors);
  // Sizes are checked only while loading; start relies on this, since it indexes the tables
  // without looking at their sizes.
  if (!f.loading()) return;
  const auto whole = [](size_t n) { return n == static_cast<size_t>(kDayTimes); };
  if (!whole(skySprites.size()) || !whole(fogColors.size()) || !whole(lightColors.size()) ||
      !whole(cloudColors.size()))
    f.fail("skySprites, fogColors, lightColors and cloudColors need " +
               std::to_string(kDayTimes) + " entries each (day, night)",
           ContentErrorKind::OutOfRange);
}

void weatherManager::start() {
  const int n = globalManager::dayTimeNumber;
  // The global state keeps the day time inside the tables; anything else leaves the scene's look.
  if (n < 0 || n >= kDayTimes) return;
  const auto i = static_cast<size_t>(n);
  if (skyRenderer) skyRenderer->sprite = skySprites[i];
  renderSettings().fogColor = fogColors[i];
  if (dirLight) dirLight->color = lightColors[i];
  for (const Ref<SpriteRenderer>& cloud : cloudRenderers) {
    if (!cloud) continue;
    // By night a cloud's whole object is switched off and its colour stays as it was.
    if (n == kNight)
      cloud->object().setActive(false);
    else
      cloud->color = cloudColors[i];
  }
  if (starsObjects) starsObjects->setActive(n == kNight);
}

}  // namespace rf
