/* Preloaded into a program by bench/render_bench.sh: at the program's first SDL_GL_SwapWindow it
 * writes the wall clock (nanoseconds since the epoch, after the swap returned and the frame was
 * finished) and the CPU time the process has used so far (microseconds, user and system, every
 * thread) to the file named by RAGFLIP_FIRST_SWAP_FILE, so that the bare program and the game are
 * timed to their first frame the same way, without the time either one takes to exit. The CPU
 * time is the steadier of the two on a machine that others share. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

void SDL_GL_SwapWindow(SDL_Window* window) {
  static void (*next)(SDL_Window*) = NULL;
  static int marked = 0;
  if (!next) *(void**)(&next) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (next) next(window);
  if (marked) return;
  marked = 1;
  const char* path = getenv("RAGFLIP_FIRST_SWAP_FILE");
  if (!path) return;
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  const long long cpu = (long long)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL +
                        u.ru_utime.tv_usec + u.ru_stime.tv_usec;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "%lld %lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec, cpu);
  fclose(f);
}
