/*
 * Turns components into JSON and back by handing a reader or a writer to Component::describe,
 * which names each field in turn. Both keep a stack whose top is the object or array being
 * visited; begin calls push and end calls pop, so they must pair up. The reader leaves a field
 * alone when its key is absent, records the names asked for, and refuses leftover keys when an
 * object ends. Faults are thrown as ContentError with a file and a JSON pointer. References to
 * objects go through a RefCodec, so their text form can vary apart from the fields.
 */
#include "engine/core/json_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/world_impl.h"

namespace rf::engine {

namespace {
// Escapes a key for use in a JSON pointer, where '/' separates the steps: "a/b~c" becomes
// "a~1b~0c". Going character by character keeps the '~' of an escape just written from being
// escaped again.
std::string escapeToken(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

const char* kindName(AssetKind k) {
  switch (k) {
    case AssetKind::Sprite: return "sprite";
    case AssetKind::Material: return "material";
    case AssetKind::Mesh: return "mesh";
    case AssetKind::AudioClip: return "audio clip";
    case AssetKind::AnimatorController: return "animator controller";
    case AssetKind::Font: return "font";
  }
  return "asset";
}
}  // namespace

Json jsonFloat(float f, bool exact) {
  // JSON has no infinities; a drag of infinity (a body held still) must survive a copy.
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  // JSON has no NaN either; it is written as null, which readFloatNumber does not take as a
  // number.
  if (std::isnan(f)) return nullptr;
  char buf[32];
  // Nine significant digits bring back the same float, six give shorter text but may lose digits:
  // 0.1f becomes 0.100000001 when exact and 0.1 otherwise, and 1234567 becomes 1234570 when not
  // exact.
  std::snprintf(buf, sizeof buf, exact ? "%.9g" : "%.6g", static_cast<double>(f));
  double d = std::strtod(buf, nullptr);
  // Whole values are stored as integers, so 2.0f is written as 2. The bound of 1e15 keeps the cast
  // well inside the range of long long.
  if (d == std::floor(d) && std::fabs(d) < 1e15) return static_cast<long long>(d);
  return d;
}

// Reads a float, including the two texts jsonFloat writes for the infinities. `out` changes only
// when the result is Ok, so a caller's default survives a refusal.
NumberRead readFloatNumber(const Json& j, float& out) {
  if (j.is_string() && (j == "Infinity" || j == "-Infinity")) {
    out = j == "Infinity" ? std::numeric_limits<float>::infinity()
                          : -std::numeric_limits<float>::infinity();
    return NumberRead::Ok;
  }
  if (!j.is_number()) return NumberRead::NotANumber;
  const double d = j.get<double>();
  // The range is checked while the value is still a double, because converting one beyond float
  // range is undefined: 1e39 is refused here.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    return NumberRead::OutOfRange;
  out = static_cast<float>(d);
  return NumberRead::Ok;
}

NumberRead readIntNumber(const Json& j, int& out) {
  // A number written with a fraction or exponent is not an integer here, even a whole one: 3
  // passes, 3.0 does not.
  if (!j.is_number_integer()) return NumberRead::NotANumber;
  // Unsigned values are compared as unsigned, since one above the range of long long would turn
  // negative if read as signed. 3000000000 exceeds 2147483647 and is refused.
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
      return NumberRead::OutOfRange;
    out = static_cast<int>(u);
    return NumberRead::Ok;
  }
  const auto x = j.get<long long>();
  if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
    return NumberRead::OutOfRange;
  out = static_cast<int>(x);
  return NumberRead::Ok;
}

// --- references --------------------------------------------------------------------------------

Json PathRefCodec::save(Object* o) {
  // A null reference is saved as JSON null and an object as '@' and its path, the two forms load
  // turns back into the same meaning.
  if (!o) return nullptr;
  return "@" + o->path();
}

Object* PathRefCodec::load(const Json& v,
                           const std::function<void(ContentErrorKind, std::string)>& fail) {
  // `fail` must not return: the lines after each check rely on it having passed. The reader's
  // callback throws.
  if (v.is_null()) return nullptr;
  if (!v.is_string())
    fail(ContentErrorKind::WrongType, "expected a reference (\"@path\", \"prefab:name\" or null)");
  const std::string s = v.get<std::string>();
  if (s.rfind("prefab:", 0) == 0) {
    Object* p = nullptr;
    try {
      // The name starts after the 7 characters of "prefab:", so "prefab:door" asks the world for
      // "door".
      p = world().prefab(s.substr(7));
    } catch (const PrefabRefused& e) {
      fail(e.kind, e.reason);  // a prefab that includes itself is refused at the reference
    }
    if (!p) fail(ContentErrorKind::UnknownName, "no prefab named '" + s.substr(7) + "'");
    return p;
  }
  if (s.empty() || s[0] != '@')
    fail(ContentErrorKind::WrongType, "a reference must start with '@' (got \"" + s + "\")");
  // The resolver gets the path without its '@'. With no resolver set, a path reference ends as an
  // unknown name.
  Object* o = resolve ? resolve(std::string_view(s).substr(1)) : nullptr;
  if (!o) fail(ContentErrorKind::UnknownName, "no object at '" + s.substr(1) + "'");
  return o;
}

// --- reader ------------------------------------------------------------------------------------

JsonFieldsReader::JsonFieldsReader(const Json& node, JsonPlace place, RefCodec& refs,
                                   std::vector<std::string> ignoredKeys)
    : refs_(refs), ignored_(std::move(ignoredKeys)), current_(place) {
  // The root frame pushed here stays on the stack for the reader's lifetime; finishFrame tells the
  // root by a stack of size one.
  if (!node.is_object()) failAt(ContentErrorKind::WrongType, place, "expected an object");
  pushObject(node, place);
}

// Opens an object as the new top frame. If it has "$include", the named file becomes its base,
// which lookup turns to for keys the object itself lacks. The frame holds pointers into both
// trees, so the node and the included file's cached tree must outlive it.
void JsonFieldsReader::pushObject(const Json& node, JsonPlace place) {
  Frame f;
  f.node = &node;
  f.place = place;
  auto inc = node.find("$include");
  if (inc != node.end()) {
    if (!inc->is_string())
      failAt(ContentErrorKind::WrongType, {place.file, place.pointer + "/$include"},
             "expected a file name");
    const std::string file = inc->get<std::string>();
    const JsonPlace at{place.file, place.pointer + "/$include"};
    const Json* base = nullptr;
    try {
      base = &readJsonAsset(file);
    } catch (const ContentError& e) {
      // A file that is not there is the reference's mistake; a fault inside it is the file's,
      // with the reference named after it.
      if (e.kind == ContentErrorKind::MissingFile && e.file == file)
        failAt(e.kind, at, "cannot include " + file + ": " + e.reason);
      throw ContentError(e.kind, e.file, e.place,
                         e.reason + "; included by " + at.file + " at " + at.pointer);
    }
    if (!base->is_object())
      failAt(ContentErrorKind::WrongType, {file, ""},
             "expected an object; included by " + at.file + " at " + at.pointer);
    f.base = base;
    f.basePlace = {file, ""};
  }
  stack_.push_back(std::move(f));
}

// Finds the value for a field and its place, or returns nullptr when the key is absent. In an
// array frame the name is ignored and the current index picks the element, so the index must be
// below the array's size.
const Json* JsonFieldsReader::lookup(std::string_view name, JsonPlace& where) {
  Frame& f = stack_.back();
  if (f.isArray) {
    where = {f.place.file, f.place.pointer + "/" + std::to_string(f.index)};
    current_ = where;
    return &(*f.node)[f.index];
  }
  std::string key(name);
  // The name is noted even when the key is absent, and also covers the base's copy of a key the
  // object overrides; finishFrame would otherwise refuse that copy as unknown.
  f.used.push_back(key);
  auto it = f.node->find(key);
  if (it != f.node->end()) {
    where = {f.place.file, f.place.pointer + "/" + escapeToken(key)};
    // Remembered so that a later fail() from describe points at the value last found.
    current_ = where;
    return &*it;
  }
  if (f.base) {
    auto bt = f.base->find(key);
    if (bt != f.base->end()) {
      where = {f.basePlace.file, f.basePlace.pointer + "/" + escapeToken(key)};
      current_ = where;
      return &*bt;
    }
  }
  return nullptr;
}

// Refuses keys no field asked for, such as a misspelt name, which would otherwise silently leave a
// default in place. It must run after the object's fields have been visited and before its frame
// is popped.
void JsonFieldsReader::finishFrame() {
  Frame& f = stack_.back();
  if (f.isArray) return;
  auto check = [&](const Json& node, const JsonPlace& place) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& k = it.key();
      if (k == "$include" || isContentNote(k)) continue;
      // The ignored keys count only at the root, so the same key inside a nested record is still
      // refused.
      if (stack_.size() == 1 && std::find(ignored_.begin(), ignored_.end(), k) != ignored_.end())
        continue;
      if (std::find(f.used.begin(), f.used.end(), k) == f.used.end())
        failAt(ContentErrorKind::UnknownKey, {place.file, place.pointer + "/" + escapeToken(k)},
               "unknown field '" + k + "'");
    }
  };
  check(*f.node, f.place);
  if (f.base) check(*f.base, f.basePlace);
}

