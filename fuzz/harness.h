#pragma once
// What every fuzz target stands on: a copy of the game's assets folder for the process, and a
// fresh engine runtime per input in which a loader reads the input as one of its files.
//
// An input is the text of the file under test. It may carry further files for the same run
// after it, each opened by a line of its own:
//
//   {"objects": [{"prefab": "loop"}]}
//   //@ prefabs/loop.json
//   {"name": "loop", "children": [{"prefab": "loop"}]}
//
// No JSON text can hold such a line, so a plain content file is an input of one file. The extra
// files shadow the assets' own for that input only; a path leading outside the folder, or into
// a folder the assets do not have, is skipped.
//
// The expected refusal of bad content is a ContentError, which the harness swallows. Every other
// way out (another exception, a crash, a sanitizer report, a hang) is a finding: the harness
// names the exception and aborts, so that libFuzzer keeps the input and the replay test fails.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/world_impl.h"

namespace rf::fuzz {

// Loads `input` as the assets file `primary` (relative to the assets folder): writes the input's
// files into the process's assets folder, installs a fresh runtime with every component type
// and asset resolver of the program, a world, and calls `load` with it. The folder is put back
// as it was before returning.
void loadContent(const uint8_t* data, size_t size, const std::string& primary,
                 const std::function<void(engine::WorldImpl&)>& load);

// Runs `check` and turns any exception but a ContentError into a finding (named on stderr,
// then abort()).
void refuseOnlyWithContentError(const std::function<void()>& check);

// The process's copy of the assets folder.
const std::filesystem::path& sandboxAssets();

}  // namespace rf::fuzz
