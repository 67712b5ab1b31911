// wasm starts no programs: the tests that would run one get ENOSYS, as from fork(), and fail on
// their own instead of aborting the whole run at an import nobody provides.
#include <errno.h>
#include <spawn.h>

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
  (void)pid, (void)file, (void)actions, (void)attr, (void)argv, (void)envp;
  return ENOSYS;
}
