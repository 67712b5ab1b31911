// The asset tables: the input is written as each definition file of a named asset (the
// materials, sprites and sound clip tables and the mesh "fuzz"), and every name its tables
// define is resolved. Seeds are the tables themselves, so a mutation of one table's seed is
// read by the others too and mostly refused at once; that costs little.

#include "engine/core/assets.h"
#include "harness.h"
#include "platform/content.h"

namespace {

struct Table {
  const char* file;
  const char* table;
  rf::AssetKind kind;
};
constexpr Table kTables[] = {
    {"content/materials.json", "materials", rf::AssetKind::Material},
    {"content/sprites.json", "sprites", rf::AssetKind::Sprite},
    {"sounds/clips.json", "clips", rf::AssetKind::AudioClip},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const Table& t : kTables)
    rf::fuzz::loadContent(data, size, t.file, [&](rf::engine::WorldImpl&) {
      const nlohmann::ordered_json& doc = rf::readJsonAsset(t.file);
      if (!doc.is_object() || !doc.contains(t.table) || !doc[t.table].is_object()) {
        rf::findAsset(t.kind, "fuzz");  // the loader's own refusal of the table's shape
        return;
      }
      for (const auto& [name, definition] : doc[t.table].items()) rf::findAsset(t.kind, name);
    });
  rf::fuzz::loadContent(data, size, "meshes/fuzz.json", [](rf::engine::WorldImpl&) {
    rf::findAsset(rf::AssetKind::Mesh, "fuzz");
  });
  return 0;
}
