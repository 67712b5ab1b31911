// Objects, transforms and components: the parts of the scene graph that live on the objects
// themselves. The world (world.cpp) owns them and runs their callbacks.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world_impl.h"

namespace rf {

// --- Transform ---------------------------------------------------------------------------------

const std::shared_ptr<bool>& Transform::lifetimeToken() const { return owner_->lifetimeToken(); }

// Marks the whole subtree, since each cached world matrix includes its ancestors. It doesn't stop
// at a child that is already dirty, because the version counters below must advance too.
void Transform::invalidate() {
  worldDirty_ = true;
  ++version_;
  for (Transform* c : children_) c->invalidate();
}

// Sums the counters up the parent chain, so a setter call on this transform or an ancestor changes
// the result. While the chain stays the same, the sum only grows.
uint64_t Transform::version() const {
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v += p->version_;
  return v;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  invalidate();
}
void Transform::setLocalRotation(const Quat& q) {
  // Normalized here so that products of rotations passed in by the other setters don't drift from
  // unit length, which mat4_cast and the rotation products rely on.
  localRotation_ = glm::normalize(q);
  invalidate();
}
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  invalidate();
}

// Rebuilds the cached matrix only when it is dirty. The recursion cleans the ancestors first, so a
// clean transform has clean ancestors, and invalidate() keeps that true by marking downwards.
Mat4 Transform::localToWorld() const {
  if (worldDirty_) {
    // Read from right to left: a point is scaled, then rotated, then moved, and after that the
    // parent's matrix applies.
    Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1), localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    worldDirty_ = false;
  }
  return world_;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

// Multiplies the local rotations with the ancestors on the left instead of taking the rotation out
// of the world matrix, where scale would be mixed in.
Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return glm::normalize(q);
}

// A per-axis product that ignores rotations, so it is not the exact world scale when a rotated
// object sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  if (parent_)
    setLocalPosition(Vec3(parent_->worldToLocal() * Vec4(p, 1)));
  else
    setLocalPosition(p);
}

// The world rotation is parent * local, so the local one is inverse(parent) * q.
void Transform::setRotation(const Quat& q) {
  if (parent_)
    setLocalRotation(glm::inverse(parent_->rotation()) * q);
  else
    setLocalRotation(q);
}

Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }

// Moves the object along the circle and turns it by the same amount. Turning (1, 0, 0) by 90
// degrees about the y axis through the origin puts it at (0, 0, -1).
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat r = angleAxis(degrees, axis);
  Vec3 p = position();
  setPosition(point + r * (p - point));
  setRotation(r * rotation());
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::rotate(const Vec3& axis, float degrees, bool selfSpace) {
  Quat r = angleAxis(degrees, axis);
  if (selfSpace)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  return Vec3(localToWorld() * Vec4(local, 1));
}
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocal() * Vec4(world, 1));
}
// Applies rotation only, so the length is kept and neither position nor scale has an effect,
// unlike transformPoint.
Vec3 Transform::transformDirection(const Vec3& local) const { return rotation() * local; }

// Moves this transform to the end of the new parent's children, or of the world's roots when
// `parent` is null. With `worldPositionStays` the local values are recomputed to keep the world
// pose; otherwise they are kept and the object moves with its new parent.
void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose must be read before parent_ changes, as these getters walk the parent chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  auto& world = static_cast<engine::WorldImpl&>(owner_->world());
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else {
    auto& roots = world.roots();
    roots.erase(std::remove(roots.begin(), roots.end(), owner_), roots.end());
  }
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    world.roots().push_back(owner_);
  if (worldPositionStays) {
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // World scale 6 under a parent of scale 2 becomes local scale 3. An axis where the parent's
    // scale is 0 can't be divided, so it takes the world value as it is.
    localScale_ = Vec3(ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y,
                       ps.z ? ws.z / ps.z : ws.z);
    invalidate();
    setRotation(wr);
    setPosition(wp);
  } else {
    invalidate();
  }
  // Told last, when both lists and the local pose are final.
  world.reparented(*owner_);
}

size_t Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<size_t>(it - list.begin());
}

// Walks down one name at a time. Empty parts are skipped, so "a//b" equals "a/b", and an empty
// path returns this transform. Destroyed children don't match. The first child with the name is
// taken without backtracking: if two are called "a" and only the second has a "b", "a/b" finds
// nothing.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    // The npos case needs its own branch: npos + 1 wraps to 0 and would leave the path unchanged,
    // looping forever.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (!c->owner_->destroyed() && c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// --- Object ------------------------------------------------------------------------------------

Object::Object(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

void Object::setActive(bool a) {
  static_cast<engine::WorldImpl*>(world_)->setObjectActive(*this, a);
}

Object* Object::parent() const {
  return transform_.parent() ? &transform_.parent()->object() : nullptr;
}

// Starts with the root's name and includes this object's own, whereas findChild expects a path
// that begins below the object it is called on.
std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
  return p;
}

Ref<Object> Object::findChild(std::string_view path) const {
  Transform* t = transform_.find(path);
  return t ? &t->object() : nullptr;
}

// Takes ownership. The back pointer and the list entry are set before the world is told, so code
// it runs from there can already reach the object through the component.
Component* Object::addComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  static_cast<engine::WorldImpl*>(world_)->componentAdded(raw);
  return raw;
}

// --- Component ---------------------------------------------------------------------------------

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }

