#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/core/scene_loader.h"
#include "engine/core/world_impl.h"

namespace rf::engine {

namespace {
WorldImpl* gWorld = nullptr;
}

void setActiveWorld(WorldImpl* w) { gWorld = w; }
WorldImpl& activeWorld() {
  if (!gWorld) throw std::logic_error("no world is running");
  return *gWorld;
}

WorldImpl::WorldImpl() = default;

WorldImpl::~WorldImpl() {
  // Free without callbacks: game code must not run while the engine shuts down.
  for (auto& [k, o] : storage_) o->components_.clear();
  storage_.clear();
  if (gWorld == this) gWorld = nullptr;
}

// --- objects -----------------------------------------------------------------------------------

Object* WorldImpl::createObject(std::string name, Object* parent) {
  auto owned = std::make_unique<Object>(*this, std::move(name));
  Object* o = owned.get();
  storage_.emplace(o, std::move(owned));
  if (parent) {
    o->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&o->transform_);
  } else {
    roots_.push_back(o);
  }
  if (o->activeInHierarchy()) o->everActive_ = true;
  return o;
}

Object* WorldImpl::createDetached(std::string name) {
  auto owned = std::make_unique<Object>(*this, std::move(name));
  Object* o = owned.get();
  storage_.emplace(o, std::move(owned));
  o->active_ = false;
  prefabRoots_.push_back(o);
  return o;
}

Object* WorldImpl::instantiate(const Object& original, Object* parent) {
  Object* copy = SceneLoader::copyTree(*this, original, parent);
  // A template kept in the prefab store is inactive there; its copies are live and active.
  if (!original.parent() &&
      std::find(prefabRoots_.begin(), prefabRoots_.end(), &original) != prefabRoots_.end())
    copy->active_ = true;
  wake(*copy);
  return copy;
}

void WorldImpl::wake(Object& o) {
  if (!o.activeInHierarchy()) return;
  objectActiveChanged(o, false);
}

void WorldImpl::markDestroyed(Object& o) {
  if (o.destroyMarked_) return;
  for (Transform* c : o.transform_.children()) markDestroyed(c->object());
  o.destroyMarked_ = true;
  o.markDead();
  for (auto& c : o.components_) {
    c->destroyMarked_ = true;
    c->markDead();
  }
}

void WorldImpl::destroy(Object* o) {
  if (!o || o->destroyMarked_) return;
  bool wasActive = o->activeInHierarchy();
  // Disable callbacks run now, while the subtree is still whole; onDestroy follows at the end
  // of the frame.
  if (wasActive) setActiveHierarchy(*o, false);
  markDestroyed(*o);
  destroyedObjects_.push_back(o);
}

void WorldImpl::destroy(Component* c) {
  if (!c || c->destroyMarked_) return;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->onDisable();
  }
  c->destroyMarked_ = true;
  c->markDead();
  destroyedComponents_.push_back(c);
}

void WorldImpl::componentAdded(Component* c) {
  components_.push_back(c);
  Object& o = c->object();
  if (callbacksPaused_) return;
  if (o.activeInHierarchy() && !o.destroyMarked_) {
    c->awoken_ = true;
    c->awake();
    if (c->enabled_ && !c->destroyMarked_ && o.activeInHierarchy() && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->onEnable();
    }
  }
}

// Runs awake/onEnable (becoming active) or onDisable (becoming inactive) for every object of the
// subtree whose state in the hierarchy changes.
void WorldImpl::setActiveHierarchy(Object& o, bool active) {
  if (active) {
    if (!o.activeInHierarchy()) return;
    o.everActive_ = true;
    // Index loop: callbacks may add components to this very object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->destroyMarked_) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
      }
      if (c->enabled_ && !c->enabledCalled_ && !c->destroyMarked_ && o.activeInHierarchy()) {
        c->enabledCalled_ = true;
        c->onEnable();
      }
    }
    auto children = o.transform_.children();
    for (Transform* ch : children) {
      if (ch->object().active_) setActiveHierarchy(ch->object(), true);
    }
  } else {
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component* c = o.components_[i].get();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
      }
    }
    auto children = o.transform_.children();
    for (Transform* ch : children) setActiveHierarchy(ch->object(), false);
  }
}

