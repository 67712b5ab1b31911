/*
 * Builds the localization table from the JSON files of one folder and answers lookups in it.
 * reload lists and sorts the files, checks each level of their structure on the way down, and
 * gathers the texts in a local table that replaces the member only at the end. Errors carry the
 * file and a JSON pointer to the place.
 */
#include "services/json_data_manager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/content.h"

namespace rf {

namespace {

// A JSON pointer token ('~' and '/' escaped), so places name keys exactly.
std::string token(const std::string& key) {
  // For example, the key "a/b~c" becomes "a~1b~0c".
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

bool parseSceneId(const std::string& s, int& out) {
  // Refuses "07", which would be a second spelling of scene 7.
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The end check rejects trailing characters as in "12a"; a number too large for int fails
  // through ec.
  return ec == std::errc() && end == s.data() + s.size() && out >= 0;
}

}  // namespace

// The pointer refers into the table itself, so it must not be kept across a reload, which destroys
// the old entries.
const std::vector<std::string>* JsonDataManager::FindLocalizationText(const std::string& TextName,
                                                                      int scenceID) const {
  auto scene = LocalizationDic.find(scenceID);
  if (scene == LocalizationDic.end()) return nullptr;
  auto entry = scene->second.find(TextName);
  if (entry == scene->second.end()) return nullptr;
  return &entry->second;
}

void JsonDataManager::reload() {
  std::vector<std::string> files;
  std::error_code ec;
  const std::filesystem::path dir = assetsDir() / "localization";
  // With the error code, a folder that cannot be opened ends the loop instead of throwing, and the
  // table then comes out empty.
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      files.push_back("localization/" + it->path().filename().string());
  // Directory order is unspecified; sorting makes the same file count as the first definition on
  // every machine.
  std::sort(files.begin(), files.end());

  std::map<std::pair<int, std::string>, std::string> definedIn;
  decltype(LocalizationDic) table;
  for (const std::string& file : files) {
    const nlohmann::ordered_json& doc = readJsonAsset(file);
    if (!doc.is_object())
      throw ContentError(ContentErrorKind::WrongType, file, "/",
                         "expected an object with \"scenes\"");
    // Runs before "scenes" is looked up, so a misspelt "scene" is reported as an unknown key, not
    // as a missing object.
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "scenes" && !isContentNote(it.key()))
        throw ContentError(ContentErrorKind::UnknownKey, file, "/" + token(it.key()),
                           "unknown key '" + it.key() + "'");
    auto scenes = doc.find("scenes");
    if (scenes == doc.end() || !scenes->is_object())
      throw ContentError(ContentErrorKind::WrongType, file, "/scenes",
                         "expected an object of scenes");
    for (auto s = scenes->begin(); s != scenes->end(); ++s) {
      const std::string scenePlace = "/scenes/" + token(s.key());
      int sceneId = 0;
      if (!parseSceneId(s.key(), sceneId))
        throw ContentError(ContentErrorKind::WrongType, file, scenePlace,
                           "scene identifier '" + s.key() + "' is not a number");
      if (!s->is_object())
        throw ContentError(ContentErrorKind::WrongType, file, scenePlace,
                           "expected an object of texts");
      for (auto e = s->begin(); e != s->end(); ++e) {
        const std::string place = scenePlace + "/" + token(e.key());
        if (!e->is_array())
          throw ContentError(ContentErrorKind::WrongType, file, place,
                             "expected an array of texts");
        std::vector<std::string> texts;
        for (size_t i = 0; i < e->size(); ++i) {
          if (!(*e)[i].is_string())
            throw ContentError(ContentErrorKind::WrongType, file, place + "/" + std::to_string(i),
                               "expected a text");
          // The number of texts is not checked, so an entry may hold fewer than two.
          texts.push_back((*e)[i].get<std::string>());
        }
        // Several files may give the same wording of a common text; differing wordings of one
        // key would leave which one shows to the order of the files.
        auto [where, fresh] = definedIn.emplace(std::make_pair(sceneId, e.key()), file);
        // emplace keeps the first file's name, which the error then cites. The comparison covers
        // order as well: the same two texts swapped count as other wording.
        if (!fresh && table[sceneId][e.key()] != texts)
          throw ContentError(ContentErrorKind::Duplicate, file, place,
                             "'" + e.key() + "' is already defined in " + where->second +
                                 " with other wording");
        table[sceneId][e.key()] = std::move(texts);
      }
    }
  }
  // Reached only when every file has passed; an exception before this leaves the member untouched.
  LocalizationDic = std::move(table);
}

}  // namespace rf