// Visits the fields first, then checks for leftovers, since the check needs the names describe
// asked for.
void JsonFieldsReader::read(Component& c) {
  c.describe(*this);
  finishFrame();
}

void JsonFieldsReader::failAt(ContentErrorKind kind, const JsonPlace& where,
                              std::string_view reason) {
  // An empty pointer means the whole document and is shown as "/", so that the message still has a
  // place.
  throw ContentError(kind, where.file, where.pointer.empty() ? "/" : where.pointer,
                     std::string(reason));
}

void JsonFieldsReader::fail(std::string_view reason, ContentErrorKind kind) {
  failAt(kind, current_, reason);
}

void JsonFieldsReader::field(std::string_view name, bool& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  if (!j->is_boolean()) failAt(ContentErrorKind::WrongType, w, "expected true or false");
  v = j->get<bool>();
}

void JsonFieldsReader::field(std::string_view name, int& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  // The failing cases need no break, because failAt throws.
  switch (readIntNumber(*j, v)) {
    case NumberRead::Ok:
      return;
    case NumberRead::NotANumber:
      failAt(ContentErrorKind::WrongType, w, "expected an integer");
    case NumberRead::OutOfRange:
      failAt(ContentErrorKind::OutOfRange, w, "integer out of range");
  }
}

void JsonFieldsReader::field(std::string_view name, unsigned char& v) {
  // Starts from the present value, so an absent key leaves the byte as it was. The range check
  // comes before the cast, which would turn 256 into 0.
  int i = v;
  field(name, i);
  if (i < 0 || i > 255) failAt(ContentErrorKind::OutOfRange, current_, "expected a byte (0..255)");
  v = static_cast<unsigned char>(i);
}

