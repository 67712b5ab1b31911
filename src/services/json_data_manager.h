#pragma once
// The localization table: for each scene identifier, text names mapped to their wordings,
// element 0 the Chinese text and element 1 the other language.
//
// Loaded on first use from every assets/localization/*.json, in file-name order:
//
//   {"scenes": {"0": {"play": ["开始", "Play"], "settings": ["设置", "Settings"]}}}
//
// Scene identifiers are decimal integers; each entry is an array of texts, normally two. A
// malformed file, or a name defined twice for the same scene, is a ContentError naming the file
// and the place in it.

#include <map>
#include <string>
#include <vector>

#include "services/singleton.h"

namespace rf {

class JsonDataManager : public Singleton<JsonDataManager> {
 public:
  std::map<int, std::map<std::string, std::vector<std::string>>> LocalizationDic;

  // The wordings stored under the scene and text name, or nullptr when either is missing.
  const std::vector<std::string>* FindLocalizationText(const std::string& TextName,
                                                       int scenceID) const;

  // Reads the localization folder again and replaces the table. Throws ContentError, and then
  // keeps the table it had.
  void reload();

 private:
  friend class Singleton<JsonDataManager>;
  JsonDataManager() { reload(); }
};

}  // namespace rf
