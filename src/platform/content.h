#pragma once
// Content files (scenes, prefabs, tables, localization) and the one way loading code reports a
// bad one: a ContentError that names the file, the place in it and the reason, and says what
// kind of fault it is. The runner turns it into a message and exit code 2; code and tests that
// tell faults apart look at the kind, never at the reason's wording.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rf {

enum class ContentErrorKind : unsigned char {
  // Values that break a rule of their own (a limit above its upper one); also what a
  // component's Fields::fail reports when it names no kind.
  Invalid = 0,
  MissingFile,  // no such file, or a name leading outside the assets folder
  Malformed,    // not JSON at all
  WrongType,    // a value of the wrong JSON type or shape ("expected a text", "[x, y, z]")
  MissingKey,   // something required is absent
  UnknownKey,   // a key or field that nothing reads
  UnknownName,  // a name or reference that leads nowhere (prefab, object, state, method, type)
  Duplicate,    // the same name defined twice
  OutOfRange,   // a number outside what it may be, or one the field cannot hold
  TooLarge,     // beyond a bound of the loader: file size, nesting depth, counts
  Cycle,        // a prefab that includes itself, directly or through others
};

// For messages and test output: "unknown name".
const char* contentErrorKindName(ContentErrorKind kind);

struct ContentError : std::runtime_error {
  ContentError(ContentErrorKind kind, std::string file, std::string place, std::string reason);
  ContentErrorKind kind;
  std::string file;    // relative to the assets folder when it lies inside it
  std::string place;   // "line 3, column 7" or a path inside the document ("/objects/2/name")
  std::string reason;
};

// Keys any content object may carry for whoever reads the file, which every loader skips:
// "$comment", a note, and "$generated", the tool that wrote the file (edit the tool instead).
bool isContentNote(std::string_view key);

// The assets folder of this run (--assets DIR).
const std::filesystem::path& assetsDir();

// Reads and parses a JSON file below the assets folder ("content/levels.json"). Parsed files
// are cached for the run. Throws ContentError for a missing or malformed file, and for one
// beyond the loader's bounds (its size, how deep its values nest, how many keys an object has,
// a number beyond double range), with the line and column where it crosses them.
const nlohmann::ordered_json& readJsonAsset(const std::string& relativePath);

}  // namespace rf
