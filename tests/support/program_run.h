#pragma once
// The built program run as players, scripts and CI run it: a child process whose standard output
// and error go to files.

#include <sys/types.h>

#include <filesystem>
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

}  // namespace rf::test
