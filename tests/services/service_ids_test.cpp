/*
 * Checks that the service identifiers load from content/services.json and that bad ones are
 * refused with a precise error. The tests put a file, either the shipped one or one built in
 * place, among the test's assets and then call ServiceIds::load(). Good files are judged by the
 * identifiers and the addresses derived from them. Bad files are judged by the file, place and
 * kind carried in the ContentError. One test also compares the desktop host's page table with the
 * privacy address, so the two shipped files cannot drift apart.
 */
#include "services/service_ids.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/app/desktop_host.h"
#include "support/case_names.h"
#include "support/content_errors.h"
#include "support/engine_fixture.h"

namespace rf {
namespace {

// Returns the text of a file in the game's own assets folder, for writeAsset to copy under the
// same relative path.
std::string shipped(const std::string& relative) {
  std::ifstream in(std::string(RAGFLIP_ASSETS_DIR) + "/" + relative);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ServiceIdsTest : public test::WorldFixture {};

TEST_F(ServiceIdsTest, TheShippedIdentifiersLoad) {
  writeAsset("content/services.json", shipped("content/services.json"));
  const ServiceIds ids = ServiceIds::load();
  EXPECT_EQ(ids.leaderboardId.size(), 18u);
  EXPECT_EQ(ids.rewardedVideoGameId.size(), 7u);
  EXPECT_EQ(ids.privacyPolicyAddress(), "https://ragflip.example/privacypolicy");
  EXPECT_EQ(ids.supportMailbox("support"), "support@ragflip.example");
}

// The desktop's host stands in for the phone's, which keeps its own pages: the page it opens for
// "Policy" must be the game's privacy policy.
TEST_F(ServiceIdsTest, TheDesktopHostOpensTheGamesPrivacyPolicy) {
  writeAsset("content/services.json", shipped("content/services.json"));
  writeAsset("content/host.json", shipped("content/host.json"));
  const engine::HostConfig host = engine::HostConfig::load();
  // Stops the test here when the page is missing, because at() below would throw.
  ASSERT_TRUE(host.pages.contains("Policy"));
  EXPECT_EQ(host.pages.at("Policy"), ServiceIds::load().privacyPolicyAddress());
}

struct BadIds {
  const char* name;
  const char* key;    // set in a good file
  // Parsed before it is stored, so a row can give a value of the wrong JSON type as well as a
  // wrong text.
  const char* value;  // JSON
  ContentErrorKind kind;
};

class BadServiceIds : public ServiceIdsTest, public ::testing::WithParamInterface<BadIds> {};

TEST_P(BadServiceIds, NameTheFileThePlaceAndTheKind) {
  const BadIds& c = GetParam();
  nlohmann::ordered_json doc = {{"leaderboardId", "ragflipTotalScore1"},
                                {"rewardedVideoGameId", "4700001"},
                                {"publisherAddress", "https://ragflip.example"},
                                {"supportMailDomain", "ragflip.example"}};
  // Replaces one value of an otherwise good file, so the error can come from that key alone. For a
  // key the file lacks, such as "supportMail", this adds a fifth entry instead.
  doc[c.key] = nlohmann::ordered_json::parse(c.value);
  writeAsset("content/services.json", doc.dump());
  try {
    ServiceIds::load();
    FAIL() << "loaded " << doc.dump();
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file, "content/services.json");
    EXPECT_EQ(e.place, std::string("/") + c.key) << e.what();
    EXPECT_EQ(e.kind, c.kind) << e.what();
  }
}

// The rows vary one property at a time: the numeric board id has 18 digits, so its type is at
// fault and not its length, and "470000x" keeps seven characters, so the letter is.
INSTANTIATE_TEST_SUITE_P(
    Files, BadServiceIds,
    ::testing::Values(
        BadIds{"shortBoard", "leaderboardId", R"("board")", ContentErrorKind::Invalid},
        BadIds{"boardNotAText", "leaderboardId", "123456789012345678", ContentErrorKind::WrongType},
        BadIds{"gameIdWithALetter", "rewardedVideoGameId", R"("470000x")",
               ContentErrorKind::Invalid},
        BadIds{"gameIdTooLong", "rewardedVideoGameId", R"("47000011")", ContentErrorKind::Invalid},
        BadIds{"addressNotWeb", "publisherAddress", R"("file:///etc")", ContentErrorKind::Invalid},
        BadIds{"addressWithFinalSlash", "publisherAddress", R"("https://ragflip.example/")",
               ContentErrorKind::Invalid},
        BadIds{"domainWithAt", "supportMailDomain", R"("me@ragflip.example")",
               ContentErrorKind::Invalid},
        BadIds{"unknownKey", "supportMail", R"("ragflip.example")", ContentErrorKind::UnknownKey}),
    test::byName);

TEST_F(ServiceIdsTest, AMissingIdentifierIsNamed) {
  writeAsset("content/services.json", R"({"leaderboardId": "ragflipTotalScore1"})");
  try {
    ServiceIds::load();
    FAIL() << "loaded";
  } catch (const ContentError& e) {
    // An absent key has no place of its own, so the error points at the object that should hold
    // it, the root.
    EXPECT_EQ(e.place, "/");
    EXPECT_EQ(e.kind, ContentErrorKind::MissingKey);
  }
}

}  // namespace
}  // namespace rf
