/*
 * Turns parsed JSON into live objects in two passes: the first creates objects and components and
 * checks structure and limits, the second reads component fields, once the objects that references
 * may name exist. Scenes and prefab templates share one builder; a prefab instance is a copy of
 * its template with the file's changes laid over it. Copying also takes two passes, with
 * references carried as table indices instead of paths. Callbacks stay paused meanwhile, and the
 * world's load record holds the running counts and the places template components were read from.
 */
#include "engine/core/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "engine/core/content_files.h"
#include "engine/core/runtime.h"

namespace rf::engine {

// A count rather than a flag, because pauses nest: copyTree pauses inside a loadScene that has
// already paused (1, 2, then 1 again), and its end must leave the outer pause in force.
CallbackPause::CallbackPause(WorldImpl& w) : w_(w) { ++w_.callbacksPaused_; }
CallbackPause::~CallbackPause() { --w_.callbacksPaused_; }

namespace {

std::string childPointer(const std::string& p, const std::string& key) { return p + "/" + key; }

const ContentLimits& limits() { return runtime().contentLimits; }

// One load from content (a scene, or a prefab that game code asks for): the counts start from
// nothing at the outermost one and cover every file and copy it takes in.
class ContentLoadScope {
 public:
  explicit ContentLoadScope(WorldImpl& w) : load_(w.contentLoad()) {
    // A prefab loaded while a scene is being built finds nesting at 1 and adds to the scene's
    // counts. The destructor also runs on a throw, so a refused load leaves nesting balanced.
    if (load_.nesting++ == 0) load_.objects = load_.components = 0;
  }
  ~ContentLoadScope() { --load_.nesting; }
  ContentLoadScope(const ContentLoadScope&) = delete;

 private:
  WorldImpl::ContentLoad& load_;
};

// Levels of objects from `o` down (1: no children), without recursion.
int treeHeight(const Object& o) {
  // A root with a child and a grandchild gives 3. The explicit stack keeps the call depth flat
  // however deep the tree is.
  int height = 0;
  std::vector<std::pair<const Object*, int>> stack{{&o, 1}};
  while (!stack.empty()) {
    auto [cur, depth] = stack.back();
    stack.pop_back();
    height = std::max(height, depth);
    for (const Transform* ch : cur->transform().children())
      stack.push_back({&ch->object(), depth + 1});
  }
  return height;
}

// A component whose fields are still to be read. The node points into the parsed file, which must
// therefore stay loaded until loadFields() has run.
struct PendingFields {
  Component* component;
  const Json* node;
  JsonPlace place;
  Object* refRoot;  // nullptr: the scene
};

// Serves one file: build() runs for each root, then loadFields() once for all of them. Until that
// second call the components exist but hold none of the file's field values.
class Builder {
 public:
  Builder(WorldImpl& w, std::string file) : w_(w), file_(std::move(file)) {}

  [[noreturn]] void fail(ContentErrorKind kind, const std::string& pointer,
                         const std::string& reason) {
    throw ContentError(kind, file_, pointer.empty() ? "/" : pointer, reason);
  }

  // What the load has created so far, against the limits.
  void checkCounts(const std::string& ptr) {
    const auto& load = w_.contentLoad();
    // Reaching a limit exactly is allowed. The check comes after creation, so for a prefab
    // instance it sees the whole copy at once.
    if (load.objects > limits().objects)
      fail(ContentErrorKind::TooLarge, ptr,
           "more than " + std::to_string(limits().objects) + " objects in one load");
    if (load.components > limits().components)
      fail(ContentErrorKind::TooLarge, ptr,
           "more than " + std::to_string(limits().components) + " components in one load");
  }