void JsonFieldsReader::field(std::string_view name, float& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  switch (readFloatNumber(*j, v)) {
    case NumberRead::Ok:
      return;
    case NumberRead::NotANumber:
      failAt(ContentErrorKind::WrongType, w, "expected a number");
    case NumberRead::OutOfRange:
      failAt(ContentErrorKind::OutOfRange, w, "a number beyond what a float holds");
  }
}

void JsonFieldsReader::field(std::string_view name, std::string& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  if (!j->is_string()) failAt(ContentErrorKind::WrongType, w, "expected a text");
  v = j->get<std::string>();
}

namespace {
// Reads N numbers; false when `j` is not an array of N numbers. A number beyond float range is
// refused at its element.
template <size_t N>
bool readNumbers(const Json& j, float (&out)[N], const JsonPlace& where) {
  // On failure `out` may be partly filled; the callers read into a local array, so the field
  // itself changes only once the numbers have been read.
  if (!j.is_array() || j.size() != N) return false;
  for (size_t i = 0; i < N; ++i) {
    switch (readFloatNumber(j[i], out[i])) {
      case NumberRead::Ok:
        break;
      case NumberRead::NotANumber:
        return false;
      case NumberRead::OutOfRange:
        throw ContentError(ContentErrorKind::OutOfRange, where.file,
                           where.pointer + "/" + std::to_string(i),
                           "a number beyond what a float holds");
    }
  }
  return true;
}
}  // namespace

