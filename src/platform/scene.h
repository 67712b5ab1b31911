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
#include <typeinfo>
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
  // A plain pointer for the length of a call (nullptr once the target is gone); keep the Ref,
  // not the pointer, across frames.
  operator T*() const { return get(); }
  void reset() {
    p_ = nullptr;
    alive_.reset();
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, T* b) { return a.get() == b; }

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
// Each component type describes its fields once, in declaration order, by the members' own names:
//
//   void describe(Fields& f) override { RF_FIELDS(f, jumpPower, levels, touchDown); }
//
// which is `f.field("jumpPower", jumpPower); ...`; a trailing underscore is not part of the
// name (`template_` is "template" in scene files). The same description loads the component
// from a scene file, copies it when a template is instantiated and writes it into the state
// dump. Records describe themselves the same way (a `void describe(Fields&)` member); arrays,
// shared arrays, enumerations, references, assets and event lists are handled here.

class Event;

// The scene-file name of a member: its own name without a trailing underscore.
constexpr std::string_view fieldName(std::string_view member) {
  if (!member.empty() && member.back() == '_') member.remove_suffix(1);
  return member;
}

#define RF_FIELDS(f, ...) RF_DETAIL_FOR_EACH(RF_DETAIL_FIELD, f, __VA_ARGS__)

// --- RF_FIELDS machinery: applies RF_DETAIL_FIELD(f, member) to each member (up to 256).
#define RF_DETAIL_FIELD(f, member) (f).field(::rf::fieldName(#member), member);
#define RF_DETAIL_PARENS ()
#define RF_DETAIL_EXPAND(...) \
  RF_DETAIL_EXPAND4(RF_DETAIL_EXPAND4(RF_DETAIL_EXPAND4(RF_DETAIL_EXPAND4(__VA_ARGS__))))
#define RF_DETAIL_EXPAND4(...) \
  RF_DETAIL_EXPAND3(RF_DETAIL_EXPAND3(RF_DETAIL_EXPAND3(RF_DETAIL_EXPAND3(__VA_ARGS__))))
#define RF_DETAIL_EXPAND3(...) \
  RF_DETAIL_EXPAND2(RF_DETAIL_EXPAND2(RF_DETAIL_EXPAND2(RF_DETAIL_EXPAND2(__VA_ARGS__))))
#define RF_DETAIL_EXPAND2(...) \
  RF_DETAIL_EXPAND1(RF_DETAIL_EXPAND1(RF_DETAIL_EXPAND1(RF_DETAIL_EXPAND1(__VA_ARGS__))))
#define RF_DETAIL_EXPAND1(...) __VA_ARGS__
#define RF_DETAIL_FOR_EACH(macro, ctx, ...) \
  __VA_OPT__(RF_DETAIL_EXPAND(RF_DETAIL_FOR_EACH_STEP(macro, ctx, __VA_ARGS__)))
#define RF_DETAIL_FOR_EACH_STEP(macro, ctx, first, ...) \
  macro(ctx, first) __VA_OPT__(RF_DETAIL_FOR_EACH_AGAIN RF_DETAIL_PARENS(macro, ctx, __VA_ARGS__))
#define RF_DETAIL_FOR_EACH_AGAIN() RF_DETAIL_FOR_EACH_STEP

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
  // An event list: an array of {"target", "method", "arg"} actions (see section 4).
  void field(std::string_view name, Event& e);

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
  // Object is ruled out first: the test on Component would need it complete, which it is not
  // at every call of field(name, Ref<Object>&).
  template <class T>
    requires((!std::same_as<T, Object> && std::derived_from<T, Component>) ||
             std::same_as<T, Transform>)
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

// Scene bindings carry loosely typed arguments: a number may arrive for a float or a bool, a
// text for a number. These convert a MethodArg to what a method takes.
template <class A>
A methodArgAs(const MethodArg& a);
template <>
int methodArgAs<int>(const MethodArg& a);
template <>
float methodArgAs<float>(const MethodArg& a);
template <>
bool methodArgAs<bool>(const MethodArg& a);
template <>
std::string methodArgAs<std::string>(const MethodArg& a);

