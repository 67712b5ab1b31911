#pragma once
// A world for the services: the game's state at its process-start values, an in-memory store,
// the shipped service identifiers, the UI types, and a recording host that answers only as a
// test tells it (`echoHandshakes`, `payRewards`).

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/recording_host.h"
#include "engine/ui/ui_system.h"
#include "state/game_state_fixture.h"

namespace rf::test {

class ServicesFixture : public GameStateFixture {
 protected:
  ServicesFixture() {
    engine::registerUiComponents();
    engine::Services s = engine::installedServices();
    s.host = &host_;
    engine::installServices(s);  // GameStateFixture restores what it found
    std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/content/services.json");
    std::stringstream text;
    text << in.rdbuf();
    writeAsset("content/services.json", text.str());
  }

  // A host that answers every handshake with the test value it was given, as a host that has
  // nothing to offer for any entry would.
  void echoHandshakes() {
    host_.onCall = [this](const engine::HostCall& c) {
      if (c.args.size() == 3) world_.postMessage(c.args[0], c.args[1], c.args[2]);
    };
  }
  // A host on which every rewarded video is watched at once: `placement` pays out through
  // `method` of `object`.
  void payRewards(std::string placement, std::string object, std::string method) {
    host_.onCall = [=, this](const engine::HostCall& c) {
      if (c.method == placement && c.args.empty()) world_.postMessage(object, method, "");
    };
  }

  // The host's calls so far, by method name.
  std::vector<std::string> callNames() const {
    std::vector<std::string> out;
    for (const engine::HostCall& c : host_.calls()) out.push_back(c.method);
    return out;
  }

  Object& object(std::string_view path) {
    Object* o = world_.findIncludingInactive(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  static statsData& stats() { return globalManager::tzGameData.stats; }

  engine::RecordingHost host_;
};

}  // namespace rf::test