void WorldImpl::objectActiveChanged(Object& o, bool wasActiveInHierarchy) {
  if (callbacksPaused_) return;
  bool now = o.activeInHierarchy();
  if (now == wasActiveInHierarchy) {
    // Nothing changed for this subtree as a whole, but components added while it was
    // inactive may still be waiting to wake.
    if (now) setActiveHierarchy(o, true);
    return;
  }
  setActiveHierarchy(o, now);
}

void WorldImpl::componentEnabledChanged(Component& c) {
  if (callbacksPaused_) return;
  if (c.destroyMarked_ || !c.object_->activeInHierarchy()) return;
  if (c.enabled_) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.awake();
    }
    if (!c.enabledCalled_ && c.enabled_) {
      c.enabledCalled_ = true;
      c.onEnable();
    }
  } else if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
}

// --- lookup ------------------------------------------------------------------------------------

Object* WorldImpl::findIn(const std::vector<Object*>& roots, std::string_view nameOrPath,
                          bool includeInactive) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = nameOrPath.substr(0, slash);
    for (Object* r : roots) {
      if (r->destroyMarked_ || r->name_ != first) continue;
      Object* o = r->findChild(nameOrPath.substr(slash + 1));
      if (o && (includeInactive || o->activeInHierarchy())) return o;
    }
    return nullptr;
  }
  // Breadth of the scene in order, parents before children.
  std::vector<Object*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroyMarked_) continue;
    if (!includeInactive && !o->active_) continue;
    if (o->name_ == nameOrPath) return o;
    auto& ch = o->transform_.children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->object());
  }
  return nullptr;
}

Object* WorldImpl::find(std::string_view nameOrPath) const {
  return findIn(roots_, nameOrPath, false);
}

Object* WorldImpl::findIncludingInactive(std::string_view nameOrPath) const {
  return findIn(roots_, nameOrPath, true);
}

std::vector<Object*> WorldImpl::allObjects() const {
  std::vector<Object*> out;
  std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (o->destroyMarked_) continue;
    out.push_back(o);
    auto& ch = o->transform_.children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->object());
  }
  return out;
}

Object* WorldImpl::findWithTag(std::string_view tag) const {
  for (Object* o : allObjects())
    if (o->tag_ == tag && o->activeInHierarchy()) return o;
  return nullptr;
}

std::vector<Object*> WorldImpl::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : allObjects())
    if (o->tag_ == tag && o->activeInHierarchy()) out.push_back(o);
  return out;
}

std::vector<Object*> WorldImpl::rootObjects() const {
  std::vector<Object*> out;
  for (Object* o : roots_)
    if (!o->destroyMarked_) out.push_back(o);
  return out;
}

Object* WorldImpl::prefab(std::string_view name) {
  auto it = prefabs_.find(name);
  if (it != prefabs_.end()) return it->second;
  Object* p = SceneLoader::loadPrefab(*this, std::string(name));
  prefabs_.emplace(std::string(name), p);
  return p;
}

bool WorldImpl::sendMessage(std::string_view objectName, std::string_view method,
                            const std::string& value) {
  Object* o = find(objectName);
  if (!o) o = findIncludingInactive(objectName);
  if (!o) return false;
  for (auto& c : o->components_) {
    if (c->destroyMarked_) continue;
    if (const Method* m = c->findMethod(method)) {
      m->call(MethodArg{value});
      return true;
    }
  }
  return false;
}

void WorldImpl::postMessage(std::string objectName, std::string method, std::string value) {
  messages_.push_back({std::move(objectName), std::move(method), std::move(value)});
}

// --- deferred calls ----------------------------------------------------------------------------

void WorldImpl::addInvoke(Component* c, std::string name, float delay, std::function<void()> fn) {
  if (delay < 0) delay = 0;
  invokes_.push_back({Ref<Component>(c), c, std::move(name), clock_.time() + delay, invokeSeq_++,
                      std::move(fn)});
}