// object_ is null until addComponent sets it, so an unattached component counts as inactive.
bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyMarked_ && object_ && object_->activeInHierarchy();
}

// Needs an attached component. The flag changes before the world is told, so isActiveAndEnabled()
// already gives the new answer during that call.
void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  static_cast<engine::WorldImpl&>(object_->world()).componentEnabledChanged(*this);
}

void Component::invoke(std::string name, float delaySeconds, std::function<void()> fn) {
  static_cast<engine::WorldImpl&>(object_->world())
      .addInvoke(this, std::move(name), delaySeconds, std::move(fn));
}

void Component::cancelInvoke(std::string_view name) {
  // An empty name is what the overload without arguments hands to the world, so it must not get
  // through from here.
  if (name.empty()) return;
  static_cast<engine::WorldImpl&>(object_->world()).cancelInvoke(this, name);
}

void Component::cancelInvoke() {
  static_cast<engine::WorldImpl&>(object_->world()).cancelInvoke(this, {});
}

bool Component::isInvoking(std::string_view name) const {
  return static_cast<engine::WorldImpl&>(object_->world()).isInvoking(this, name);
}

// The first method registered under a name wins. The result points into methods_ and is not a
// copy.
const Method* Component::findMethod(std::string_view name) const {
  for (auto& [n, m] : methods_)
    if (n == name) return &m;
  return nullptr;
}

namespace {

[[noreturn]] void refuseArg(const std::string& what) { throw engine::MethodArgRefused(what); }

// A text as the leading integer it holds, as atoi reads it (0 when it holds none), but refused
// when that integer does not fit an int.
int textAsInt(const std::string& s) {
  // from_chars accepts neither leading spaces nor a '+', so both are stepped over first: " +12px"
  // gives 12, "abc" gives 0 and "3000000000" is refused.
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range)
    refuseArg("the argument \"" + s + "\" does not fit an integer");
  return ec == std::errc() ? v : 0;
}

// Drops the fraction, so -2.7 gives -2. The negated test also refuses NaN, which fails both
// comparisons; casting such values would be undefined behaviour.
int floatAsInt(float f) {
  // Exactly representable bounds: 2^31 is the first float above the int range.
  if (!(f >= -2147483648.0f && f < 2147483648.0f))
    refuseArg("the argument " + std::to_string(f) + " does not fit an integer");
  return static_cast<int>(f);
}

}  // namespace

template <>
int methodArgAs<int>(const MethodArg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return floatAsInt(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
  if (auto* s = std::get_if<std::string>(&a)) return textAsInt(*s);
  return 0;
}
template <>
float methodArgAs<float>(const MethodArg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* s = std::get_if<std::string>(&a)) {
    const double d = std::strtod(s->c_str(), nullptr);
    // Refuses "inf", "nan" and values like "1e999". Text without a leading number reads as 0 and
    // passes.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
      refuseArg("the argument \"" + *s + "\" is not a number a float holds");
    return static_cast<float>(d);
  }
  return static_cast<float>(methodArgAs<int>(a));
}
template <>
bool methodArgAs<bool>(const MethodArg& a) {
  // Floats are tested directly, since going through int would turn 0.5 into 0 and so into false.
  // NaN is refused because it compares unequal to 0 and would count as true.
  if (auto* f = std::get_if<float>(&a)) {
    if (std::isnan(*f)) refuseArg("the argument NaN is not true or false");
    return *f != 0.0f;
  }
  return methodArgAs<int>(a) != 0;
}
template <>
std::string methodArgAs<std::string>(const MethodArg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
  // to_string writes six decimals, so 0.5f becomes "0.500000".
  if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
  if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
  return {};
}

void Component::addMethod(std::string name, std::function<void(const MethodArg&)> call) {
  methods_.emplace_back(std::move(name), Method{std::move(call)});
}

// --- Event -------------------------------------------------------------------------------------

void Event::dropOrphans() const {
  std::erase_if(listeners_, [](const OwnedCallback<>& l) { return !l; });
}

size_t Event::listenerCount() const {
  dropOrphans();
  return listeners_.size();
}

// Runs the actions first, in order, then the listeners. Each action goes to the first live
// component of its target that has the method; a target that is gone is skipped.
void Event::invoke() const {
  // Copies guard against a handler that changes the list it is called from.
  auto actions = this->actions;
  dropOrphans();
  auto listeners = listeners_;
  for (const EventAction& a : actions) {
    Object* o = a.target.get();
    if (!o) continue;
    for (auto& c : o->components()) {
      if (!c->alive()) continue;
      if (const Method* m = c->findMethod(a.method)) {
        try {
          m->call(a.arg);
        } catch (const engine::MethodArgRefused& e) {
          // A refused argument is logged and costs only this action; the rest still run. Other
          // exceptions leave invoke().
          std::fprintf(stderr, "event action %s.%s: %s; not called\n", o->path().c_str(),
                       a.method.c_str(), e.what());
        }
        break;
      }
    }
  }
  // A listener whose owner an earlier one destroyed is skipped: the copy checks its owner too.
  for (auto& fn : listeners) fn();
}

// Reports through the virtual fail(), so the outcome depends on the visitor: JsonFieldsReader's
// never returns, while JsonFieldsWriter's does nothing and control comes back to the caller.
void Fields::failMissingComponent(std::string_view name, const Object& o, const char* type) {
  fail("field '" + std::string(name) + "': object '" + o.path() + "' has no " + type,
       ContentErrorKind::UnknownName);
}

}  // namespace rf
