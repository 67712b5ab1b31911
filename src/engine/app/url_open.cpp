/*
 * Opens an address outside the game: in a new tab on the web, through xdg-open elsewhere.
 * openUrlInBrowser passes on only what isOpenableUrl accepts. A true result means the opening was
 * started, not that a page appeared.
 */
#include "engine/app/url_open.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace rf::engine {

namespace {
// Only s is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}
}  // namespace

bool isOpenableUrl(std::string_view url) {
  if (url.size() > 2048) return false;
  size_t rest = 0;
  if (startsWithNoCase(url, "https://"))
    rest = 8;
  else if (startsWithNoCase(url, "http://"))
    rest = 7;
  else if (startsWithNoCase(url, "mailto:"))
    rest = 7;
  else
    return false;
  if (url.size() == rest) return false;
  for (char ch : url) {
    // Without the cast, bytes of UTF-8 text could be negative and be refused as control
    // characters.
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool openUrlInBrowser(std::string_view url) {
  if (!isOpenableUrl(url)) {
    std::fprintf(stderr, "open URL: refused '%.*s' (only http, https and mailto addresses)\n",
                 static_cast<int>(url.size()), url.data());
    return false;
  }
  // A view need not end in a NUL, and argv needs writable text.
  std::string arg(url);
#if defined(__EMSCRIPTEN__)
  // In the page: a new tab that cannot reach back into the game's page. Under node: nowhere.
  const int opened = EM_ASM_INT(
      {
        if (typeof window === 'undefined') return 0;
        window.open(UTF8ToString($0), '_blank', 'noopener');
        return 1;
      },
      arg.c_str());
  if (!opened) std::fprintf(stderr, "open URL: no browser page to open %s in\n", arg.c_str());
  return opened != 0;
#else
  char program[] = "xdg-open";
  // The address is passed as one argument with no shell between, so '&' or ';' in it has no
  // special meaning.
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    std::fprintf(stderr, "open URL: cannot start xdg-open (%s)\n", std::strerror(rc));
    return false;
  }
  // Reaped off the main thread: the browser launcher may take its time and the frame must not.
  std::thread([pid] {
    int status = 0;
    // Without the wait the finished child would stay a zombie until the game exits; an interrupted
    // wait is retried.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
#endif
}

}  // namespace rf::engine