void WorldImpl::cancelInvoke(const Component* c, std::string_view name) {
  std::erase_if(invokes_, [&](const Invoke& i) {
    return i.owner == c && (name.empty() || i.name == name);
  });
}

bool WorldImpl::isInvoking(const Component* c, std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return i.owner == c && i.target && (name.empty() || i.name == name);
  });
}

void WorldImpl::runInvokes() {
  const double now = clock_.time();
  // Take the due calls first: a call may schedule or cancel others.
  std::vector<Invoke> due;
  std::erase_if(invokes_, [&](Invoke& i) {
    if (!i.target) return true;  // died with its component
    if (i.due <= now + 1e-9) {
      due.push_back(std::move(i));
      return true;
    }
    return false;
  });
  std::sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (Invoke& i : due) {
    // A call run earlier in this batch may have destroyed the target or cancelled this one.
    if (!i.target) continue;
    i.fn();
  }
}

// --- frame -------------------------------------------------------------------------------------

template <class F>
void WorldImpl::eachActiveComponent(F&& f) {
  // New components appended during the loop take part from the next phase on.
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || c->destroyMarked_ || !c->started_ || !c->enabled_) continue;
    if (!c->object_->activeInHierarchy()) continue;
    f(*c);
  }
}

void WorldImpl::deliverMessages() {
  while (!messages_.empty()) {
    Message m = std::move(messages_.front());
    messages_.pop_front();
    if (!sendMessage(m.object, m.method, m.value))
      std::fprintf(stderr, "message %s.%s: no such registered method\n", m.object.c_str(),
                   m.method.c_str());
  }
}

void WorldImpl::runPendingStarts() {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || c->started_ || c->destroyMarked_ || !c->awoken_ || !c->enabled_) continue;
    if (!c->object_->activeInHierarchy()) continue;
    c->started_ = true;
    c->start();
  }
}

void WorldImpl::runFixedStep() {
  clock_.beginFixedStep();
  eachActiveComponent([](Component& c) { c.fixedUpdate(); });
  for (WorldSystem* s : systems_) s->physicsStep(*this, Clock::kFixedStep);
  clock_.endFixedStep();
}

void WorldImpl::runUpdate() {
  eachActiveComponent([](Component& c) { c.update(); });
}

void WorldImpl::runLateUpdate() {
  eachActiveComponent([](Component& c) { c.lateUpdate(); });
}

void WorldImpl::runFrame(float realDt) {
  int steps = clock_.beginFrame(realDt);
  deliverMessages();
  runPendingStarts();
  for (int i = 0; i < steps; ++i) {
    runFixedStep();
    runPendingStarts();
  }
  runUpdate();
  runInvokes();
  for (WorldSystem* s : systems_) s->animate(*this, clock_.deltaTime());
  runLateUpdate();
  flushDestroyed();
  applySceneSwitch();
}

void WorldImpl::freeObject(Object* o) {
  // Children first, so that each onDestroy still sees its parent.
  auto children = o->transform_.children();
  for (Transform* c : children) freeObject(&c->object());
  for (WorldSystem* s : systems_) s->objectDestroyed(*o);
  for (auto& c : o->components_) {
    if (c->awoken_) c->onDestroy();
  }
  cancelInvokesOf(o);
  for (auto& c : o->components_) std::erase(destroyedComponents_, c.get());
  if (Transform* p = o->transform_.parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o->transform_), sib.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
    prefabRoots_.erase(std::remove(prefabRoots_.begin(), prefabRoots_.end(), o),
                       prefabRoots_.end());
  }
  for (auto& c : o->components_) std::replace(components_.begin(), components_.end(), c.get(),
                                              static_cast<Component*>(nullptr));
  auto it = storage_.find(o);
  if (it != storage_.end()) {
    std::unique_ptr<Object> keep = std::move(it->second);
    storage_.erase(it);
  }
}

void WorldImpl::cancelInvokesOf(Object* o) {
  std::erase_if(invokes_, [o](const Invoke& i) {
    for (auto& c : o->components_)
      if (i.owner == c.get()) return true;
    return false;
  });
}