namespace detail {
// The argument a callable takes: void for none.
template <class F>
struct CallableArg : CallableArg<decltype(&F::operator())> {};
template <class C, class R>
struct CallableArg<R (C::*)() const> {
  using type = void;
};
template <class C, class R>
struct CallableArg<R (C::*)()> {
  using type = void;
};
template <class C, class R, class A>
struct CallableArg<R (C::*)(A) const> {
  using type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct CallableArg<R (C::*)(A)> {
  using type = std::remove_cvref_t<A>;
};
template <class A>
concept MethodArgType = std::same_as<A, void> || std::same_as<A, int> || std::same_as<A, float> ||
                        std::same_as<A, bool> || std::same_as<A, std::string>;
}  // namespace detail

// One action of an event list: call `method` on `target` with an optional argument.
struct EventAction {
  Ref<Object> target;
  std::string method;
  MethodArg arg;
};

// A callback that belongs to a component: once the owner is destroyed it reads empty and is
// never called again, so a lambda that captured the owner cannot outlive it. An empty callback
// (made from nullptr) is never called either.
template <class... A>
class OwnedCallback {
 public:
  OwnedCallback() = default;
  OwnedCallback(std::nullptr_t) {}
  template <class Owner, class F>
    requires std::invocable<F&, A...> && requires(const Owner& o) { o.lifetimeToken(); }
  OwnedCallback(const Owner& owner, F&& fn)
      : alive_(owner.lifetimeToken()), fn_(std::forward<F>(fn)) {}

  // The owner is alive and there is something to call.
  explicit operator bool() const { return fn_ && alive_ && *alive_; }
  // Calls it when the owner is still alive; does nothing otherwise.
  void operator()(A... args) const {
    if (*this) fn_(args...);
  }
  // Forgets a callback whose owner is gone (and what it captured).
  void dropIfOrphaned() {
    if (fn_ && !*this) reset();
  }
  void reset() {
    fn_ = nullptr;
    alive_.reset();
  }

 private:
  std::shared_ptr<bool> alive_;
  std::function<void(A...)> fn_;
};

// An event list, bound in scene files ("touchDown": [{"target": "@menuManager", "method":
// "changePage", "arg": 2}]) and extended by code with listeners. Each listener has an owner, a
// component (or object): a listener whose owner has been destroyed is dropped and never called.
class Event {
 public:
  std::vector<EventAction> actions;

  template <class Owner, class F>
  void addListener(const Owner& owner, F&& fn) {
    dropOrphans();
    listeners_.emplace_back(owner, std::forward<F>(fn));
  }
  void removeAllListeners() { listeners_.clear(); }
  // Listeners whose owner is still alive.
  size_t listenerCount() const;
  // Runs the bound actions in order, then the listeners whose owner is alive. Actions whose
  // target is gone or whose method is not registered are skipped.
  void invoke() const;

