#pragma once
// The host activity around the game: adverts, rewarded videos and publisher pages, reached by
// calling its methods by name. Answers come back later as messages to a named scene object's
// registered method with one text (World::sendMessage); only registered methods can be reached.

#include <string>
#include <string_view>

namespace rf {

class HostActivity {
 public:
  virtual ~HostActivity() = default;
  // A call with no arguments. Failures are swallowed: the game never learns of them.
  virtual void call(std::string_view method) = 0;
  // A call with three text arguments.
  virtual void call(std::string_view method, const std::string& a, const std::string& b,
                    const std::string& c) = 0;
};

HostActivity& hostActivity();

}  // namespace rf
