#pragma once
// Single-instance bases.
//
// Singleton<T>: one plain object of T per process, made with T's default constructor on the
// first request. T may keep that constructor private and befriend Singleton<T>.
// resetStaticState() drops it, so that the next request makes a fresh one.
//
// SceneSingleton<T>: a scene component of which only one lives at a time. The first one woken
// registers itself; a later one, woken while that one still exists, destroys its own whole
// object. A type that overrides awake or onDestroy calls these first, and in awake checks
// `object().destroyed()` before doing anything else. resetStaticState() forgets the registration.

#include <memory>

#include "platform/scene.h"
#include "platform/static_state.h"

namespace rf {

template <class T>
class Singleton {
 public:
  static T& Instance() {
    if (!instance) {
      addStaticStateReset([] { instance.reset(); });
      instance.reset(new T());
    }
    return *instance;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;

 private:
  inline static std::unique_ptr<T> instance;
};

template <class T>
class SceneSingleton : public Component {
 public:
  // The registered component; empty when there is none.
  static Ref<T> Instance() { return instance; }

  void awake() override {
    if (instance && instance.get() != this) {
      world().destroy(&object());
      return;
    }
    addStaticStateReset([] { instance = nullptr; });
    instance = static_cast<T*>(this);
  }

  void onDestroy() override {
    // A destroyed component already reads as gone through its Ref, so an empty registration
    // may have been this one.
    if (!instance || instance.get() == this) instance.reset();
  }

 private:
  inline static Ref<T> instance;
};

}  // namespace rf
