#pragma once
// Content files (scenes, prefabs, tables, localization) and the one way loading code reports a
// bad one: a ContentError that names the file, the place in it and the reason. The runner turns
// it into a message and exit code 2.

#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace rf {

struct ContentError : std::runtime_error {
  ContentError(std::string file, std::string place, std::string reason);
  std::string file;    // relative to the assets folder when it lies inside it
  std::string place;   // "line 3, column 7" or a path inside the document ("/objects/2/name")
  std::string reason;
};

// The assets folder of this run (--assets DIR).
const std::filesystem::path& assetsDir();

// Reads and parses a JSON file below the assets folder ("content/levels.json"). Parsed files
// are cached for the run. Throws ContentError for a missing or malformed file.
const nlohmann::ordered_json& readJsonAsset(const std::string& relativePath);

}  // namespace rf
