/*
 * Idle copies wait in one queue: requests take from the front, returns and refills join at the
 * back. A copy that is handed out leaves the queue, and the pool does not track it again until it
 * is returned.
 */
#include "services/object_pool.h"

#include <cstdio>
#include <string>

#include "platform/content.h"

namespace rf {

void ObjectPool::describe(Fields& f) {
  RF_FIELDS(f, template_, poolSize);
  if (f.loading() && poolSize > kMaxPoolSize)
    f.fail(std::to_string(poolSize) + " copies are more than a pool holds (at most " +
               std::to_string(kMaxPoolSize) + ")",
           ContentErrorKind::OutOfRange);
}

void ObjectPool::start() {
  if (!template_) {
    std::fprintf(stderr, "ObjectPool: no template set on %s\n", object().name().c_str());
    return;
  }
  objectQueue.clear();
  CreateObject();
}

void ObjectPool::CreateObject() {
  if (!template_) return;
  for (int i = 0; i < poolSize; ++i) {
    Object* copy = world().instantiate(*template_, &object());
    copy->setActive(false);
    objectQueue.emplace_back(copy);
  }
}

Ref<Object> ObjectPool::GetObjectFromPool(bool isActivated) {
  // Copies destroyed by someone else read empty here and are dropped.
  while (!objectQueue.empty() && !objectQueue.front()) objectQueue.pop_front();
  if (objectQueue.empty()) {
    // A dry queue grows by a whole batch: with a poolSize of 10, the eleventh request without a
    // return makes ten more copies and hands out the first.
    CreateObject();
    // Still empty after a fill when template_ is unset or poolSize is 0.
    if (objectQueue.empty()) return nullptr;
  }
  Object* o = objectQueue.front().get();
  objectQueue.pop_front();
  o->setActive(isActivated);
  return o;
}

Ref<Object> ObjectPool::GetObjectFromPool() { return GetObjectFromPool(true); }

void ObjectPool::ReturnObjectToPool(Object* obj) {
  if (!obj) return;
  obj->setActive(false);
  objectQueue.emplace_back(obj);
}

}  // namespace rf