void WorldImpl::flushDestroyed() {
  while (!destroyedObjects_.empty() || !destroyedComponents_.empty()) {
    auto comps = std::move(destroyedComponents_);
    destroyedComponents_.clear();
    for (Component* c : comps) {
      Object* o = c->object_;
      // The component may belong to an object destroyed in the same frame and already gone.
      if (!owns(o)) continue;
      if (c->awoken_) c->onDestroy();
      std::erase_if(invokes_, [c](const Invoke& i) { return i.owner == c; });
      std::replace(components_.begin(), components_.end(), c, static_cast<Component*>(nullptr));
      auto& list = o->components_;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                 list.end());
    }
    auto objs = std::move(destroyedObjects_);
    destroyedObjects_.clear();
    for (Object* o : objs) {
      // A parent destroyed in the same batch has freed this one already.
      if (owns(o)) freeObject(o);
    }
  }
  std::erase(components_, static_cast<Component*>(nullptr));
}

// --- scenes ------------------------------------------------------------------------------------

void WorldImpl::loadBuildOrder() {
  const nlohmann::ordered_json& j = readJsonAsset("scenes/build.json");
  buildOrder_.clear();
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw ContentError(ContentErrorKind::WrongType, "scenes/build.json", "/",
                       "expected an object with a \"scenes\" array");
  size_t i = 0;
  for (const auto& s : j["scenes"]) {
    if (!s.is_string())
      throw ContentError(ContentErrorKind::WrongType, "scenes/build.json",
                         "/scenes/" + std::to_string(i), "expected a scene name");
    std::string name = s.get<std::string>();
    buildOrder_.push_back({name, "scenes/" + name + ".json"});
    ++i;
  }
}

int WorldImpl::sceneIndex(std::string_view name) const {
  for (size_t i = 0; i < buildOrder_.size(); ++i)
    if (buildOrder_[i].name == name) return static_cast<int>(i);
  return -1;
}

void WorldImpl::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    std::fprintf(stderr, "loadScene: no scene with build index %d\n", buildIndex);
    return;
  }
  pendingSceneIndex_ = buildIndex;
}

void WorldImpl::loadScene(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0) {
    std::fprintf(stderr, "loadScene: no scene named '%.*s' in the build order\n",
                 static_cast<int>(name.size()), name.data());
    return;
  }
  pendingSceneIndex_ = i;
}

void WorldImpl::applySceneSwitch() {
  if (pendingSceneIndex_ < 0) return;
  int index = pendingSceneIndex_;
  pendingSceneIndex_ = -1;
  loadSceneNow(index);
}

void WorldImpl::clearScene() {
  for (WorldSystem* s : systems_) s->sceneUnloading(*this);
  auto roots = roots_;
  for (Object* r : roots) destroy(r);
  flushDestroyed();
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [](const Invoke& i) { return !i.target; }),
                 invokes_.end());
}

void WorldImpl::loadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount())
    throw ContentError(ContentErrorKind::OutOfRange, "scenes/build.json", "/scenes",
                       "no scene with build index " + std::to_string(buildIndex));
  const SceneEntry& e = buildOrder_[static_cast<size_t>(buildIndex)];
  loadSceneFile(e.name, e.file, buildIndex);
}

void WorldImpl::loadSceneNow(std::string_view name) {
  int i = sceneIndex(name);
  if (i < 0)
    throw ContentError(ContentErrorKind::UnknownName, "scenes/build.json", "/scenes",
                       "no scene named '" + std::string(name) + "'");
  loadSceneNow(i);
}

void WorldImpl::loadSceneFile(const std::string& name, const std::string& file, int buildIndex) {
  clearScene();
  sceneName_ = name;
  sceneIndex_ = buildIndex;
  try {
    std::vector<Object*> created = SceneLoader::loadScene(*this, file);
    for (Object* o : created) wake(*o);
  } catch (...) {
    clearScene();
    throw;
  }
  for (WorldSystem* s : systems_) s->sceneLoaded(*this);
  if (onSceneSwitched) onSceneSwitched();
}

void WorldImpl::removeSystem(WorldSystem* s) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end());
}

}  // namespace rf::engine
