#pragma once
// The scene graph as the game sees it: objects, transforms, components, weak references, the
// field descriptions that serve loading, copying and the state dump, event lists, assets by name
// and the scene manager.
//
// Sections:
//   1. Lifetime and Ref<T>       weak references that read empty once their target is destroyed
//   2. Assets                    engine-owned data referenced by name
//   3. Fields                    one description per component type
//   4. Methods and events        callable-by-name methods, event lists bound in scene files
//   5. Transform
//   6. Component                 the callbacks and their contract
//   7. Object
//   8. World and scenes          find, instantiate, destroy, load by index or name

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace rf {

enum class ContentErrorKind : unsigned char;  // platform/content.h
class Object;
class Component;
class Transform;
class World;
class Fields;
struct Collision;
class Collider;
namespace engine {
class WorldImpl;
class SceneLoader;
}  // namespace engine

// ---------------------------------------------------------------------------------------------
// 1. Lifetime and Ref<T>

// Everything a Ref can point at. The token outlives the object, so a Ref can always ask whether
// its target is still there.
class Lifetime {
 public:
  Lifetime() : alive_(std::make_shared<bool>(true)) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { *alive_ = false; }

  bool alive() const { return *alive_; }
  const std::shared_ptr<bool>& lifetimeToken() const { return alive_; }

 protected:
  friend class engine::WorldImpl;
  void markDead() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

// A weak reference to an object, a component or a transform. It reads empty (false, get() ==
// nullptr) from the moment its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p) alive_ = p->lifetimeToken();
  }
  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return (alive_ && *alive_) ? p_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    p_ = nullptr;
    alive_.reset();
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* p_ = nullptr;
  std::shared_ptr<bool> alive_;
};

// An array that is shared by reference: copying it copies the reference, so every holder sees
// the same elements. Game tables handed from a scene object to the global state behave so.
template <class T>
class SharedArray {
 public:
  SharedArray() : v_(std::make_shared<std::vector<T>>()) {}
  explicit SharedArray(size_t n) : v_(std::make_shared<std::vector<T>>(n)) {}
  SharedArray(std::initializer_list<T> init) : v_(std::make_shared<std::vector<T>>(init)) {}

  size_t size() const { return v_ ? v_->size() : 0; }
  bool empty() const { return size() == 0; }
  T& operator[](size_t i) { return (*v_)[i]; }
  const T& operator[](size_t i) const { return (*v_)[i]; }
  auto begin() { return v_->begin(); }
  auto end() { return v_->end(); }
  auto begin() const { return v_->begin(); }
  auto end() const { return v_->end(); }
  void resize(size_t n) { ensure().resize(n); }
  void push_back(T t) { ensure().push_back(std::move(t)); }
  // Drops this holder's reference (the array itself lives on in other holders).
  void clear() { v_.reset(); }
  bool isNull() const { return !v_; }
  bool sameAs(const SharedArray& o) const { return v_ == o.v_; }
  std::vector<T>& vector() { return ensure(); }

 private:
  std::vector<T>& ensure() {
    if (!v_) v_ = std::make_shared<std::vector<T>>();
    return *v_;
  }
  std::shared_ptr<std::vector<T>> v_;
};

// ---------------------------------------------------------------------------------------------
// 2. Assets
//
// Sprites, materials, meshes, audio clips, animator controllers and prefabs belong to the
// engine's asset library, live for the whole run and are referenced by name. The game never
// creates or frees them.

enum class AssetKind { Sprite, Material, Mesh, AudioClip, AnimatorController, Font };

class Asset {
 public:
  virtual ~Asset() = default;
  virtual AssetKind kind() const = 0;
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

 private:
  std::string name_;
};

template <class A>
concept AssetType = std::derived_from<A, Asset> && requires { A::kKind; };

// Looks an asset up by name; nullptr when there is none. Loading code turns that into an error.
const Asset* findAsset(AssetKind kind, std::string_view name);
template <AssetType A>
const A* findAsset(std::string_view name) {
  return static_cast<const A*>(findAsset(A::kKind, name));
}

// ---------------------------------------------------------------------------------------------
// 3. Fields
//
// Each component type describes its fields once, in declaration order:
//
//   void describe(Fields& f) override { f.field("jumpPower", jumpPower); f.field("levels", levels); }
//
// The same description loads the component from a scene file, copies it when a template is
// instantiated and writes it into the state dump. Records describe themselves the same way
// (a `void describe(Fields&)` member); arrays, shared arrays, enumerations, references and assets
// are handled here.

