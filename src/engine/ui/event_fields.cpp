// Event lists in scene files, copies and the dump.

#include "platform/content.h"
#include "platform/ui.h"

namespace rf {

namespace {

bool hasMethod(const Object& o, std::string_view method) {
  for (auto& c : o.components())
    if (c->alive() && c->findMethod(method)) return true;
  return false;
}

}  // namespace

void describeEvent(Fields& f, std::string_view name, Event& e) {
  size_t n = e.actions.size();
  if (!f.beginArray(name, n)) return;
  if (f.loading()) e.actions.assign(n, EventAction{});
  for (size_t i = 0; i < e.actions.size(); ++i) {
    f.arrayItem(i);
    if (!f.beginRecord({})) continue;
    EventAction& a = e.actions[i];
    f.field("target", a.target);
    f.field("method", a.method);
    if (f.loading()) {
      // A target left empty (or destroyed before a copy) is skipped when the event runs.
      if (a.target && a.method.empty())
        f.fail("an action needs a \"method\"", ContentErrorKind::MissingKey);
      if (a.target && !hasMethod(*a.target, a.method))
        f.fail("object '" + a.target->path() + "' has no method '" + a.method + "'",
               ContentErrorKind::UnknownName);
    }
    f.field("arg", a.arg);
    f.endRecord();
  }
  f.endArray();
}

void Fields::field(std::string_view name, Event& e) { describeEvent(*this, name, e); }

}  // namespace rf
