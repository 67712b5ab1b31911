#pragma once
// The persistent store of player progress and choices: string keys to 32-bit integers.
//
// Contract: a setInt that returned is durable (it survives a kill or a power cut). Reads never
// fail; an absent key yields the default. Keys are never deleted.

#include <string>
#include <string_view>

namespace rf {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual int getInt(std::string_view key, int defaultValue = 0) = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual bool hasKey(std::string_view key) = 0;
  // Folds the journal into the main file. The engine calls it when a scene loads and at exit,
  // never in the middle of play.
  virtual void checkpoint() {}
};

SettingsStore& settings();

// What the save file had to say when this run started, for the game to show the player: empty
// when it opened normally; else one or two sentences (the file was damaged and kept aside under
// another name and the game starts from defaults, or it could not be opened and nothing played
// now will be saved).
const std::string& startupNotice();

}  // namespace rf
