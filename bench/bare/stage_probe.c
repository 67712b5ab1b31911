/* Preloaded into a program by bench/render_bench.sh (STAGES=1): the wall time since the launch
 * (RAGFLIP_LAUNCH_NS, nanoseconds since the epoch, set by the caller just before it) and the
 * resident and peak memory of the process at each stage of its start, written to the file named
 * by RAGFLIP_STAGE_FILE, one line a stage: "NAME MS RSS_KB PEAK_KB ANON_KB FILE_KB", the last
 * two the resident memory the process made itself (heap, driver buffers) and the pages of the
 * files it mapped (code, fonts); the shared image the window is shown from is in neither. The
 * stages are SDL calls that the bare program and the game both make, in the same order:
 *   loaded      the libraries are loaded and bound (this library's constructor)
 *   sdl         SDL_Init returned
 *   window      SDL_CreateWindow returned (the GL driver is loaded with it)
 *   context     SDL_GL_CreateContext returned
 *   ready       the first SDL_GL_SetSwapInterval returned (the game: its renderer built and its
 *               sound device opened)
 *   started     the first SDL_PollEvent (the game: its content, save and scene loaded)
 *   drawn       the first SDL_GL_SwapWindow was called (the first frame updated and drawn)
 *   shown       it returned (the driver finished the frame)
 * No child process and nothing but reads of /proc/self/status. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;

static void stage(const char* name) {
  const char* path = getenv("RAGFLIP_STAGE_FILE");
  const char* launch = getenv("RAGFLIP_LAUNCH_NS");
  if (!path || !launch) return;
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  const long long now = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
  long rss = 0, peak = 0, anon = 0, file = 0;
  char line[256];
  FILE* s = fopen("/proc/self/status", "r");
  if (s) {
    while (fgets(line, sizeof line, s)) {
      if (!strncmp(line, "VmRSS:", 6)) rss = atol(line + 6);
      if (!strncmp(line, "VmHWM:", 6)) peak = atol(line + 6);
      if (!strncmp(line, "RssAnon:", 8)) anon = atol(line + 8);
      if (!strncmp(line, "RssFile:", 8)) file = atol(line + 8);
    }
    fclose(s);
  }
  FILE* f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s %.2f %ld %ld %ld %ld\n", name, (double)(now - atoll(launch)) / 1e6, rss, peak,
          anon, file);
  fclose(f);
}

#define NEXT(name) \
  static __typeof__(name)* next_##name = NULL; \
  if (!next_##name) *(void**)(&next_##name) = dlsym(RTLD_NEXT, #name)

__attribute__((constructor)) static void loaded(void) { stage("loaded"); }

int SDL_Init(unsigned flags) {
  NEXT(SDL_Init);
  const int r = next_SDL_Init(flags);
  stage("sdl");
  return r;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
  NEXT(SDL_CreateWindow);
  SDL_Window* r = next_SDL_CreateWindow(title, x, y, w, h, flags);
  stage("window");
  return r;
}

void* SDL_GL_CreateContext(SDL_Window* window) {
  NEXT(SDL_GL_CreateContext);
  void* r = next_SDL_GL_CreateContext(window);
  stage("context");
  return r;
}

int SDL_GL_SetSwapInterval(int interval) {
  NEXT(SDL_GL_SetSwapInterval);
  static int seen = 0;
  const int r = next_SDL_GL_SetSwapInterval(interval);
  if (!seen++) stage("ready");
  return r;
}

int SDL_PollEvent(void* event) {
  NEXT(SDL_PollEvent);
  static int seen = 0;
  if (!seen++) stage("started");
  return next_SDL_PollEvent(event);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  NEXT(SDL_GL_SwapWindow);
  static int seen = 0;
  const int first = !seen++;
  if (first) stage("drawn");
  next_SDL_GL_SwapWindow(window);
  if (first) stage("shown");
}
