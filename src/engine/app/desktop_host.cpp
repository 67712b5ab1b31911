/*
 * Answers the game's calls to its host from three lookup tables read out of a JSON asset. Loading
 * copies the tables into plain maps and checks each value on the way, so a malformed file stops
 * with a ContentError naming the place inside the document. After that the two call overloads only
 * look the called name up and hand the result to the post and open-URL functions given at
 * construction. A name found in no table does nothing, and exceptions from either function end
 * inside the call.
 */
#include "engine/app/desktop_host.h"

#include "platform/content.h"

namespace rf::engine {

namespace {
constexpr const char* kFile = "content/host.json";

// The test comes before at(), whose own exception would carry neither the file nor the place. The
// result refers into j, so j has to outlive it.
const nlohmann::ordered_json& member(const nlohmann::ordered_json& j, const char* key, const std::string& place) {
  if (!j.contains(key))
    throw ContentError(ContentErrorKind::MissingKey, kFile, place,
                       std::string("missing \"") + key + "\"");
  return j.at(key);
}

std::string text(const nlohmann::ordered_json& j, const std::string& place) {
  if (!j.is_string())
    throw ContentError(ContentErrorKind::WrongType, kFile, place, "expected a text");
  return j.get<std::string>();
}
}  // namespace

HostConfig HostConfig::load() {
  const nlohmann::ordered_json& j = readJsonAsset(kFile);
  if (!j.is_object())
    throw ContentError(ContentErrorKind::WrongType, kFile, "/", "expected an object");
  HostConfig c;

  const nlohmann::ordered_json& rewards = member(j, "rewards", "/");
  if (!rewards.is_object())
    throw ContentError(ContentErrorKind::WrongType, kFile, "/rewards", "expected an object");
  for (const auto& [placement, target] : rewards.items()) {
    const std::string place = "/rewards/" + placement;
    if (!target.is_object())
      throw ContentError(ContentErrorKind::WrongType, kFile, place,
                         "expected {\"object\": ..., \"method\": ...}");
    c.rewards[placement] = {text(member(target, "object", place), place + "/object"),
                            text(member(target, "method", place), place + "/method")};
  }

  const nlohmann::ordered_json& answers = member(j, "answers", "/");
  if (!answers.is_object())
    throw ContentError(ContentErrorKind::WrongType, kFile, "/answers", "expected an object");
  for (const auto& [handshake, value] : answers.items())
    c.answers[handshake] = text(value, "/answers/" + handshake);

  // Looked up with find instead of member because this table may be absent; c.pages then stays
  // empty.
  if (auto pages = j.find("pages"); pages != j.end()) {
    if (!pages->is_object())
      throw ContentError(ContentErrorKind::WrongType, kFile, "/pages", "expected an object");
    for (const auto& [call, address] : pages->items())
      c.pages[call] = text(address, "/pages/" + call);
  }
  return c;
}

DesktopHost::DesktopHost(HostConfig config, Post post, OpenUrl openUrl)
    : config_(std::move(config)), post_(std::move(post)), openUrl_(std::move(openUrl)) {}

void DesktopHost::call(std::string_view method) {
  try {
    // Rewards are searched first, so a name listed in both tables posts its reward and opens no
    // page.
    if (auto it = config_.rewards.find(method); it != config_.rewards.end()) {
      // The video "was watched": the reward goes to the method the placement pays out through.
      post_(it->second.object, it->second.method, "");
    } else if (auto page = config_.pages.find(method); page != config_.pages.end()) {
      openUrl_(page->second);
    }
  } catch (...) {
    // A host failure never reaches the game.
  }
}

void DesktopHost::call(std::string_view method, const std::string& a, const std::string& b,
                       const std::string&) {
  try {
    // Here a is the object and b the method that receive the answer; the third text plays no part.
    if (auto it = config_.answers.find(method); it != config_.answers.end())
      post_(a, b, it->second);
  } catch (...) {
  }
}

}  // namespace rf::engine
