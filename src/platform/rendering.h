#pragma once
// What the game can ask of the renderer. These are data: the GL backend draws them, the
// headless backend ignores them. Assets (sprites, materials, meshes, fonts) are named entries
// of the asset library.

#include <string>
#include <vector>

#include "platform/scene.h"

namespace rf {

// --- assets ------------------------------------------------------------------------------------

// A picture: a PNG of assets/sprites/, or one drawn by the engine (a glyph of the icon font, a
// simple shape), as described in assets/content/sprites.json.
class Sprite : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;
  AssetKind kind() const override { return kKind; }
  std::string file;     // PNG below the assets folder, or empty
  std::string icon;     // icon-font glyph name, or empty
  std::string shape;    // "rect", "circle", "roundRect", "ring", ... or empty
  Color tint;           // colour multiplied into a generated sprite
  Vec2 pixelSize{64, 64};
};

class Material : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Material;
  AssetKind kind() const override { return kKind; }
  Color color;
  const Sprite* texture = nullptr;
  float smoothness = 0.2f;
  bool unlit = false;
  bool transparent = false;
};

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder };

// One primitive of a mesh, placed on a bone (index into the renderer's bones; -1 for the
// renderer's own object) and drawn with one of the renderer's material slots.
struct MeshPart {
  PrimitiveShape shape = PrimitiveShape::Box;
  int bone = -1;
  int materialSlot = 0;
  Vec3 center{0};
  Vec3 size{1};  // box: full extents; sphere: diameter in x; capsule/cylinder: diameter x, height y
  Quat rotation{1, 0, 0, 0};
};

// Meshes are assemblies of our own primitives (assets/meshes/NAME.json).
class Mesh : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Mesh;
  AssetKind kind() const override { return kKind; }
  std::vector<MeshPart> parts;
};

class Font : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Font;
  AssetKind kind() const override { return kKind; }
  std::string file;  // a font file on the system, or empty for the default
};

// --- components --------------------------------------------------------------------------------

class Camera : public Component {
  RF_COMPONENT(Camera)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500;
  Color clearColor{0.5f, 0.7f, 0.9f, 1};
  bool blur = false;       // full-screen blur over the 3D view (pause and fall pages)
  int depth = 0;           // cameras draw in rising depth
};

class MeshRenderer : public Component {
  RF_COMPONENT(MeshRenderer)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  const Mesh* mesh = nullptr;
  std::vector<const Material*> materials;
  bool castShadows = true;
};

// A mesh whose parts ride on the bones of a rig.
class SkinnedMeshRenderer : public Component {
  RF_COMPONENT(SkinnedMeshRenderer)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  const Mesh* sharedMesh = nullptr;
  std::vector<const Material*> materials;  // the hero's: skin, hair, outfit
  std::vector<Ref<Transform>> bones;
  bool castShadows = true;
  // Multiplied into every material's colour. An alpha below 1 draws the whole mesh blended,
  // after the opaque meshes, back to front and writing no depth, and keeps it out of the shadow
  // map (the translucent ghost of a jump).
  Color tint;
};

class Light : public Component {
  RF_COMPONENT(Light)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  Color color;
  float intensity = 1;  // directional light along the object's forward axis
};

class SpriteRenderer : public Component {
  RF_COMPONENT(SpriteRenderer)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  const Sprite* sprite = nullptr;
  Color color;
  Vec2 size{1, 1};        // metres
  bool billboard = false; // faces the camera
  int sortingOrder = 0;
};

// Bursts of billboards: landing dust, blood, coin sparkle, zone effects.
class ParticleEffect : public Component {
  RF_COMPONENT(ParticleEffect)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  void awake() override;

  void play();
  void stop();   // no new particles; live ones fade out
  void clear();  // every particle gone at once
  // Emitting: a looping effect until stop(), a burst until its lifetime is over.
  bool isPlaying() const;
  // Game seconds since the last play(), for the renderer.
  float age() const;
  // The age at which stop() ended the emission, or -1 while it has not.
  float stoppedAt() const { return stopAge_; }
  // False before the first play(), after clear() and once the last particle has lived out its
  // lifetime: the renderer skips the effect.
  bool hasParticles() const;

  int burstCount = 20;
  float lifetime = 1;    // seconds
  float speed = 2;       // m/s
  float size = 0.1f;     // metres
  float gravity = 1;     // times the scene gravity
  Color color;
  const Sprite* sprite = nullptr;
  bool loop = false;
  bool playOnAwake = false;

 private:
  bool playing_ = false;
  bool cleared_ = false;
  double startTime_ = 0;
  float stopAge_ = -1;
  uint32_t playCount_ = 0;

 public:
  uint32_t playCount() const { return playCount_; }
};

// Per-scene render settings: fog and ambient light. The scene carries one; the game changes
// it through renderSettings().
struct RenderSettings {
  bool fog = false;
  Color fogColor{0.7f, 0.8f, 0.9f, 1};
  float fogStart = 20;
  float fogEnd = 150;
  Color ambientColor{0.35f, 0.35f, 0.4f, 1};
  void describe(Fields& f);
};

// The scene's render settings; scenes set them with a SceneRendering component.
RenderSettings& renderSettings();

class SceneRendering : public Component {
  RF_COMPONENT(SceneRendering)
 public:
  bool isGameComponent() const override { return false; }
  void describe(Fields& f) override;
  void awake() override;  // copies its values into renderSettings()
  RenderSettings settings;
};

// Graphics quality: 0 low, 1 normal, 2 high.
int qualityLevel();
void setQualityLevel(int level);

}  // namespace rf
