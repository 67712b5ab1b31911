#pragma once
// A pool of copies of a template object, kept as inactive children of the pool's object. It
// fills itself with `poolSize` copies before its first frame and again whenever it is asked for
// an object while none is idle.

#include <deque>

#include "platform/scene.h"

namespace rf {

class ObjectPool : public Component {
  RF_COMPONENT(ObjectPool)
 public:
  // The most copies one pool may hold at a fill: far beyond any scene's need, it stops a
  // mistyped size from making the game copy objects until it hangs.
  static constexpr int kMaxPoolSize = 10000;

  Ref<Object> template_;  // "template" in scene files
  int poolSize = 10;      // 0..kMaxPoolSize; a larger one is refused when the scene loads
  std::deque<Ref<Object>> objectQueue;  // the idle copies, oldest first

  void describe(Fields& f) override;
  void start() override;

  // Adds `poolSize` inactive copies to the queue.
  void CreateObject();
  // The oldest idle copy, activated (or set to `isActivated`); empty only when there is no
  // template to copy.
  Ref<Object> GetObjectFromPool();
  Ref<Object> GetObjectFromPool(bool isActivated);
  // Deactivates `obj` and queues it again; it keeps its current parent.
  void ReturnObjectToPool(Object* obj);
};

}  // namespace rf
