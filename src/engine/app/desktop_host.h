#pragma once
// The host activity on the desktop, answering as a phone without adverts would. It stands in for
// the phone's host, which has its own settings: what it answers comes from
// assets/content/host.json, which holds nothing of the game's own identifiers (those are the
// game's content, content/services.json):
//
//   {"rewards": {"JavaAddCoin": {"object": "AdHelper", "method": "AddCoin"}, ...},
//    "answers": {"SetMoreGame": "-1", "SetPolicy": "1", ...},
//    "pages": {"Policy": "https://ragflip.example/privacypolicy"}}
//
// - A rewarded-video placement listed under "rewards" is granted at once: the reward message
//   goes to that object's registered method.
// - A handshake (a call with three texts: object name, answer method, test value) whose name is
//   listed under "answers" is answered with that text, to the object and method it names.
// - A call listed under "pages" (optional) opens that publisher page through the screen.
// - Every other call (advert placements, "MoreGame", "Zhuxiao") has nothing to show and is
//   ignored.
// Answers are posted, so they arrive at the start of the next frame, never inside the call, and
// they reach only methods a component registered by name. Nothing the host does can fail the
// game: errors are swallowed.

#include <functional>
#include <map>
#include <string>

#include "platform/host_activity.h"

namespace rf::engine {

struct HostConfig {
  struct Target {
    std::string object, method;
  };
  std::map<std::string, Target, std::less<>> rewards;
  std::map<std::string, std::string, std::less<>> answers;
  std::map<std::string, std::string, std::less<>> pages;  // argument-less call -> web address

  // Reads content/host.json from the assets folder. Throws ContentError for a missing or
  // malformed file.
  static HostConfig load();
};

class DesktopHost final : public HostActivity {
 public:
  using Post = std::function<void(std::string object, std::string method, std::string value)>;
  using OpenUrl = std::function<bool(std::string_view url)>;

  // `post` queues a message for the next frame (WorldImpl::postMessage); `openUrl` is the
  // screen's.
  DesktopHost(HostConfig config, Post post, OpenUrl openUrl);

  void call(std::string_view method) override;
  void call(std::string_view method, const std::string& a, const std::string& b,
            const std::string& c) override;

  const HostConfig& config() const { return config_; }

 private:
  HostConfig config_;
  Post post_;
  OpenUrl openUrl_;
};

}  // namespace rf::engine
