#include "level/coin.h"

#include "level/level_manager.h"
#include "platform/time.h"
#include "scenery/audio_effects.h"

namespace rf {

coin::coin() { registerMethod("get", &coin::get); }

void coin::describe(Fields& f) { RF_FIELDS(f, speed, meshObjectT); }

void coin::onEnable() {
  if (!meshObjectT && transform().childCount() > 0) meshObjectT = &transform().child(0);
}

// The spin only shows, so it runs per frame, in game time (it stands still while paused).
void coin::update() {
  if (meshObjectT)
    meshObjectT->rotateAround(transform().position(), {0, 1, 0}, speed * time().deltaTime());
}

// Reached by the hero's body parts when one enters the coin's trigger volume. A hidden coin has
// been collected already: a second part touching it in the same step counts nothing.
void coin::get() {
  if (!object().activeSelf()) return;
  levelManager* m = levelManager::currentLevelManager.get();
  if (m && m->audioSources.size() > 1 && m->audioSources[1]) m->audioSources[1]->playClip(6, 0.2f);
  object().setActive(false);
  if (m && m->coinParticle) {
    m->coinParticle->transform().setPosition(transform().position());
    m->coinParticle->clear();
    m->coinParticle->play();
  }
  if (m) m->getCoin();
}

}  // namespace rf
