#pragma once
// The publisher's entries of the interface (support mailbox, more games, privacy policy, account
// cancellation) and the way back to the menu.
//
// Each entry, every time it is enabled, makes its handshake with the host: the host call
// "SetEmail" / "SetMoreGame" / "SetPolicy" / "SetZhuxiao" with the entry's object name, the name
// of its answer method and its TestValue. The host answers by sending that method to that object
// with one text: "-1" hides the entry (with a log line); anything else is, for the mailbox, the
// name before the "@" of the support address it then shows, and for the others nothing. An entry
// the host never answers keeps what the scene gave it.
//
// The mailbox line is not clickable: it switches off the interface button on its object. The
// other three open their page through the host on a click of the interface button on their
// object; that listener is added on the first enabling only (FirstEnable).

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rf {

class EmailManager : public Component {
  RF_COMPONENT(EmailManager)
 public:
  Ref<Text> EmailNum;  // shows the mailbox
  std::string TestValue = "-1";

  EmailManager();
  void describe(Fields& f) override;
  void onEnable() override;

  void setEmail(const std::string& value);
  static void SetEmail(const std::string& EmailManagerName, const std::string& SetMethod,
                       const std::string& testValue);

 private:
  std::string mailDomain_;  // what follows the "@" (content/services.json)
};

// The three entries that open a page: the handshake, its answer and the click differ only by
// their names.
class PublisherPageEntry : public Component {
 public:
  std::string TestValue = "-1";
  bool FirstEnable = false;

  void describe(Fields& f) override;
  void onEnable() override;
  // The host's answer.
  void answer(const std::string& value);

 protected:
  struct Names {
    const char* handshake;  // host call with three texts
    const char* answer;     // this component's answer method
    const char* page;       // argument-less host call of a click
  };
  explicit PublisherPageEntry(Names names);

 private:
  Names names_;
};

class MoreGameManager : public PublisherPageEntry {
  RF_COMPONENT(MoreGameManager)
 public:
  MoreGameManager();
  void setMoreGame(const std::string& value) { answer(value); }
  static void SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod,
                          const std::string& testValue);
  static void MoreGame();
};

class PolicyManager : public PublisherPageEntry {
  RF_COMPONENT(PolicyManager)
 public:
  PolicyManager();
  void setPolicy(const std::string& value) { answer(value); }
  static void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod,
                        const std::string& testValue);
  static void Policy();
};

class ZhuxiaoManager : public PublisherPageEntry {
  RF_COMPONENT(ZhuxiaoManager)
 public:
  ZhuxiaoManager();
  void setZhuxiao(const std::string& value) { answer(value); }
  static void SetZhuxiao(const std::string& MoreGameManagerName, const std::string& SetMethod,
                         const std::string& testValue);
  static void Zhuxiao();
};

// A button target: back to the menu scene (index 0).
class ReturnHome : public Component {
  RF_COMPONENT(ReturnHome)
 public:
  ReturnHome();
  void LoadScence();
};

}  // namespace rf