  // The prefab `name` referred to at `ptr`: a prefab that includes itself or nests too deep is
  // refused there, and a fault inside the prefab's file names this reference after it.
  Object* prefabAt(const std::string& name, const std::string& ptr) {
    // A refused prefab is reported at this reference, in this file. A fault in the prefab's own
    // content keeps its own file and place, and only its reason grows by the reference that led
    // there.
    try {
      return w_.prefab(name).get();
    } catch (const PrefabRefused& e) {
      fail(e.kind, ptr, e.reason);
    } catch (const ContentError& e) {
      throw ContentError(e.kind, e.file, e.place,
                         e.reason + "; in the prefab used by " + file_ + " at " + ptr);
    }
  }

  // Builds one object (and its subtree) from `j` at `depth` levels of objects (1: a root).
  // `refRoot` is the prefab root references inside this file resolve from (nullptr for scenes:
  // resolved from the scene root).
  Object* build(const Json& j, const std::string& ptr, Object* parent, bool detached,
                Object*& refRoot, int depth) {
    if (!j.is_object()) fail(ContentErrorKind::WrongType, ptr, "expected an object");
    if (depth > limits().objectDepth)
      fail(ContentErrorKind::TooLarge, ptr,
           "objects nested deeper than " + std::to_string(limits().objectDepth) + " levels");
    // Keys are checked before anything is created, so a misspelt key fails at its own place
    // instead of being silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it) {
      static const char* known[] = {"name",       "tag",      "active", "transform",
                                    "components", "children", "prefab", "overrides"};
      bool ok = isContentNote(it.key());
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok)
        fail(ContentErrorKind::UnknownKey, childPointer(ptr, it.key()),
             "unknown key '" + it.key() + "'");
    }
    Object* o = nullptr;
    if (j.contains("prefab")) {
      const Json& p = j["prefab"];
      if (!p.is_string())
        fail(ContentErrorKind::WrongType, childPointer(ptr, "prefab"), "expected a prefab name");
      const std::string prefabPtr = childPointer(ptr, "prefab");
      Object* templ = prefabAt(p.get<std::string>(), prefabPtr);
      if (!templ)
        fail(ContentErrorKind::UnknownName, prefabPtr,
             "no prefab named '" + p.get<std::string>() + "'");
      // The template's root takes the level of this object, hence the -1: an instance at depth 3
      // of a template 4 levels high reaches level 3 - 1 + 4 = 6. Checked before the copy, which
      // recurses once per level.
      if (depth - 1 + treeHeight(*templ) > limits().objectDepth)
        fail(ContentErrorKind::TooLarge, prefabPtr,
             "objects nested deeper than " + std::to_string(limits().objectDepth) +
                 " levels with this prefab's");
      o = SceneLoader::copyTree(w_, *templ, parent, prefabFile_);
      checkCounts(prefabPtr);
      // copyObjects carries the template's inactive flag over. Set here, before applyCommon, so
      // that an "active" key in the file still has the last word.
      o->setActive(true);  // templates are stored inactive
      // Happens when the root of a prefab file is itself an instance of another prefab.
      if (detached) {
        // The copy was made as a scene root; move it into the prefab store.
        o->transform().setParent(nullptr, false);
        auto& roots = w_.roots();
        std::erase(roots, o);
      }
    } else {
      if (!j.contains("name") || !j["name"].is_string())
        fail(ContentErrorKind::MissingKey, ptr, "an object needs a \"name\" (or a \"prefab\")");
      o = detached ? w_.createDetached(j["name"].get<std::string>())
                   : w_.createObject(j["name"].get<std::string>(), parent);
      if (detached) o->setActive(true);
      // Objects made by copyTree are counted in copyObjects, so only this branch counts here.
      ++w_.contentLoad().objects;
      checkCounts(ptr);
    }
    // The first object built becomes the root for references. Children are handed it already set,
    // so they leave it alone.
    if (!refRoot) refRoot = o;
    applyCommon(*o, j, ptr);
    if (j.contains("components"))
      addComponents(*o, j["components"], childPointer(ptr, "components"), refRootFor(refRoot),
                    j.contains("prefab"));
    // Children are added before the overrides below are looked up, so an override path can also
    // reach a child listed here.
    if (j.contains("children")) {
      const Json& ch = j["children"];
      if (!ch.is_array())
        fail(ContentErrorKind::WrongType, childPointer(ptr, "children"), "expected an array");
      for (size_t i = 0; i < ch.size(); ++i) {
        Object* rr = refRoot;
        build(ch[i], childPointer(ptr, "children/" + std::to_string(i)), o, false, rr, depth + 1);
      }
    }
    if (j.contains("overrides")) {
      const Json& ov = j["overrides"];
      if (!ov.is_object())
        fail(ContentErrorKind::WrongType, childPointer(ptr, "overrides"), "expected an object");
      for (auto it = ov.begin(); it != ov.end(); ++it) {
        std::string p = childPointer(ptr, "overrides/" + it.key());
        Object* target = o->findChild(it.key());
        if (!target)
          fail(ContentErrorKind::UnknownName, p, "no object '" + it.key() + "' in this prefab");
        if (!it->is_object()) fail(ContentErrorKind::WrongType, p, "expected an object");
        // An override changes an object that is already there: it can add components but not
        // children or another prefab.
        for (auto k = it->begin(); k != it->end(); ++k)
          if (k.key() != "active" && k.key() != "tag" && k.key() != "transform" &&
              k.key() != "components" && k.key() != "name")
            fail(ContentErrorKind::UnknownKey, childPointer(p, k.key()),
                 "unknown key '" + k.key() + "'");
        // Runs after the root's own changes, and its components are queued later too, so their
        // fields are read after those queued above.
        applyCommon(*target, *it, p);
        if (it->contains("components"))
          addComponents(*target, (*it)["components"], childPointer(p, "components"),
                        refRootFor(refRoot), true);
      }
    }
    return o;
  }

