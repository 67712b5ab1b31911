#pragma once
// A host activity for tests: it records every call with its arguments and answers only when the
// test tells it how.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_activity.h"

namespace rf::engine {

struct HostCall {
  std::string method;
  std::vector<std::string> args;  // empty, or the three texts
};

class RecordingHost final : public HostActivity {
 public:
  void call(std::string_view method) override { record({std::string(method), {}}); }
  void call(std::string_view method, const std::string& a, const std::string& b,
            const std::string& c) override {
    record({std::string(method), {a, b, c}});
  }

  const std::vector<HostCall>& calls() const { return calls_; }
  size_t count(std::string_view method) const {
    size_t n = 0;
    for (const HostCall& c : calls_) n += c.method == method;
    return n;
  }
  void clear() { calls_.clear(); }

  // Runs after each call is recorded (post an answer through the world, for example).
  std::function<void(const HostCall&)> onCall;

 private:
  void record(HostCall c) {
    calls_.push_back(c);
    // The copy: an answer may call the host again and move the list.
    if (onCall) onCall(c);
  }
  std::vector<HostCall> calls_;
};

}  // namespace rf::engine
