#pragma once
// Engine side of content loading: where the assets are, and how much content a load may hold.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/content.h"

namespace rf::engine {

// Bounds of what content may hold, far above anything real content reaches (the deepest shipped
// file nests 19 levels, the deepest object tree 9, the largest file is under 64 KiB). Beyond
// them a load is refused with ContentErrorKind::TooLarge at the place that crosses the bound,
// so that no file can exhaust the stack, the memory or the patience of the player. The runtime
// holds one set; tests lower it to reach a bound quickly.
struct ContentLimits {
  std::size_t fileBytes = 32u << 20;  // one content file
  int jsonDepth = 256;                // arrays and objects inside each other, in one file
  std::size_t objectKeys = 10000;     // keys of one JSON object
  int objectDepth = 128;              // objects under objects, prefab instances included
  int prefabDepth = 16;               // prefabs that include prefabs
  std::size_t objects = 200000;       // objects one scene load creates, copies included
  std::size_t components = 500000;    // components one scene load creates, copies included
  std::size_t componentsPerObject = 256;
};

// Sets the assets folder for the run and drops every cached file.
void setAssetsDir(const std::filesystem::path& dir);
void clearContentCache();
// Drops one file's parsed tree, once what was built from it holds all it needs of it (a scene's
// objects, a mesh, a controller): the tree would otherwise stay for the whole run beside what
// was built from it. A later read parses the file again.
void forgetContentFile(const std::string& relativePath);

// Throws exactly what readJsonAsset would for the file, without keeping its parsed tree: for a
// file that must be sound now but is read much later, if ever (the scenes of the build order).
void checkJsonAsset(const std::string& relativePath);
// Whether the parser would take the text (RFC 8259 JSON; a leading byte order mark skipped, a
// NUL byte between tokens ending it), in one pass that builds nothing: an eighth of the time of
// the parser's own check without a tree. Numbers beyond double range are left to the limits'
// check that readJsonAsset runs first.
bool jsonTextIsWellFormed(std::string_view text);

}  // namespace rf::engine
