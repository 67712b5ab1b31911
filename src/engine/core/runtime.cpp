/*
 * Holds the pointer to the installed runtime, which installRuntime swaps without taking ownership,
 * and gives each new runtime its key bindings, built-in UI and silent audio.
 */
#include "engine/core/runtime.h"

#include <stdexcept>

#include "engine/app/key_bindings.h"
#include "engine/audio/audio_backend.h"
#include "engine/ui/ui_system.h"

namespace rf::engine {

namespace detail {
Runtime* installed = nullptr;

void noRuntimeInstalled() { throw std::logic_error("no engine runtime is installed"); }
}  // namespace detail

Runtime::Runtime()
    : keyBindings(std::make_unique<KeyBindings>()), builtInUi(std::make_unique<UiSystem>()) {
  audio.silent = std::make_unique<SilentAudioBackend>();
}

Runtime::~Runtime() {
  // Another runtime may be installed by now, and its pointer must stay.
  if (detail::installed == this) detail::installed = nullptr;
}

Runtime* installRuntime(Runtime* r) {
  Runtime* previous = detail::installed;
  detail::installed = r;
  return previous;
}

}  // namespace rf::engine
