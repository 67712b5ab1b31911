#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/render/render_module.h"
#include "platform/time.h"

namespace rf {

// --- field descriptions ------------------------------------------------------------------------

void Camera::describe(Fields& f) {
  f.field("fieldOfView", fieldOfView);
  f.field("nearClip", nearClip);
  f.field("farClip", farClip);
  f.field("clearColor", clearColor);
  f.field("blur", blur);
  f.field("depth", depth);
}

void MeshRenderer::describe(Fields& f) {
  f.field("mesh", mesh);
  f.field("materials", materials);
  f.field("castShadows", castShadows);
}

void SkinnedMeshRenderer::describe(Fields& f) {
  f.field("sharedMesh", sharedMesh);
  f.field("materials", materials);
  f.field("bones", bones);
  f.field("castShadows", castShadows);
}

void Light::describe(Fields& f) {
  f.field("color", color);
  f.field("intensity", intensity);
}

void SpriteRenderer::describe(Fields& f) {
  f.field("sprite", sprite);
  f.field("color", color);
  f.field("size", size);
  f.field("billboard", billboard);
  f.field("sortingOrder", sortingOrder);
}

void ParticleEffect::describe(Fields& f) {
  f.field("burstCount", burstCount);
  f.field("lifetime", lifetime);
  f.field("speed", speed);
  f.field("size", size);
  f.field("gravity", gravity);
  f.field("color", color);
  f.field("sprite", sprite);
  f.field("loop", loop);
  f.field("playOnAwake", playOnAwake);
}

void RenderSettings::describe(Fields& f) {
  f.field("fog", fog);
  f.field("fogColor", fogColor);
  f.field("fogStart", fogStart);
  f.field("fogEnd", fogEnd);
  f.field("ambientColor", ambientColor);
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