// The argument of a method called by name: none, an integer, a number, a flag or a text.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;

class Fields {
 public:
  virtual ~Fields() = default;

  virtual void field(std::string_view name, bool& v) = 0;
  virtual void field(std::string_view name, int& v) = 0;
  virtual void field(std::string_view name, unsigned char& v) = 0;
  virtual void field(std::string_view name, float& v) = 0;
  virtual void field(std::string_view name, std::string& v) = 0;
  virtual void field(std::string_view name, Vec2& v) = 0;
  virtual void field(std::string_view name, Vec3& v) = 0;
  virtual void field(std::string_view name, Quat& v) = 0;  // (x, y, z, w)
  virtual void field(std::string_view name, Color& v) = 0;
  virtual void field(std::string_view name, Ref<Object>& v) = 0;
  // Keeps the stored kind: absent stays monostate.
  virtual void field(std::string_view name, MethodArg& v) = 0;

  // Enumerations are stored as their numbers.
  template <class E>
    requires std::is_enum_v<E>
  void field(std::string_view name, E& v) {
    int i = static_cast<int>(v);
    field(name, i);
    v = static_cast<E>(i);
  }

  // A reference to a component (or transform) is a reference to its object; loading takes that
  // object's component of the type.
  template <class T>
    requires(std::derived_from<T, Component> || std::same_as<T, Transform>)
  void field(std::string_view name, Ref<T>& v) {
    Ref<Object> o = v ? objectOf(v.get()) : nullptr;
    Ref<Object> before = o;
    field(name, o);
    if (!loading()) return;
    if (!o) {
      v.reset();
    } else if (o != before || !v) {
      T* c = componentOf<T>(o.get());
      if (!c) failMissingComponent(name, *o, typeNameOf<T>());
      v = c;
    }
  }

  template <AssetType A>
  void field(std::string_view name, const A*& v) {
    const Asset* a = v;
    assetField(name, A::kKind, a);
    v = static_cast<const A*>(a);
  }

  template <class R>
    requires requires(R& r, Fields& f) { r.describe(f); }
  void field(std::string_view name, R& record) {
    if (beginRecord(name)) {
      record.describe(*this);
      endRecord();
    }
  }

  template <class T>
  void field(std::string_view name, std::vector<T>& v) {
    size_t n = v.size();
    if (!beginArray(name, n)) return;
    if (loading()) v.resize(n);
    for (size_t i = 0; i < v.size(); ++i) {
      arrayItem(i);
      element(v[i]);
    }
    endArray();
  }

  template <class T>
  void field(std::string_view name, SharedArray<T>& v) {
    size_t n = v.size();
    if (!beginArray(name, n)) return;
    if (loading()) v.resize(n);
    for (size_t i = 0; i < v.size(); ++i) {
      arrayItem(i);
      element(v[i]);
    }
    endArray();
  }

  // True while the fields are being written into (scene load, copy target).
  virtual bool loading() const = 0;

  // Low-level hooks for the containers above.
  virtual void assetField(std::string_view name, AssetKind kind, const Asset*& v) = 0;
  virtual bool beginRecord(std::string_view name) = 0;
  virtual void endRecord() = 0;
  // `size` is the current length; when loading it receives the stored length. False: absent.
  virtual bool beginArray(std::string_view name, size_t& size) = 0;
  virtual void arrayItem(size_t index) = 0;
  virtual void endArray() = 0;
  // Reports a loading error at the current place; loading stops with it. Without a kind
  // (platform/content.h) it is ContentErrorKind::Invalid: a value breaking the component's rule.
  virtual void fail(std::string_view reason, ContentErrorKind kind = {}) = 0;

 private:
  template <class T>
  void element(T& e) {
    field(std::string_view{}, e);
  }
  void element(std::vector<bool>::reference) = delete;

  template <class T>
  static Object* objectOf(T* c);
  template <class T>
  static T* componentOf(Object* o);
  template <class T>
  static const char* typeNameOf();
  void failMissingComponent(std::string_view name, const Object& o, const char* type);
};

// ---------------------------------------------------------------------------------------------
// 4. Methods and events
//
// Components publish the methods that scene bindings and host messages may reach, by name, in
// their constructor. Nothing else can be called from outside.

struct Method {
  std::function<void(const MethodArg&)> call;
};