  // A missing key leaves the object as it is, which is how a prefab instance keeps its template's
  // tag, active flag and transform.
  void applyCommon(Object& o, const Json& j, const std::string& ptr) {
    if (auto it = j.find("name"); it != j.end()) {
      if (!it->is_string())
        fail(ContentErrorKind::WrongType, childPointer(ptr, "name"), "expected a text");
      o.setName(it->get<std::string>());
    }
    if (auto it = j.find("tag"); it != j.end()) {
      if (!it->is_string())
        fail(ContentErrorKind::WrongType, childPointer(ptr, "tag"), "expected a text");
      o.setTag(it->get<std::string>());
    }
    if (auto it = j.find("active"); it != j.end()) {
      if (!it->is_boolean())
        fail(ContentErrorKind::WrongType, childPointer(ptr, "active"), "expected true or false");
      o.setActive(it->get<bool>());
    }
    if (auto it = j.find("transform"); it != j.end()) readTransform(o.transform(), *it, childPointer(ptr, "transform"));
  }

  void readTransform(Transform& t, const Json& j, const std::string& ptr) {
    if (!j.is_object()) fail(ContentErrorKind::WrongType, ptr, "expected an object");
    // Fills out[0] to out[n-1] or throws, so a transform property is never set from half-read
    // numbers. The length must match exactly. In the first object of a scene, a bad second number
    // of a position is reported at /objects/0/transform/position/1.
    auto vec = [&](const char* key, int n, float* out) {
      const Json& v = j[key];
      std::string p = childPointer(ptr, key);
      if (!v.is_array() || static_cast<int>(v.size()) != n)
        fail(ContentErrorKind::WrongType, p, "expected " + std::to_string(n) + " numbers");
      for (int i = 0; i < n; ++i) {
        const Json& x = v[static_cast<size_t>(i)];
        if (!x.is_number()) fail(ContentErrorKind::WrongType, p, "expected a number");
        if (readFloatNumber(x, out[i]) != NumberRead::Ok)
          fail(ContentErrorKind::OutOfRange, childPointer(p, std::to_string(i)),
               "a number beyond what a float holds");
      }
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
      float a[4];
      if (it.key() == "position") {
        vec("position", 3, a);
        t.setLocalPosition({a[0], a[1], a[2]});
      } else if (it.key() == "euler") {
        vec("euler", 3, a);
        t.setLocalEulerAngles({a[0], a[1], a[2]});
      } else if (it.key() == "rotation") {
        vec("rotation", 4, a);
        // A zero quaternion has no length to normalise and so stands for no rotation.
        if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0)
          fail(ContentErrorKind::OutOfRange, childPointer(ptr, "rotation"),
               "a rotation needs a quaternion that is not all zero");
        t.setLocalRotation(quatXYZW(a[0], a[1], a[2], a[3]));
      } else if (it.key() == "scale") {
        vec("scale", 3, a);
        t.setLocalScale({a[0], a[1], a[2]});
      } else {
        fail(ContentErrorKind::UnknownKey, childPointer(ptr, it.key()),
             "unknown key '" + it.key() + "'");
      }
    }
  }

  // Scenes get nullptr, which makes loadFields() resolve paths from the scene instead of from one
  // object.
  Object* refRootFor(Object* r) { return prefabFile_ ? r : nullptr; }

  // `overriding`: the object came from a prefab, so a listed type it already has is an override
  // of that component rather than a second one.
  void addComponents(Object& o, const Json& list, const std::string& ptr, Object* refRoot,
                     bool overriding) {
    if (!list.is_array()) fail(ContentErrorKind::WrongType, ptr, "expected an array of components");
    // On a prefab instance, a listed type the object has is an override of its last component
    // of that type (one looked up by type here, not by a scan of the object per entry).
    std::unordered_map<std::string_view, Component*> lastOfType;
    // Later components overwrite earlier ones of the same type, which leaves the last. Without
    // `overriding` the map stays empty and each entry adds a component: "a" listed twice gives
    // two.
    if (overriding)
      for (auto& existing : o.components()) lastOfType[existing->typeName()] = existing.get();
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      std::string p = childPointer(ptr, std::to_string(i));
      if (!c.is_object()) fail(ContentErrorKind::WrongType, p, "expected an object");
      auto t = c.find("type");
      if (t == c.end() || !t->is_string())
        fail(ContentErrorKind::MissingKey, p, "a component needs a \"type\"");
      const std::string type = t->get<std::string>();
      Component* target = nullptr;
      if (overriding)
        if (auto it = lastOfType.find(type); it != lastOfType.end()) target = it->second;
      if (!target) {
        // Checked before createComponent so that an unknown name is reported at its "type" key.
        if (!isComponentTypeKnown(type))
          fail(ContentErrorKind::UnknownName, childPointer(p, "type"),
               "unknown component type '" + type + "'");
        if (o.components().size() >= limits().componentsPerObject)
          fail(ContentErrorKind::TooLarge, p,
               "more than " + std::to_string(limits().componentsPerObject) +
                   " components on one object");
        target = o.addComponent(createComponent(type));
        // A type the prefab lacks, listed twice, is added once and then overridden. The key is the
        // component's own type name, since `type` is gone after this pass and the map holds only a
        // view.
        if (overriding) lastOfType[target->typeName()] = target;
        ++w_.contentLoad().components;
        checkCounts(p);
      }
      // Remembered so that copyTree can name the file if a later copy's fields fail. For an
      // overridden component this replaces the place inherited from the inner prefab.
      if (prefabFile_) w_.contentLoad().templatePlaces[target] = {file_, p};
      if (auto e = c.find("enabled"); e != c.end()) {
        if (!e->is_boolean())
          fail(ContentErrorKind::WrongType, childPointer(p, "enabled"), "expected true or false");
        target->setEnabled(e->get<bool>());
      }
      // Fields wait for loadFields() because a reference may name an object further down the file.
      pending_.push_back({target, &c, {file_, p}, refRoot});
    }
  }

  // Entries are read in the order they were queued, so where two set the same field of one
  // component, the later one is read last.
  void loadFields() {
    for (auto& pf : pending_) {
      PathRefCodec codec;
      Object* root = pf.refRoot;
      codec.resolve = [this, root](std::string_view path) -> Object* {
        // An empty path means the prefab's root itself; findChild looks only below it.
        if (root) return path.empty() ? root : root->findChild(path).get();
        // Inactive objects count as well, since a scene may refer to something that starts
        // switched off.
        if (Object* o = w_.findIncludingInactive(path)) return o;
        return nullptr;
      };
      // addComponents has already dealt with "type" and "enabled", so they are not fields to the
      // reader.
      JsonFieldsReader reader(*pf.node, pf.place, codec, {"type", "enabled"});
      reader.read(*pf.component);
    }
    pending_.clear();
  }

  // Set by loadPrefab before build(). It makes references resolve from the prefab's root and makes
  // components remember their places.
  bool prefabFile_ = false;

 private:
  WorldImpl& w_;
  std::string file_;
  std::vector<PendingFields> pending_;
};

}  // namespace

