#include "services/menu_link.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/scene.h"

namespace rf::menuLink {

namespace {

constexpr std::string_view kDriverObject = "menuManager";

// Reads one top-level int field of a component's description; everything else passes by
// untouched (records and arrays are not entered).
class IntFieldReader final : public Fields {
 public:
  explicit IntFieldReader(std::string_view name) : name_(name) {}
  std::optional<int> value;

  void field(std::string_view name, int& v) override {
    if (name == name_) value = v;
  }
  void field(std::string_view, bool&) override {}
  void field(std::string_view, unsigned char&) override {}
  void field(std::string_view, float&) override {}
  void field(std::string_view, std::string&) override {}
  void field(std::string_view, Vec2&) override {}
  void field(std::string_view, Vec3&) override {}
  void field(std::string_view, Quat&) override {}
  void field(std::string_view, Color&) override {}
  void field(std::string_view, Ref<Object>&) override {}
  void field(std::string_view, MethodArg&) override {}
  using Fields::field;

  bool loading() const override { return false; }
  void assetField(std::string_view, AssetKind, const Asset*&) override {}
  bool beginRecord(std::string_view) override { return false; }
  void endRecord() override {}
  bool beginArray(std::string_view, size_t&) override { return false; }
  void arrayItem(size_t) override {}
  void endArray() override {}
  void fail(std::string_view, ContentErrorKind) override {}

 private:
  std::string_view name_;
};

Component* liveDriver() {
  Ref<Object> o = world().find(kDriverObject);
  if (!o) return nullptr;
  for (const auto& c : o->components())
    if (c->isActiveAndEnabled() && c->findMethod("changePage")) return c.get();
  return nullptr;
}

}  // namespace

bool refreshAfterReward() {
  Component* driver = liveDriver();
  if (!driver) return false;
  IntFieldReader page("currentPage");
  driver->describe(page);
  // A driver that does not describe its page is taken to be on page 0, where every menu entry
  // starts.
  const int currentPage = page.value.value_or(0);
  if (const Method* bar = driver->findMethod("updateMenuBar")) bar->call(MethodArg{});
  driver->findMethod("changePage")->call(MethodArg{currentPage});
  return true;
}

}  // namespace rf::menuLink
