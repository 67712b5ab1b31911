#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/render/render_module.h"
#include "platform/time.h"

namespace rf {

// --- field descriptions ------------------------------------------------------------------------

void Camera::describe(Fields& f) {
  RF_FIELDS(f, fieldOfView, nearClip, farClip, clearColor, blur, depth);
}

void MeshRenderer::describe(Fields& f) {
  RF_FIELDS(f, mesh, materials, castShadows);
}

void SkinnedMeshRenderer::describe(Fields& f) {
  RF_FIELDS(f, sharedMesh, materials, bones, castShadows, tint);
}

void Light::describe(Fields& f) {
  RF_FIELDS(f, color, intensity);
}

void SpriteRenderer::describe(Fields& f) {
  RF_FIELDS(f, sprite, color, size, billboard, sortingOrder);
}

void ParticleEffect::describe(Fields& f) {
  RF_FIELDS(f, burstCount, lifetime, speed, size, gravity, color, sprite, loop, playOnAwake);
}

void RenderSettings::describe(Fields& f) {
  RF_FIELDS(f, fog, fogColor, fogStart, fogEnd, ambientColor);
}

void SceneRendering::describe(Fields& f) { f.field("settings", settings); }

// --- particle effects --------------------------------------------------------------------------
// Particles are a function of the effect's age (the renderer derives every billboard from it),
// so playing, stopping and clearing only move the clock marks.

void ParticleEffect::awake() {
  if (playOnAwake) play();
}

void ParticleEffect::play() {
  playing_ = true;
  cleared_ = false;
  startTime_ = time().time();
  stopAge_ = -1;
  ++playCount_;
}

void ParticleEffect::stop() {
  if (!playing_) return;
  playing_ = false;
  stopAge_ = age();
}

void ParticleEffect::clear() {
  playing_ = false;
  cleared_ = true;
}

float ParticleEffect::age() const {
  if (playCount_ == 0) return 0;
  return std::max(0.0f, static_cast<float>(time().time() - startTime_));
}

bool ParticleEffect::isPlaying() const { return playing_ && (loop || age() < lifetime); }

bool ParticleEffect::hasParticles() const {
  if (playCount_ == 0 || cleared_) return false;
  if (loop && playing_) return true;
  // A burst is born at age 0; a loop keeps giving birth until it was stopped.
  const float lastBirth = loop ? stopAge_ : 0;
  return age() < lastBirth + lifetime;
}

// --- scene settings and quality ----------------------------------------------------------------

RenderSettings& renderSettings() { return engine::runtime().renderSettings; }

void SceneRendering::awake() { renderSettings() = settings; }

int qualityLevel() { return engine::runtime().qualityLevel; }
void setQualityLevel(int level) { engine::runtime().qualityLevel = std::clamp(level, 0, 2); }

namespace engine {

WorldSystem& renderSceneSystem() {
  struct ResetOnUnload final : WorldSystem {
    void sceneUnloading(WorldImpl&) override { renderSettings() = RenderSettings{}; }
  };
  static ResetOnUnload system;
  return system;
}

}  // namespace engine
}  // namespace rf
