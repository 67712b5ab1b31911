#pragma once
// Fields visitors over JSON: the reader loads a component (scene files, copies), the writer saves
// one (copies, the state dump). References go through a RefCodec, so that the same description
// handles scene paths, copies with remapping and dump paths.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content.h"
#include "platform/scene.h"

namespace rf::engine {

using Json = nlohmann::ordered_json;

class RefCodec {
 public:
  virtual ~RefCodec() = default;
  virtual Json save(Object* o) = 0;
  // nullptr for a JSON null; throws (through `fail`) for a reference that cannot be resolved.
  virtual Object* load(const Json& v,
                       const std::function<void(ContentErrorKind, std::string)>& fail) = 0;
};

// Resolves "@path" relative to a root (a scene's roots or a prefab instance) and "prefab:NAME".
class PathRefCodec : public RefCodec {
 public:
  // Resolves a path: returns nullptr when there is no such object.
  std::function<Object*(std::string_view path)> resolve;
  Json save(Object* o) override;
  Object* load(const Json& v,
               const std::function<void(ContentErrorKind, std::string)>& fail) override;
};

// Where a value came from: the file and the JSON pointer inside it.
struct JsonPlace {
  std::string file;
  std::string pointer;
};

class JsonFieldsReader final : public Fields {
 public:
  // `node` must be an object; keys listed in `ignoredKeys` are not fields ("type", ...).
  JsonFieldsReader(const Json& node, JsonPlace place, RefCodec& refs,
                   std::vector<std::string> ignoredKeys = {});

  // Runs the description and reports keys that named no field.
  void read(Component& c);
  template <class R>
  void readRecord(R& r) {
    r.describe(*this);
    finishFrame();
  }

  bool loading() const override { return true; }
  void field(std::string_view name, bool& v) override;
  void field(std::string_view name, int& v) override;
  void field(std::string_view name, unsigned char& v) override;
  void field(std::string_view name, float& v) override;
  void field(std::string_view name, std::string& v) override;
  void field(std::string_view name, Vec2& v) override;
  void field(std::string_view name, Vec3& v) override;
  void field(std::string_view name, Quat& v) override;
  void field(std::string_view name, Color& v) override;
  void field(std::string_view name, Ref<Object>& v) override;
  void field(std::string_view name, MethodArg& v) override;
  using Fields::field;
  void assetField(std::string_view name, AssetKind kind, const Asset*& v) override;
  bool beginRecord(std::string_view name) override;
  void endRecord() override;
  bool beginArray(std::string_view name, size_t& size) override;
  void arrayItem(size_t index) override;
  void endArray() override;
  [[noreturn]] void fail(std::string_view reason, ContentErrorKind kind) override;

 private:
  struct Frame {
    const Json* node;           // object or array
    const Json* base = nullptr; // "$include"d defaults under an object
    JsonPlace place;
    JsonPlace basePlace;
    bool isArray = false;
    size_t index = 0;
    std::vector<std::string> used;
  };
  // The value for `name` in the current frame (or the current array element), or nullptr.
  const Json* lookup(std::string_view name, JsonPlace& where);
  void pushObject(const Json& node, JsonPlace place);
  void finishFrame();
  [[noreturn]] void failAt(ContentErrorKind kind, const JsonPlace& where, std::string_view reason);

  std::vector<Frame> stack_;
  RefCodec& refs_;
  std::vector<std::string> ignored_;
  JsonPlace current_;  // place of the value being read, for errors
};

class JsonFieldsWriter final : public Fields {
 public:
  // `exact`: every float keeps all its bits (copies of templates); otherwise floats are rounded
  // to 6 significant digits, for a dump a person reads.
  explicit JsonFieldsWriter(RefCodec& refs, bool exact = false);
  Json write(Component& c);
  template <class R>
  Json writeRecord(R& r) {
    stack_.assign(1, Json::object());
    r.describe(*this);
    return std::move(stack_.back());
  }

  bool loading() const override { return false; }
  void field(std::string_view name, bool& v) override { put(name, v); }
  void field(std::string_view name, int& v) override { put(name, v); }
  void field(std::string_view name, unsigned char& v) override { put(name, static_cast<int>(v)); }
  void field(std::string_view name, float& v) override;
  void field(std::string_view name, std::string& v) override { put(name, v); }
  void field(std::string_view name, Vec2& v) override;
  void field(std::string_view name, Vec3& v) override;
  void field(std::string_view name, Quat& v) override;
  void field(std::string_view name, Color& v) override;
  void field(std::string_view name, Ref<Object>& v) override;
  void field(std::string_view name, MethodArg& v) override;
  using Fields::field;
  void assetField(std::string_view name, AssetKind kind, const Asset*& v) override;
  bool beginRecord(std::string_view name) override;
  void endRecord() override;
  bool beginArray(std::string_view name, size_t& size) override;
  void arrayItem(size_t) override {}
  void endArray() override;
  void fail(std::string_view, ContentErrorKind) override {}

 private:
  void put(std::string_view name, Json v);
  Json number(float f) const;
  std::vector<Json> stack_;
  std::vector<std::string> names_;
  RefCodec& refs_;
  bool exact_;
};

// A JSON number read as what a field holds: finite and within the type's range. Floats also
// take "Infinity" and "-Infinity", which is how the writer keeps an infinite float.
enum class NumberRead { Ok, NotANumber, OutOfRange };
NumberRead readFloatNumber(const Json& j, float& out);
NumberRead readIntNumber(const Json& j, int& out);

// Numbers in the dump: floats rounded to 6 significant digits so the output stays readable;
// with `exact`, 9 digits, which read back as the very same float.
Json jsonFloat(float f, bool exact = false);

}  // namespace rf::engine
