#pragma once
// The persistent store of player progress and choices: string keys to 32-bit integers.
//
// Contract:
// - While saveStatus() is `saving`, a setInt or setInts that returned is durable (it survives a
//   kill or a power cut).
// - setInts stores all of its values or none of them, even across a kill: the keys of one
//   purchase or of the first run are never found half written.
// - A change the store could not make durable is still what reads return; saveStatus() says so,
//   and the store writes it again with the next change and at the next checkpoint. What the
//   file holds is then the store as it was at some earlier moment: never a later change without
//   an earlier one.
// - Reads never fail; an absent key yields the default. Keys are never deleted.

#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rf {

struct IntSetting {
  std::string_view key;
  int value = 0;
};

// Whether the changes the player makes now are being kept, for the game to tell the player.
enum class SaveStatus {
  saving,      // every change so far is durable
  retrying,    // a change could not be made durable (a full disk, a failing device); it is kept
               // in memory and written again with the next change and at the next scene load
  readOnly,    // the save was read but cannot be written: changes last until the game closes
  memoryOnly,  // no save file could be used: nothing of this run is kept
};

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual int getInt(std::string_view key, int defaultValue = 0) = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  // Several keys in one transaction; a key listed twice takes its last value.
  virtual void setInts(std::span<const IntSetting> values) = 0;
  void setInts(std::initializer_list<IntSetting> values) {
    setInts(std::span<const IntSetting>(values.begin(), values.size()));
  }
  virtual bool hasKey(std::string_view key) = 0;
  // Folds the journal into the main file. The engine calls it when a scene loads and at exit,
  // never in the middle of play.
  virtual void checkpoint() {}
  virtual SaveStatus saveStatus() const = 0;
};

SettingsStore& settings();

// What the save file had to say when this run started, for the game to show the player: empty
// when it opened normally; else one or two sentences (the file was damaged and kept aside under
// another name and the game starts from defaults; it can be read but not written, so progress
// is shown and changes will not be kept; or it could not be opened and nothing played now will
// be saved). Problems that arise later in the run are told by settings().saveStatus().
const std::string& startupNotice();

// The folder the save file lives in, for the game's own files kept beside it (in the browser,
// the page's storage, flushed as the save is); empty when the run keeps no files.
const std::filesystem::path& dataFolder();

}  // namespace rf