// One action of an event list: call `method` on `target` with an optional argument.
struct EventAction {
  Ref<Object> target;
  std::string method;
  MethodArg arg;
};

// An event list, bound in scene files ("touchDown": [{"target": "@menuManager", "method":
// "changePage", "arg": 2}]) and extended by code with listeners.
class Event {
 public:
  std::vector<EventAction> actions;

  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void removeAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // Runs the bound actions in order, then the listeners. Actions whose target is gone or whose
  // method is not registered are skipped.
  void invoke() const;

 private:
  std::vector<std::function<void()>> listeners_;
};

// ---------------------------------------------------------------------------------------------
// 5. Transform
//
// Every object has exactly one. Positions in metres, rotations as quaternions or Euler degrees
// (see math.h for the convention). Local values are relative to the parent.

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;

  Object& object() const { return *owner_; }
  const std::shared_ptr<bool>& lifetimeToken() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }
  void setLocalScale(const Vec3& s);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }

  // Unit axes of the world rotation.
  Vec3 right() const;    // +x
  Vec3 up() const;       // +y
  Vec3 forward() const;  // +z

  // Turns about a world point and world axis.
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  // Turns about an axis given in the object's own frame (selfSpace) or in world space.
  void rotate(const Vec3& axis, float degrees, bool selfSpace = true);
  void translate(const Vec3& delta) { setPosition(position() + delta); }

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const;

  Transform* parent() const { return parent_; }
  // Reparents; keeps the world pose when `worldPositionStays`, else keeps the local values.
  void setParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform& child(size_t i) const { return *children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  size_t siblingIndex() const;
  // A descendant by relative path ("arm/hand"), or nullptr.
  Transform* find(std::string_view path) const;
  Transform& root();

  // Bumped on every change of this transform or an ancestor; lets caches notice moves.
  uint64_t version() const;

 private:
  friend class Object;
  friend class engine::WorldImpl;
  void invalidate();

  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable Mat4 world_{1};
  mutable bool worldDirty_ = true;
  uint64_t version_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 6. Component
//
// Callback contract (all on the main thread):
//   awake        once, when the component is created on an active object, or when its object is
//                first activated; fields are already loaded and every object of the scene (or
//                of the instantiated copy) exists.
//   onEnable     after awake, and each time the component or its object becomes active again.
//   start        once, before the first fixedUpdate or update the component takes part in.
//   fixedUpdate  every fixed step (0.02 s of game time), before the physics step.
//   update       every frame, after the fixed steps.
//   lateUpdate   every frame, after the deferred calls and the animation.
//   onDisable    when the component or its object stops being active, and before onDestroy.
//   onDestroy    when the object or component is destroyed (at the end of the frame).
//   onCollisionEnter / onTriggerEnter
//                after the physics step in which a contact began, once per contact.
// Any callback may create, activate, deactivate or destroy objects; destruction takes effect at
// the end of the frame, but Refs to the destroyed thing read empty at once.

// Makes a component type known by its scene-file name.
#define RF_COMPONENT(TypeName)                                         \
 public:                                                               \
  static constexpr const char* kTypeName = #TypeName;                  \
  const char* typeName() const override { return kTypeName; }         \
                                                                       \
 private:

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const char* typeName() const = 0;
  // The fields this type loads, copies and dumps.
  virtual void describe(Fields&) {}
  // True for the game's own components: the state dump lists the objects that carry one.
  virtual bool isGameComponent() const { return true; }

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onTriggerEnter(Collider&) {}

  Object& object() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Deferred calls in game time, named per component. They die with the component.
  void invoke(std::string name, float delaySeconds, std::function<void()> fn);
  void cancelInvoke(std::string_view name);
  void cancelInvoke();  // all of this component's
  bool isInvoking(std::string_view name) const;

  const Method* findMethod(std::string_view name) const;

 protected:
  // Publishes a method for scene bindings and host messages.
  void registerMethod(std::string name, std::function<void()> fn);
  void registerMethod(std::string name, std::function<void(int)> fn);
  void registerMethod(std::string name, std::function<void(float)> fn);
  void registerMethod(std::string name, std::function<void(bool)> fn);
  void registerMethod(std::string name, std::function<void(const std::string&)> fn);

 private:
  friend class Object;
  friend class engine::WorldImpl;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool destroyMarked_ = false;
  std::vector<std::pair<std::string, Method>> methods_;
};

// ---------------------------------------------------------------------------------------------
// 7. Object

