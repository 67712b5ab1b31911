#pragma once
// The built program run as players, scripts and CI run it: a child process whose standard output
// and error go to files.

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rf::test {

struct RunResult {
  int exitCode = -1;  // -1 when it ended by a signal
  std::string out, err;
};

std::string readFile(const std::filesystem::path& p);

// Starts `program args...` with stdout and stderr going to DIR/stdout and DIR/stderr; its pid, or
// -1 when it could not start.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& dir);

// Waits for it to end and reads what it wrote.
RunResult finishProgram(pid_t pid, const std::filesystem::path& dir);

// The state dumps a run printed on its standard output (the script's `dump` lines, one JSON
// document a line; other lines are left out).
std::vector<nlohmann::json> dumpsIn(const std::string& out);

// The value the save in `dataDir` holds under `key`, read through a connection of its own (the
// game may be running on it), or nullopt.
std::optional<int> storedValue(const std::filesystem::path& dataDir, const std::string& key);

}  // namespace rf::test
