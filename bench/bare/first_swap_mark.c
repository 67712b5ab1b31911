/* Preloaded into a program by bench/render_bench.sh: at the program's first SDL_GL_SwapWindow it
 * writes the wall clock (nanoseconds since the epoch, after the swap returned and the frame was
 * finished) to the file named by RAGFLIP_FIRST_SWAP_FILE, so that the bare program and the game
 * are timed to their first frame the same way, without the time either one takes to exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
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
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  fclose(f);
}