 private:
  void dropOrphans() const;
  mutable std::vector<OwnedCallback<>> listeners_;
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
//   fixedUpdate  every fixed step (0.02 s of game time), after the step's due deferred calls
//                and fixed-step animators, before the physics step (see platform/time.h).
//   update       every frame, after the fixed steps.
//   lateUpdate   every frame, after the deferred calls and the animation.
//   onDisable    when the component or its object stops being active (deactivated, moved under
//                an inactive parent, disabled or destroyed), and before onDestroy.
//   onDestroy    when the object or component is destroyed (at the end of the frame), for a
//                component that woke.
//   onCollisionEnter / onTriggerEnter
//                after the physics step in which a contact began, once per contact.
// Any callback may create, activate, deactivate or destroy objects; destruction takes effect at
// the end of the frame, but Refs to the destroyed thing read empty at once.
//
// A component type, in full:
//   class coinSpin : public Component {
//     RF_COMPONENT(coinSpin)
//    public:
//     float speed = 90;  // degrees per second
//     coinSpin() { registerMethod("setSpeed", &coinSpin::setSpeed); }
//     void describe(Fields& f) override { RF_FIELDS(f, speed); }
//     void update() override { transform().rotate({0, 1, 0}, speed * time().deltaTime()); }
//     void setSpeed(float s) { speed = s; }
//   };
// and one line in the game's list of types: registerComponentType<coinSpin>().

// Makes a component type known by its scene-file name, and tells the world which of the frame's
// phases (fixedUpdate, update, lateUpdate) the type overrides: only those call it each frame.
#define RF_COMPONENT(TypeName)                                                   \
 public:                                                                         \
  static constexpr const char* kTypeName = #TypeName;                            \
  const char* typeName() const override { return kTypeName; }                    \
  unsigned usedPhases() const override {                                         \
    /* A subclass that did not name itself may override any phase. */            \
    if (typeid(*this) != typeid(TypeName)) return ::rf::Component::usedPhases(); \
    return ::rf::detail::phaseIfOverridden<decltype(&TypeName::fixedUpdate)>(    \
               ::rf::Component::kFixedUpdatePhase) |                             \
           ::rf::detail::phaseIfOverridden<decltype(&TypeName::update)>(         \
               ::rf::Component::kUpdatePhase) |                                  \
           ::rf::detail::phaseIfOverridden<decltype(&TypeName::lateUpdate)>(     \
               ::rf::Component::kLateUpdatePhase);                               \
  }                                                                              \
                                                                                 \
 private:

class Component : public Lifetime {
 public:
  Component() = default;
  ~Component() override = default;

  virtual const char* typeName() const = 0;
  // The fields this type loads, copies and dumps.
  virtual void describe(Fields&) {}
  // True for the game's own components: the state dump lists the objects that carry one. The
  // registration says it (engine types are registered as ComponentOrigin::Engine); a type that
  // was never registered counts as the game's.
  virtual bool isGameComponent() const;

  // The per-frame phases a type takes part in (RF_COMPONENT works them out).
  static constexpr unsigned kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4;
  virtual unsigned usedPhases() const {
    return kFixedUpdatePhase | kUpdatePhase | kLateUpdatePhase;
  }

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

  // Deferred calls in game time, named per component. They die with the component. A call due
  // by a fixed step's time runs right before that step; one due after the frame's last step runs
  // after update (platform/time.h).
  void invoke(std::string name, float delaySeconds, std::function<void()> fn);
  void cancelInvoke(std::string_view name);
  void cancelInvoke();  // all of this component's
  bool isInvoking(std::string_view name) const;

  const Method* findMethod(std::string_view name) const;

 protected:
  // Publishes a method for scene bindings and host messages. The argument type (none, int,
  // float, bool or a text) is the method's own:
  //   registerMethod("setActive", &button::setActive);
  //   registerMethod("playClip", [this](int clip) { playClip(clip, 1); });
  template <class F>
    requires(!std::is_member_function_pointer_v<F>)
  void registerMethod(std::string name, F fn) {
    using A = typename detail::CallableArg<std::remove_cvref_t<F>>::type;
    static_assert(detail::MethodArgType<A>,
                  "a method takes nothing, an int, a float, a bool or a text");
    if constexpr (std::is_void_v<A>)
      addMethod(std::move(name), [fn = std::move(fn)](const MethodArg&) mutable { fn(); });
    else
      addMethod(std::move(name),
                [fn = std::move(fn)](const MethodArg& a) mutable { fn(methodArgAs<A>(a)); });
  }
  template <class C, class R>
    requires std::derived_from<C, Component>
  void registerMethod(std::string name, R (C::*m)()) {
    C* self = static_cast<C*>(this);
    registerMethod(std::move(name), [self, m] { (self->*m)(); });
  }
  template <class C, class R, class A>
    requires std::derived_from<C, Component>
  void registerMethod(std::string name, R (C::*m)(A)) {
    C* self = static_cast<C*>(this);
    registerMethod(std::move(name), [self, m](std::remove_cvref_t<A> a) { (self->*m)(a); });
  }