void JsonFieldsReader::field(std::string_view name, Vec2& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  float a[2];
  if (!readNumbers(*j, a, w)) failAt(ContentErrorKind::WrongType, w, "expected [x, y]");
  v = {a[0], a[1]};
}

void JsonFieldsReader::field(std::string_view name, Vec3& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  float a[3];
  if (!readNumbers(*j, a, w)) failAt(ContentErrorKind::WrongType, w, "expected [x, y, z]");
  v = {a[0], a[1], a[2]};
}

void JsonFieldsReader::field(std::string_view name, Quat& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  float a[4];
  if (!readNumbers(*j, a, w)) failAt(ContentErrorKind::WrongType, w, "expected [x, y, z, w]");
  v = quatXYZW(a[0], a[1], a[2], a[3]);
}

void JsonFieldsReader::field(std::string_view name, Color& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  // Three forms are taken: a hex text, three numbers with alpha set to 1, or four numbers. [1,
  // 0.5, 0] gives an opaque colour.
  if (j->is_string()) {
    if (!parseHexColor(j->get<std::string>(), v))
      failAt(ContentErrorKind::WrongType, w, "expected a colour \"#RRGGBB\"");
    return;
  }
  float a[4];
  if (j->is_array() && j->size() == 3) {
    float b[3];
    if (!readNumbers(*j, b, w)) failAt(ContentErrorKind::WrongType, w, "expected a colour");
    v = {b[0], b[1], b[2], 1};
    return;
  }
  if (!readNumbers(*j, a, w))
    failAt(ContentErrorKind::WrongType, w, "expected a colour \"#RRGGBB[AA]\" or [r, g, b, a]");
  v = {a[0], a[1], a[2], a[3]};
}

void JsonFieldsReader::field(std::string_view name, Ref<Object>& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  v = refs_.load(*j, [&](ContentErrorKind kind, std::string reason) { failAt(kind, w, reason); });
}

void JsonFieldsReader::field(std::string_view name, MethodArg& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  int i = 0;
  float f = 0;
  // The JSON type chooses the argument's kind. Integers are tested before numbers because an
  // integer is a number too: 2 becomes an int, 2.0 a float.
  if (j->is_boolean())
    v = j->get<bool>();
  else if (j->is_number_integer())
    if (readIntNumber(*j, i) == NumberRead::Ok)
      v = i;
    else
      failAt(ContentErrorKind::OutOfRange, w, "integer out of range");
  else if (j->is_number())
    if (readFloatNumber(*j, f) == NumberRead::Ok)
      v = f;
    else
      failAt(ContentErrorKind::OutOfRange, w, "a number beyond what a float holds");
  else if (j->is_string())
    v = j->get<std::string>();
  else if (j->is_null())
    v = std::monostate{};
  else
    failAt(ContentErrorKind::WrongType, w,
           "expected an argument: an integer, a number, true/false or a text");
}

void JsonFieldsReader::assetField(std::string_view name, AssetKind kind, const Asset*& v) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return;
  // An explicit null clears the asset, while an absent key keeps the one already set.
  if (j->is_null()) {
    v = nullptr;
    return;
  }
  if (!j->is_string())
    failAt(ContentErrorKind::WrongType, w, std::string("expected the name of a ") + kindName(kind));
  const std::string n = j->get<std::string>();
  const Asset* a = findAsset(kind, n);
  if (!a)
    failAt(ContentErrorKind::UnknownName, w,
           std::string("no ") + kindName(kind) + " named '" + n + "'");
  v = a;
}

// False means that the key is absent and no frame was pushed; calling endRecord then would pop the
// enclosing frame.
bool JsonFieldsReader::beginRecord(std::string_view name) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return false;
  if (!j->is_object()) failAt(ContentErrorKind::WrongType, w, "expected an object");
  pushObject(*j, w);
  return true;
}