class Object final : public Lifetime {
 public:
  Object(World& world, std::string name);
  ~Object() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool a);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  Object* parent() const;
  // "Canvas/gamePage/scoreText": names from the scene root down.
  std::string path() const;
  // A descendant by relative path, or nullptr.
  Object* findChild(std::string_view path) const;
  bool destroyed() const { return destroyMarked_; }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyMarked_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyMarked_) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = getComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->object().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent())
      if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  // Adds a component; it wakes at once when the object is active in the hierarchy.
  Component* addComponent(std::unique_ptr<Component> c);
  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class engine::WorldImpl;
  friend class Component;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (Transform* ch : transform_.children())
      ch->object().collectInChildren<T>(out, includeInactive);
  }

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool destroyMarked_ = false;
  bool everActive_ = false;  // awake has run for the components present when first active
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---------------------------------------------------------------------------------------------
// 8. World and scenes

class World {
 public:
  virtual ~World() = default;

  // A new empty object at the root of the scene (or under `parent`).
  virtual Object* createObject(std::string name, Object* parent = nullptr) = 0;
  // A copy of `original` and its whole subtree, components and fields included; references
  // into the copied subtree point at the copy's counterparts. The copy wakes at once if active.
  virtual Object* instantiate(const Object& original, Object* parent = nullptr) = 0;
  // Marks an object (with its subtree) or a component for destruction at the end of the frame.
  virtual void destroy(Object* o) = 0;
  virtual void destroy(Component* c) = 0;

  // The first active object of that name; a name with '/' is a path from the scene root.
  virtual Object* find(std::string_view nameOrPath) const = 0;
  // Any object (active or not) of that name or path.
  virtual Object* findIncludingInactive(std::string_view nameOrPath) const = 0;
  virtual Object* findWithTag(std::string_view tag) const = 0;
  virtual std::vector<Object*> findAllWithTag(std::string_view tag) const = 0;
  virtual std::vector<Object*> rootObjects() const = 0;
  // Every live object, parents before children, in scene order.
  virtual std::vector<Object*> allObjects() const = 0;

  // The prefab of that name as a template object (inactive, outside the scene), or nullptr.
  virtual Object* prefab(std::string_view name) = 0;

  // Scene loading takes effect at the end of the frame. The build order lists the scenes;
  // index 0 is the menu.
  virtual void loadScene(int buildIndex) = 0;
  virtual void loadScene(std::string_view name) = 0;
  virtual int sceneIndex(std::string_view name) const = 0;  // -1 when unknown
  virtual const std::string& sceneName() const = 0;
  virtual int sceneBuildIndex() const = 0;
  virtual int sceneCount() const = 0;

  // Host messages: calls a registered method of a component on the named object, with one text.
  // Returns false when no live object of that name has such a method.
  virtual bool sendMessage(std::string_view objectName, std::string_view method,
                           const std::string& value) = 0;
};

// The world of the running game.
World& world();

// Short forms for the game code.
inline Object* instantiate(const Object& o, Object* parent = nullptr) {
  return world().instantiate(o, parent);
}
inline void destroy(Object* o) { world().destroy(o); }

// Component type registry: scene files name components by type name.
using ComponentFactory = std::function<std::unique_ptr<Component>()>;
void registerComponentType(const char* typeName, ComponentFactory factory);
template <class T>
void registerComponentType() {
  registerComponentType(T::kTypeName, [] { return std::make_unique<T>(); });
}
std::unique_ptr<Component> createComponent(std::string_view typeName);
bool isComponentTypeKnown(std::string_view typeName);

// Process-wide state outside the scenes (the game's static holders) shows in the state dump
// under `name`, described with the same Fields as components.
void registerStateSection(std::string name, std::function<void(Fields&)> describe);
const std::vector<std::pair<std::string, std::function<void(Fields&)>>>& stateSections();

// --- template definitions ---------------------------------------------------------------------

template <class T>
Object* Fields::objectOf(T* c) {
  return &c->object();
}
template <class T>
T* Fields::componentOf(Object* o) {
  if constexpr (std::same_as<T, Transform>)
    return &o->transform();
  else
    return o->getComponent<T>();
}
template <class T>
const char* Fields::typeNameOf() {
  if constexpr (std::same_as<T, Transform>)
    return "Transform";
  else if constexpr (requires { T::kTypeName; })
    return T::kTypeName;
  else
    return "Component";
}

}  // namespace rf