 private:
  friend class Object;
  friend class engine::WorldImpl;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool destroyMarked_ = false;
  unsigned phases_ = 0;  // usedPhases(), read once when the component joins the world
  uint64_t seq_ = 0;     // creation order in the world
  std::vector<std::pair<std::string, Method>> methods_;

  void addMethod(std::string name, std::function<void(const MethodArg&)> call);
};

namespace detail {
// `bit` when the member pointer type `P` is not Component's own (the type overrides it).
template <class P>
constexpr unsigned phaseIfOverridden(unsigned bit) {
  return std::is_same_v<P, void (Component::*)()> ? 0u : bit;
}
}  // namespace detail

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
  // Active itself, under active parents, and not destroyed (kept up to date, not walked).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool a);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return *world_; }
  Object* parent() const;
  // "Canvas/gamePage/scoreText": names from the scene root down.
  std::string path() const;
  // A descendant by relative path; empty when there is none.
  Ref<Object> findChild(std::string_view path) const;
  bool destroyed() const { return destroyMarked_; }

  // Component lookups hand out weak references: empty when there is none or once it is gone.
  template <class T>
  Ref<T> getComponent() const {
    return Ref<T>(findComponent<T>());
  }
  template <class T>
  std::vector<Ref<T>> getComponents() const {
    std::vector<Ref<T>> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyMarked_) out.emplace_back(t);
    return out;
  }
  template <class T>
  Ref<T> getComponentInChildren(bool includeInactive = false) const {
    return Ref<T>(findInChildren<T>(includeInactive));
  }
  template <class T>
  std::vector<Ref<T>> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<Ref<T>> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  Ref<T> getComponentInParent() const {
    for (const Object* o = this; o; o = o->parent())
      if (T* t = o->findComponent<T>()) return Ref<T>(t);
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
  T* findComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyMarked_) return t;
    return nullptr;
  }
  template <class T>
  T* findInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = findComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->object().findInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void collectInChildren(std::vector<Ref<T>>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyMarked_) out.emplace_back(t);
    for (Transform* ch : transform_.children())
      ch->object().collectInChildren<T>(out, includeInactive);
  }

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_ = true;
  bool activeInHierarchy_ = true;  // active_, no destroy mark, and the parent's own flag
  bool destroyMarked_ = false;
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

  // Lookups hand out weak references: empty when nothing matches or once the object is gone.
  // The first active object of that name; a name with '/' is a path from the scene root.
  virtual Ref<Object> find(std::string_view nameOrPath) const = 0;
  // Any object (active or not) of that name or path.
  virtual Ref<Object> findIncludingInactive(std::string_view nameOrPath) const = 0;
  virtual Ref<Object> findWithTag(std::string_view tag) const = 0;
  virtual std::vector<Ref<Object>> findAllWithTag(std::string_view tag) const = 0;
  // Walks of the scene, for use within the call: the pointers are not kept.
  virtual std::vector<Object*> rootObjects() const = 0;
  // Every live object, parents before children, in scene order.
  virtual std::vector<Object*> allObjects() const = 0;

  // The prefab of that name as a template object (inactive, outside the scene); empty when
  // there is none.
  virtual Ref<Object> prefab(std::string_view name) = 0;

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
// Engine types are registered as such; every other type is the game's (see isGameComponent).
enum class ComponentOrigin { Game, Engine };
using ComponentFactory = std::function<std::unique_ptr<Component>()>;
void registerComponentType(const char* typeName, ComponentFactory factory,
                           ComponentOrigin origin = ComponentOrigin::Game);
template <class T>
void registerComponentType(ComponentOrigin origin = ComponentOrigin::Game) {
  registerComponentType(T::kTypeName, [] { return std::make_unique<T>(); }, origin);
}
std::unique_ptr<Component> createComponent(std::string_view typeName);
bool isComponentTypeKnown(std::string_view typeName);
// False for a type registered as the engine's; true otherwise.
bool isGameComponentType(std::string_view typeName);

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
    return o->getComponent<T>().get();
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