void JsonFieldsReader::endRecord() {
  finishFrame();
  stack_.pop_back();
}

bool JsonFieldsReader::beginArray(std::string_view name, size_t& size) {
  JsonPlace w;
  const Json* j = lookup(name, w);
  if (!j) return false;
  if (!j->is_array()) failAt(ContentErrorKind::WrongType, w, "expected an array");
  Frame f;
  // An array frame has no keys to check. The caller picks each element with arrayItem before
  // reading it, and errors then name the index, as in "/points/2".
  f.node = j;
  f.place = w;
  f.isArray = true;
  stack_.push_back(std::move(f));
  size = j->size();
  return true;
}

void JsonFieldsReader::arrayItem(size_t index) { stack_.back().index = index; }

void JsonFieldsReader::endArray() { stack_.pop_back(); }

// --- writer ------------------------------------------------------------------------------------

JsonFieldsWriter::JsonFieldsWriter(RefCodec& refs, bool exact) : refs_(refs), exact_(exact) {}

Json JsonFieldsWriter::number(float f) const { return jsonFloat(f, exact_); }

Json JsonFieldsWriter::write(Component& c) {
  // Starting from a fresh stack lets one writer serve several components, even after a describe
  // that threw halfway.
  stack_.assign(1, Json::object());
  names_.clear();
  c.describe(*this);
  return std::move(stack_.back());
}

// Adds a finished value to the container on top. Arrays ignore the name and append, so elements
// must be written in order.
void JsonFieldsWriter::put(std::string_view name, Json v) {
  Json& top = stack_.back();
  if (top.is_array())
    top.push_back(std::move(v));
  else
    top[std::string(name)] = std::move(v);
}

void JsonFieldsWriter::field(std::string_view name, float& v) { put(name, number(v)); }
void JsonFieldsWriter::field(std::string_view name, Vec2& v) {
  put(name, Json::array({number(v.x), number(v.y)}));
}
void JsonFieldsWriter::field(std::string_view name, Vec3& v) {
  put(name, Json::array({number(v.x), number(v.y), number(v.z)}));
}
void JsonFieldsWriter::field(std::string_view name, Quat& v) {
  put(name, Json::array({number(v.x), number(v.y), number(v.z), number(v.w)}));
}
void JsonFieldsWriter::field(std::string_view name, Color& v) {
  put(name, Json::array({number(v.r), number(v.g), number(v.b), number(v.a)}));
}
void JsonFieldsWriter::field(std::string_view name, Ref<Object>& v) {
  put(name, refs_.save(v.get()));
}
void JsonFieldsWriter::field(std::string_view name, MethodArg& v) {
  // A float skips number() here, which would store 2.0f as the integer 2 and have the reader bring
  // it back as an int.
  std::visit(
      [&](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return;  // absent stays absent
        else if constexpr (std::is_same_v<T, float>)
          // Keeps the kind through a copy: a whole float must not come back as an integer.
          put(name, static_cast<double>(x));
        else
          put(name, x);
      },
      v);
}

void JsonFieldsWriter::assetField(std::string_view name, AssetKind, const Asset*& v) {
  put(name, v ? Json(v->name()) : Json(nullptr));
}
bool JsonFieldsWriter::beginRecord(std::string_view name) {
  // The name waits on its own stack because the record joins its parent only when it ends.
  names_.emplace_back(name);
  stack_.push_back(Json::object());
  return true;
}
void JsonFieldsWriter::endRecord() {
  // The finished value is popped before put, so that it lands in its parent rather than in itself.
  Json v = std::move(stack_.back());
  stack_.pop_back();
  std::string n = std::move(names_.back());
  names_.pop_back();
  put(n, std::move(v));
}
// The size is left as the caller passed it: when writing, the caller's own container decides how
// many elements follow.
bool JsonFieldsWriter::beginArray(std::string_view name, size_t&) {
  names_.emplace_back(name);
  stack_.push_back(Json::array());
  return true;
}
// Ending an array takes the same steps as ending a record, since put looks only at the parent's
// type.
void JsonFieldsWriter::endArray() { endRecord(); }

}  // namespace rf::engine
