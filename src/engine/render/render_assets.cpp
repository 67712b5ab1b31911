// Sprites, materials, meshes and fonts, made on first use from their definition files.

#include <algorithm>
#include <filesystem>

#include "engine/core/assets.h"
#include "engine/core/content_files.h"
#include "engine/render/asset_tables.h"
#include "engine/render/render_module.h"

namespace rf::engine {

namespace {

// Throws with the file and the JSON pointer of the faulty value. An entry at the root with key
// "parts/2/shape" is reported at "/parts/2/shape"; with an empty key as well, the place is "/".
[[noreturn]] void failAt(ContentErrorKind kind, const TableEntry& e, const std::string& key,
                         const std::string& reason) {
  std::string place = key.empty() ? e.place.pointer : e.place.pointer + "/" + key;
  throw ContentError(kind, e.place.file, place.empty() ? "/" : place, reason);
}

// Returns null only when the table has no such name; an entry that exists but is wrong throws. The
// other resolvers keep the same split between unknown and invalid.
std::unique_ptr<Asset> resolveSprite(std::string_view name) {
  TableEntry e = findTableEntry("content/sprites.json", "sprites", name);
  if (!e.node) return nullptr;
  auto s = std::make_unique<Sprite>();
  struct Def {
    Sprite& s;
    void describe(Fields& f) {
      f.field("file", s.file);
      f.field("icon", s.icon);
      f.field("shape", s.shape);
      f.field("tint", s.tint);
      f.field("size", s.pixelSize);
    }
  } def{*s};
  readDefinition(e, def);
  // Adds up three bools, so the sum is the number of sources given: 0 for none and 2 for a file
  // plus an icon are both refused.
  if (!s->file.empty() + !s->icon.empty() + !s->shape.empty() != 1)
    failAt(ContentErrorKind::Invalid, e, "",
           "a sprite is exactly one of \"file\", \"icon\" or \"shape\"");
  if (!s->file.empty()) {
    // Comes before the disk is asked, so a path leading out of the assets folder is refused
    // without being looked up.
    if (!isSafeRelativePath(s->file))
      failAt(ContentErrorKind::MissingFile, e, "file", "not a file inside the assets folder");
    if (!std::filesystem::is_regular_file(assetsDir() / s->file))
      failAt(ContentErrorKind::MissingFile, e, "file",
             "no file '" + s->file + "' in the assets folder");
  }
  // Both sides must be above 0; written as a negated test, it refuses NaN as well.
  if (!(s->pixelSize.x > 0 && s->pixelSize.y > 0))
    failAt(ContentErrorKind::OutOfRange, e, "size", "expected a size in pixels above 0");
  return s;
}

std::unique_ptr<Asset> resolveMaterial(std::string_view name) {
  TableEntry e = findTableEntry("content/materials.json", "materials", name);
  if (!e.node) return nullptr;
  auto m = std::make_unique<Material>();
  struct Def {
    Material& m;
    void describe(Fields& f) {
      f.field("color", m.color);
      f.field("texture", m.texture);
      f.field("smoothness", m.smoothness);
      f.field("unlit", m.unlit);
      f.field("transparent", m.transparent);
    }
  } def{*m};
  readDefinition(e, def);
  // Both ends are allowed, and NaN fails the comparison and is refused too.
  if (!(m->smoothness >= 0 && m->smoothness <= 1))
    failAt(ContentErrorKind::OutOfRange, e, "smoothness", "expected a number from 0 to 1");
  return m;
}

// One entry of a mesh file's "parts" array, before checking. The initial values describe a unit
// box at the origin, attached to the object itself (bone -1), with material slot 0.
struct PartDef {
  std::string shape = "box";
  int bone = -1;
  int slot = 0;
  Vec3 center{0};
  Vec3 size{1};
  Vec3 euler{0};
  void describe(Fields& f) {
    RF_FIELDS(f, shape, bone, slot, center, size, euler);
  }
};

std::unique_ptr<Asset> resolveMesh(std::string_view name) {
  // The name becomes part of a file path, so it is checked before use. An unsuitable one counts as
  // an unknown mesh, not as a content error.
  if (!isSafeRelativePath(name)) return nullptr;
  const std::string file = "meshes/" + std::string(name) + ".json";
  // One file per mesh: no file means no mesh of that name.
  if (!std::filesystem::is_regular_file(assetsDir() / file)) return nullptr;
  // The whole file is the entry, hence the empty pointer. `e` only points at the parsed document
  // and does not own it.
  TableEntry e{&readJsonAsset(file), {file, ""}};
  if (!e.node->is_object()) failAt(ContentErrorKind::WrongType, e, "", "expected an object");
  // Only the key's presence is tested here; the loop below gives an empty array a mesh without
  // parts.
  if (!e.node->contains("parts"))
    failAt(ContentErrorKind::MissingKey, e, "parts", "expected an array of parts");
  struct Def {
    std::vector<PartDef> parts;
    void describe(Fields& f) { f.field("parts", parts); }
  } def;
  readDefinition(e, def);
  auto mesh = std::make_unique<Mesh>();
  static const std::pair<const char*, PrimitiveShape> kShapes[] = {
      {"box", PrimitiveShape::Box},
      {"sphere", PrimitiveShape::Sphere},
      {"capsule", PrimitiveShape::Capsule},
      {"cylinder", PrimitiveShape::Cylinder}};
  for (size_t i = 0; i < def.parts.size(); ++i) {
    const PartDef& d = def.parts[i];
    // Prefix for error places, counted from 0: a bad bone in the third part is reported at
    // "/parts/2/bone".
    const std::string at = "parts/" + std::to_string(i) + "/";
    MeshPart p;
    // The match is exact, case included, so "Box" is refused.
    auto shape = std::find_if(std::begin(kShapes), std::end(kShapes),
                              [&](const auto& s) { return d.shape == s.first; });
    if (shape == std::end(kShapes))
      failAt(ContentErrorKind::UnknownName, e, at + "shape",
             "unknown shape '" + d.shape + "' (box, sphere, capsule, cylinder)");
    p.shape = shape->second;
    // Only the lower bound can be tested, as nothing read here tells how many bones the skeleton
    // has. The same goes for material slots below.
    if (d.bone < -1)
      failAt(ContentErrorKind::OutOfRange, e, at + "bone",
             "expected a bone index, or -1 for the object itself");
    if (d.slot < 0)
      failAt(ContentErrorKind::OutOfRange, e, at + "slot", "expected a material slot from 0");
    p.bone = d.bone;
    p.materialSlot = d.slot;
    p.center = d.center;
    p.size = d.size;
    p.rotation = quatFromEuler(d.euler);
    mesh->parts.push_back(p);
  }
  // Has to stay after the last use of `e`, whose node points into the document read from this
  // file.
  forgetContentFile(file);  // the asset library keeps the mesh for the run
  return mesh;
}

// Knows just two names, "default" and "icons", and gives null for others. It only records the
// file's path; whether the file exists is not checked here.
std::unique_ptr<Asset> resolveFont(std::string_view name) {
  const char* file = name == "default" ? kDefaultFontFile
                     : name == "icons" ? kIconFontFile
                                       : nullptr;
  if (!file) return nullptr;
  auto f = std::make_unique<Font>();
  f->file = file;
  return f;
}

}  // namespace

// Registers the component types and ties each of the four asset kinds to its resolver above. The
// resolvers hand over ownership of what they make, and keep no copy themselves.
void registerRenderComponents() {
  registerComponentType<Camera>(ComponentOrigin::Engine);
  registerComponentType<MeshRenderer>(ComponentOrigin::Engine);
  registerComponentType<SkinnedMeshRenderer>(ComponentOrigin::Engine);
  registerComponentType<Light>(ComponentOrigin::Engine);
  registerComponentType<SpriteRenderer>(ComponentOrigin::Engine);
  registerComponentType<ParticleEffect>(ComponentOrigin::Engine);
  registerComponentType<SceneRendering>(ComponentOrigin::Engine);
  registerAssetResolver(AssetKind::Sprite, resolveSprite);
  registerAssetResolver(AssetKind::Material, resolveMaterial);
  registerAssetResolver(AssetKind::Mesh, resolveMesh);
  registerAssetResolver(AssetKind::Font, resolveFont);
}

}  // namespace rf::engine
