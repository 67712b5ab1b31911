/*
 * Interface entries announce themselves to the host on each enabling and react when its answer
 * arrives as a named method call. PublisherPageEntry holds the flow shared by three subclasses,
 * which supply only names, while EmailManager has its own. The static functions make the same host
 * calls with values chosen by their caller. Everything goes out through OpenAD::ShowAD, so a
 * failing host call leaves the rest of onEnable running.
 */
#include "services/publisher_pages.h"

#include <cstdio>

#include "services/open_ad.h"
#include "services/service_ids.h"
#include "ui/local_text.h"

namespace rf {

namespace {

constexpr const char* kHidden = "-1";

// The host asked for the entry to go: it says so, then hides it.
void hideEntry(Component& entry) {
  std::fprintf(stderr, "隐藏%s\n", entry.object().name().c_str());
  entry.object().setActive(false);
}

}  // namespace

// --- EmailManager -----------------------------------------------------------------------------

EmailManager::EmailManager() : mailDomain_(ServiceIds::load().supportMailDomain) {
  // The registered name must equal the one onEnable hands to the host, or the answer finds no
  // method. The domain is loaded before this, so a services file that fails its checks throws out
  // of the constructor.
  registerMethod("setEmail", &EmailManager::setEmail);
}

void EmailManager::describe(Fields& f) { RF_FIELDS(f, EmailNum, TestValue); }

void EmailManager::onEnable() {
  SetEmail(object().name(), "setEmail", TestValue);
  if (Ref<UiButton> b = object().getComponent<UiButton>()) b->setEnabled(false);
}

void EmailManager::setEmail(const std::string& value) {
  // Tested before EmailNum is looked at, so an entry without a text can still be hidden.
  if (value == kHidden) {
    hideEntry(*this);
    return;
  }
  if (EmailNum)
    EmailNum->text = localFormat("menu.supportMail", "客服邮箱：{0}", {value + "@" + mailDomain_});
}

void EmailManager::SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                            const std::string& testValue) {
  OpenAD::ShowAD("SetEmail", EmailManagerName, SetMethod, testValue);
}

// --- the entries that open a page -------------------------------------------------------------

PublisherPageEntry::PublisherPageEntry(Names names) : names_(names) {
  // The name comes from names_, the same value onEnable sends, so the two cannot drift apart.
  registerMethod(names_.answer, [this](const std::string& value) { answer(value); });
}

void PublisherPageEntry::describe(Fields& f) { RF_FIELDS(f, TestValue, FirstEnable); }

void PublisherPageEntry::onEnable() {
  OpenAD::ShowAD(names_.handshake, object().name(), names_.answer, TestValue);
  // The handshake above repeats on each enabling, but a second listener would open the page twice
  // on one click. FirstEnable is also a scene field: an entry loaded with it true adds no
  // listener.
  if (FirstEnable) return;
  // Set even when no button is found, so a button added to the object later is not hooked.
  FirstEnable = true;
  if (Ref<UiButton> b = object().getComponent<UiButton>())
    b->onClick.addListener(*this, [page = names_.page] { OpenAD::ShowAD(page); });
}

void PublisherPageEntry::answer(const std::string& value) {
  if (value == kHidden) hideEntry(*this);
}

// The first two names differ only in the case of their first letter: "SetMoreGame" goes out to the
// host, "setMoreGame" comes back from it.
MoreGameManager::MoreGameManager()
    : PublisherPageEntry({"SetMoreGame", "setMoreGame", "MoreGame"}) {}
void MoreGameManager::SetMoreGame(const std::string& MoreGameManagerName,
                                  const std::string& SetMethod, const std::string& testValue) {
  OpenAD::ShowAD("SetMoreGame", MoreGameManagerName, SetMethod, testValue);
}
void MoreGameManager::MoreGame() { OpenAD::ShowAD("MoreGame"); }

PolicyManager::PolicyManager() : PublisherPageEntry({"SetPolicy", "setPolicy", "Policy"}) {}
void PolicyManager::SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                              const std::string& testValue) {
  OpenAD::ShowAD("SetPolicy", PolicyManagerName, SetMethod, testValue);
}
void PolicyManager::Policy() { OpenAD::ShowAD("Policy"); }

ZhuxiaoManager::ZhuxiaoManager() : PublisherPageEntry({"SetZhuxiao", "setZhuxiao", "Zhuxiao"}) {}
void ZhuxiaoManager::SetZhuxiao(const std::string& MoreGameManagerName,
                                const std::string& SetMethod, const std::string& testValue) {
  OpenAD::ShowAD("SetZhuxiao", MoreGameManagerName, SetMethod, testValue);
}
void ZhuxiaoManager::Zhuxiao() { OpenAD::ShowAD("Zhuxiao"); }

// --- ReturnHome -------------------------------------------------------------------------------

ReturnHome::ReturnHome() { registerMethod("LoadScence", &ReturnHome::LoadScence); }

void ReturnHome::LoadScence() { world().loadScene(0); }

}  // namespace rf
