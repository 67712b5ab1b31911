#include "platform/static_state.h"

#include <algorithm>
#include <vector>

namespace rf {

namespace {
// Filled while statics initialise and on first use of a holder, before any test runs a reset.
std::vector<void (*)()>& resets() {
  static std::vector<void (*)()> r;
  return r;
}
}  // namespace

bool addStaticStateReset(void (*reset)()) {
  auto& r = resets();
  if (std::find(r.begin(), r.end(), reset) == r.end()) r.push_back(reset);
  return true;
}

void resetStaticState() {
  // A reset may make a holder list another one (a Singleton made while resetting); index, so
  // that growth is safe and the newcomer runs too.
  for (size_t i = 0; i < resets().size(); ++i) resets()[i]();
}

}  // namespace rf