std::vector<Object*> SceneLoader::loadScene(WorldImpl& w, const std::string& file) {
  // The outer shape is checked before the first object is created, so a file without a proper
  // "objects" array adds nothing to the world.
  const Json& doc = readJsonAsset(file);
  if (!doc.is_object())
    throw ContentError(ContentErrorKind::WrongType, file, "/",
                       "expected an object with \"objects\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && !isContentNote(it.key()))
      throw ContentError(ContentErrorKind::UnknownKey, file, "/" + it.key(),
                         "unknown key '" + it.key() + "'");
  auto objs = doc.find("objects");
  if (objs == doc.end() || !objs->is_array())
    throw ContentError(ContentErrorKind::WrongType, file, "/objects",
                       "expected an array of objects");
  // Both guards last until return, past loadFields(), so callbacks stay suspended while components
  // still lack their values, and a throw undoes both.
  CallbackPause pause(w);
  ContentLoadScope load(w);
  Builder b(w, file);
  std::vector<Object*> roots;
  for (size_t i = 0; i < objs->size(); ++i) {
    Object* rr = nullptr;
    Object* o = b.build((*objs)[i], "/objects/" + std::to_string(i), nullptr, false, rr, 1);
    roots.push_back(o);
  }
  // One call after the last root, so that objects under different roots can refer to each other.
  // It must come before the file is forgotten, as the pending entries point into it.
  b.loadFields();
  // The objects hold what they need of it; a scene loaded again is read again.
  forgetContentFile(file);
  return roots;
}

Object* SceneLoader::loadPrefab(WorldImpl& w, const std::string& name) {
  // "hero" becomes prefabs/hero.json under the assets folder. An empty name or one containing ".."
  // counts as missing, like a name without a file, and build() reports the null as an unknown
  // prefab.
  const std::string file = "prefabs/" + name + ".json";
  if (name.empty() || name.find("..") != std::string::npos ||
      !std::filesystem::exists(assetsDir() / file))
    return nullptr;
  const Json& doc = readJsonAsset(file);
  CallbackPause pause(w);
  ContentLoadScope load(w);
  Builder b(w, file);
  b.prefabFile_ = true;
  Object* rr = nullptr;
  // The empty pointer stands for the whole file, so places inside it start directly with a key,
  // such as /components/0.
  Object* root = b.build(doc, "", nullptr, true, rr, 1);
  b.loadFields();
  // Kept in the store, inactive: it never wakes; copies of it do.
  root->setActive(false);
  return root;
}

namespace {
// References saved as indices into a table of the original's pointers, loaded through the map
// from original objects to their copies.
class CopyCodec : public RefCodec {
 public:
  // Must hold the whole copied tree before the first load(), or a reference to an object not yet
  // copied would stay on the original.
  std::unordered_map<const Object*, Object*> map;
  std::vector<Ref<Object>> table;
  Json save(Object* o) override {
    if (!o) return nullptr;
    // Each saved reference gets its own entry, even for a repeated object; the third one saved
    // becomes index 2.
    table.emplace_back(o);
    return static_cast<long long>(table.size() - 1);
  }
  Object* load(const Json& v, const std::function<void(ContentErrorKind, std::string)>&) override {
    if (v.is_null()) return nullptr;
    Object* o = table[static_cast<size_t>(v.get<long long>())].get();
    if (!o) return nullptr;
    auto it = map.find(o);
    // A reference inside the copied tree moves to the matching copy; one that points outside it
    // keeps pointing to the same object.
    return it != map.end() ? it->second : o;
  }
};

// Recursive, one level per level of the original: trees from content are within the object
// depth limit.
Object* copyObjects(WorldImpl& w, const Object& src, Object* parent, CopyCodec& codec,
                    std::vector<std::pair<Component*, Component*>>& pairs) {
  Object* o = w.createObject(src.name(), parent);
  // Copies made outside a content load, with nesting at 0, do not count towards its limits.
  if (w.contentLoad().nesting) ++w.contentLoad().objects;
  o->setTag(src.tag());
  o->setActive(src.activeSelf());
  Transform& t = o->transform();
  t.setLocalPosition(src.transform().localPosition());
  t.setLocalRotation(src.transform().localRotation());
  t.setLocalScale(src.transform().localScale());
  // Recorded for each object during the recursion; fields are read only after it ends.
  codec.map[&src] = o;
  for (auto& c : src.components()) {
    if (!c->alive()) continue;
    auto copy = createComponent(c->typeName());
    // The type comes from an existing component, not from a file, so a failure here is a program
    // error and not a ContentError.
    if (!copy) throw std::logic_error(std::string("component type not registered: ") + c->typeName());
    Component* added = o->addComponent(std::move(copy));
    added->setEnabled(c->enabled());
    if (w.contentLoad().nesting) ++w.contentLoad().components;
    pairs.emplace_back(c.get(), added);
  }
  for (Transform* ch : src.transform().children())
    if (ch->object().alive()) copyObjects(w, ch->object(), o, codec, pairs);
  return o;
}
}  // namespace

Object* SceneLoader::copyTree(WorldImpl& w, const Object& original, Object* parent,
                              bool keepTemplatePlaces) {
  CallbackPause pause(w);
  CopyCodec codec;
  std::vector<std::pair<Component*, Component*>> pairs;
  // Creates the whole tree first and only lists the component pairs. By the time the loop below
  // reads the first field, codec.map is complete, so references work in any direction within the
  // tree.
  Object* root = copyObjects(w, original, parent, codec, pairs);
  auto& places = w.contentLoad().templatePlaces;
  for (auto& [from, to] : pairs) {
    // Writer and reader share one codec, because the indices that are written mean something only
    // in its table.
    JsonFieldsWriter writer(codec, /*exact=*/true);
    Json data = writer.write(*from);
    auto source = places.find(from);
    try {
      JsonFieldsReader reader(data, {"(copy of " + original.name() + ")", ""}, codec);
      reader.read(*to);
    } catch (const ContentError& e) {
      // A component of a prefab is named where its file holds it.
      if (source == places.end()) throw;
      const auto& at = source->second;
      // Joins the two places: a component at /components/0 whose field fails at /speed is reported
      // at /components/0/speed. A bare "/" means the component itself and adds nothing.
      throw ContentError(e.kind, at.file, e.place == "/" ? at.pointer : at.pointer + e.place,
                         e.reason);
    }
    // When one prefab contains another, the copied components go on naming the inner prefab's file
    // unless addComponents later records an override.
    if (keepTemplatePlaces && source != places.end()) places[to] = source->second;
  }
  return root;
}

}  // namespace rf::engine
