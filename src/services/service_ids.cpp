/*
 * Reads the services file and accepts only the four expected keys with values of the right form.
 * Checks go from the outside in: the top level, then unknown keys, then each value in turn. The
 * first problem throws a ContentError with the file and the place, so a caller gets a fully
 * checked ServiceIds or none.
 */
#include "services/service_ids.h"

#include <algorithm>
#include <cctype>

#include "platform/content.h"

namespace rf {

namespace {
constexpr const char* kFile = "content/services.json";

// A missing key is reported at "/", as it has no place of its own; a value of the wrong type is
// reported at its key.
std::string text(const nlohmann::ordered_json& doc, const char* key) {
  const std::string place = std::string("/") + key;
  auto it = doc.find(key);
  if (it == doc.end())
    throw ContentError(ContentErrorKind::MissingKey, kFile, "/",
                       std::string("missing \"") + key + "\"");
  if (!it->is_string())
    throw ContentError(ContentErrorKind::WrongType, kFile, place, "expected a text");
  return it->get<std::string>();
}

[[noreturn]] void invalid(const char* key, const std::string& reason) {
  throw ContentError(ContentErrorKind::Invalid, kFile, std::string("/") + key, reason);
}

bool digitsOnly(const std::string& s) {
  // The unsigned char matters: isdigit is undefined for the negative values a plain char may hold.
  // An empty text passes, so the caller checks the length as well.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
}  // namespace

ServiceIds ServiceIds::load() {
  const nlohmann::ordered_json& doc = readJsonAsset(kFile);
  if (!doc.is_object())
    throw ContentError(ContentErrorKind::WrongType, kFile, "/", "expected an object");
  static const char* const kKeys[] = {"leaderboardId", "rewardedVideoGameId", "publisherAddress",
                                      "supportMailDomain"};
  // Runs before the values are read, so a misspelt key is reported under its own name and not as a
  // missing one.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!isContentNote(it.key()) &&
        std::find_if(std::begin(kKeys), std::end(kKeys),
                     [&](const char* k) { return it.key() == k; }) == std::end(kKeys))
      throw ContentError(ContentErrorKind::UnknownKey, kFile, "/" + it.key(),
                         "unknown key '" + it.key() + "'");

  ServiceIds ids;
  ids.leaderboardId = text(doc, "leaderboardId");
  if (ids.leaderboardId.size() != 18)
    invalid("leaderboardId", "expected an identifier of 18 characters");
  ids.rewardedVideoGameId = text(doc, "rewardedVideoGameId");
  if (ids.rewardedVideoGameId.size() != 7 || !digitsOnly(ids.rewardedVideoGameId))
    invalid("rewardedVideoGameId", "expected 7 decimal digits");
  ids.publisherAddress = text(doc, "publisherAddress");
  const std::string& a = ids.publisherAddress;
  const bool web = a.rfind("https://", 0) == 0 || a.rfind("http://", 0) == 0;
  if (!web || a.back() == '/' || a.find_first_of(" \t\r\n") != std::string::npos)
    invalid("publisherAddress", "expected a web address (http:// or https://) without a final '/'");
  ids.supportMailDomain = text(doc, "supportMailDomain");
  // Emptiness needs its own test, because find_first_of finds nothing in an empty text.
  if (ids.supportMailDomain.empty() ||
      ids.supportMailDomain.find_first_of("@/ \t\r\n") != std::string::npos)
    invalid("supportMailDomain", "expected a mail domain");
  return ids;
}

}  // namespace rf
