// Purchases under hard kills: a child process runs the whole game headless (engine::App, the
// menu scene, the SQLite save) and buys jump power and flip speed levels, tricks and outfits
// through the operations of the menu scene's own driver as fast as it can; it is killed with
// SIGKILL at a random moment of its purchases. The parent then reads the save and checks it, and
// the next round's child starts the game on that very file and goes on buying. Once everything
// is bought the save starts over from the returning player it began as.
//
//   ragflip_purchase_killtest [--kills N] [--max-delay-ms MS] [--seed S] [--dir DIR]
//                             [--assets DIR]
//
// The save of a round's start holds a known coin total. The child announces on a pipe each
// purchase before it makes it and acknowledges it once the driver's call has returned, so after
// a kill the parent knows the purchases made for certain and the one in flight. It checks:
// - the file passes SQLite's integrity check;
// - every purchase is whole: the coins are the starting total less the prices of everything the
//   file holds as bought (every upgrade level, trick and outfit), each upgrade's selection moved
//   with its level, the last outfit bought is the one worn;
// - nothing acknowledged is lost, and the purchase in flight is there whole or not at all;
// - the next start reads the file without a notice to the player, with a save status of saving,
//   and its game state is what the file holds (one start more after the last kill).
// Prices come from the content table the game loads (tricks and outfits) and from the upgrade
// price of 30 coins times the level bought.
//
// The test stops at the first round that finds a fault, keeping the save folder as it was found.
// Exit code 0 when every check held, 1 otherwise, 2 for a bad argument or a failure of the test
// itself.

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/store/sqlite_store.h"
#include "killtest/kill_support.h"
#include "game_components.h"
#include "menu/menu_manager.h"
#include "platform/settings_store.h"
#include "platform/static_state.h"
#include "state/global_manager.h"

namespace {

namespace fs = std::filesystem;
using rf::IntSetting;
using rf::killtest::Checked;
using rf::killtest::mix;
using rf::killtest::readSave;
using rf::killtest::Values;


constexpr int kUpgradePrice = 30;  // per level bought: the next level costs 30 x the level owned
constexpr int kTopLevel = 6;
constexpr int kSlotsPerPage = 6;  // outfits on a wardrobe page
constexpr int kSpareCoins = 777;  // left over once everything is bought

// One thing for sale: an upgrade level (the level it brings a track to), a trick or an outfit.
struct Item {
  enum class Kind { jumpPower, flipSpeed, trick, outfit } kind;
  int index = 0;  // the level bought, the trick or the outfit number
  int price = 0;
};

std::string itemName(const Item& item) {
  switch (item.kind) {
    case Item::Kind::jumpPower:
      return "jump power level " + std::to_string(item.index);
    case Item::Kind::flipSpeed:
      return "flip speed level " + std::to_string(item.index);
    case Item::Kind::trick:
      return "trick " + std::to_string(item.index);
    case Item::Kind::outfit:
      return "outfit " + std::to_string(item.index);
  }
  return "?";
}

// What is for sale, from the tables the game loads: which tricks and outfits come owned, and
// their prices (the game's price factor is 1).
struct Shop {
  std::vector<bool> trickOwned, outfitOwned;  // as the table has them
  std::vector<Item> items;
  int total = 0;  // everything, in coins
};

Shop readShop(const fs::path& assets) {
  const fs::path file = assets / "content" / "globalManager.json";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, true, true);
  Shop shop;
  for (int level = 2; level <= kTopLevel; ++level) {
    shop.items.push_back({Item::Kind::jumpPower, level, kUpgradePrice * (level - 1)});
    shop.items.push_back({Item::Kind::flipSpeed, level, kUpgradePrice * (level - 1)});
  }
  const nlohmann::json& tricks = table.at("defaultFlipInfo");
  for (size_t t = 0; t < tricks.size(); ++t) {
    const bool owned = tricks[t].value("unlocked", false);
    shop.trickOwned.push_back(owned);
    if (!owned)
      shop.items.push_back({Item::Kind::trick, static_cast<int>(t), tricks[t].at("price")});
  }
  const nlohmann::json& outfits = table.at("defaultClothes");
  for (size_t i = 0; i < outfits.size(); ++i) {
    const bool owned = outfits[i].value("purchased", false);
    shop.outfitOwned.push_back(owned);
    if (!owned)
      shop.items.push_back({Item::Kind::outfit, static_cast<int>(i), outfits[i].at("price")});
  }
  for (const Item& i : shop.items) shop.total += i.price;
  return shop;
}

// What a save holds of the shop: the keys of purchases, read as the start-up load reads them
// (an absent key is its default, a flag is exactly 1, an item the table owns stays owned).
struct Holdings {
  int64_t coins = 0;
  int64_t jumpPower = 1, jumpPowerMax = 1, flipSpeed = 1, flipSpeedMax = 1;
  std::vector<bool> tricks, outfits;
  int64_t currentCloth = 0;

  bool operator==(const Holdings&) const = default;

  bool owns(const Item& item) const {
    switch (item.kind) {
      case Item::Kind::jumpPower:
        return jumpPowerMax >= item.index;
      case Item::Kind::flipSpeed:
        return flipSpeedMax >= item.index;
      case Item::Kind::trick:
        return tricks[static_cast<size_t>(item.index)];
      case Item::Kind::outfit:
        return outfits[static_cast<size_t>(item.index)];
    }
    return false;
  }
  void buy(const Item& item) {
    coins -= item.price;
    switch (item.kind) {
      case Item::Kind::jumpPower:
        jumpPower = jumpPowerMax = item.index;
        break;
      case Item::Kind::flipSpeed:
        flipSpeed = flipSpeedMax = item.index;
        break;
      case Item::Kind::trick:
        tricks[static_cast<size_t>(item.index)] = true;
        break;
      case Item::Kind::outfit:
        outfits[static_cast<size_t>(item.index)] = true;
        currentCloth = item.index;  // a bought outfit is worn at once
        break;
    }
  }
  bool allBought(const Shop& shop) const {
    for (const Item& i : shop.items)
      if (!owns(i)) return false;
    return true;
  }
  std::string describe() const {
    std::string s = "coins " + std::to_string(coins) + ", jump power " + std::to_string(jumpPower) +
                    "/" + std::to_string(jumpPowerMax) + ", flip speed " +
                    std::to_string(flipSpeed) + "/" + std::to_string(flipSpeedMax) + ", tricks";
    for (size_t t = 0; t < tricks.size(); ++t)
      if (tricks[t]) s += " " + std::to_string(t);
    s += ", outfits";
    for (size_t i = 0; i < outfits.size(); ++i)
      if (outfits[i]) s += " " + std::to_string(i);
    return s + ", wearing " + std::to_string(currentCloth);
  }
};

Holdings holdingsIn(const Values& v, const Shop& shop) {
  auto get = [&](const std::string& key, int64_t fallback) {
    auto it = v.find(key);
    return it == v.end() ? fallback : it->second;
  };
  Holdings h;
  h.coins = get("coinCount", 0);
  h.jumpPower = get("jumpPower", 1);
  h.jumpPowerMax = get("jumpPowerMax", 1);
  h.flipSpeed = get("flipSpeed", 1);
  h.flipSpeedMax = get("flipSpeedMax", 1);
  for (size_t t = 0; t < shop.trickOwned.size(); ++t)
    h.tricks.push_back(shop.trickOwned[t] || get("flipUnlocked" + std::to_string(t), 0) == 1);
  for (size_t i = 0; i < shop.outfitOwned.size(); ++i)
    h.outfits.push_back(shop.outfitOwned[i] || get("clothPurchased" + std::to_string(i), 0) == 1);
  h.currentCloth = get("currentCloth", 0);
  return h;
}

// The same, as the game holds it after its start-up load.
Holdings holdingsInGame() {
  const rf::statsData& s = rf::globalManager::tzGameData.stats;
  Holdings h;
  h.coins = s.coinCount;
  h.jumpPower = s.jumpPower;
  h.jumpPowerMax = s.jumpPowerMax;
  h.flipSpeed = s.flipSpeed;
  h.flipSpeedMax = s.flipSpeedMax;
  for (const rf::flipInfo& f : s.flips) h.tricks.push_back(f.unlocked);
  for (const rf::cloth& c : s.skinInf.clothes) h.outfits.push_back(c.purchased);
  h.currentCloth = s.skinInf.currentCloth;
  return h;
}

// Why a save's purchases do not add up, looking at the file alone; empty when they do.
std::string tornPurchase(const Holdings& h, const Shop& shop, int64_t startingCoins) {
  if (h.jumpPowerMax < 1 || h.jumpPowerMax > kTopLevel || h.flipSpeedMax < 1 ||
      h.flipSpeedMax > kTopLevel)
    return "an upgrade level outside 1 to 6";
  int64_t spent = 0;
  bool wearsBought = h.currentCloth >= 0 &&
                     static_cast<size_t>(h.currentCloth) < shop.outfitOwned.size() &&
                     !shop.outfitOwned[static_cast<size_t>(h.currentCloth)] &&
                     h.outfits[static_cast<size_t>(h.currentCloth)];
  bool anyOutfit = false;
  for (const Item& i : shop.items) {
    if (!h.owns(i)) continue;
    spent += i.price;
    anyOutfit = anyOutfit || i.kind == Item::Kind::outfit;
  }
  if (h.coins != startingCoins - spent)
    return "coins " + std::to_string(h.coins) + " where " + std::to_string(startingCoins) +
           " less the " + std::to_string(spent) + " of what is bought leaves " +
           std::to_string(startingCoins - spent);
  if (h.jumpPower != h.jumpPowerMax || h.flipSpeed != h.flipSpeedMax)
    return "an upgrade level bought without its selection";
  // Nothing bought yet: the new player's outfit, the first.
  if (anyOutfit ? !wearsBought : h.currentCloth != 0) return "the outfit worn is not one bought";
  return {};
}

// The save a round starts from when everything has been bought: a returning player (tutorial
// done, sound off) with a known coin total and nothing bought.
void writeFreshSave(const fs::path& dir, int64_t coins) {
  std::error_code ec;
  for (const char* f : {"settings.db", "settings.db-wal", "settings.db-shm"})
    fs::remove(dir / f, ec);
  rf::engine::StoreOpenResult r = rf::engine::openSettingsStore(dir);
  if (r.outcome != rf::engine::StoreOpenResult::Outcome::opened)
    throw std::runtime_error("cannot make the save: " + r.notice);
  r.store->setInts({IntSetting{"firstTimeInTheGame", 1}, IntSetting{"jumpHelpCompleted", 1},
                    IntSetting{"muteMusic", 1}, IntSetting{"muteAudioEffects", 1},
                    IntSetting{"coinCount", static_cast<int>(coins)}});
}



// What the child tells the parent, one fixed-size message each (atomic on a pipe).
struct Message {
  enum Kind : int32_t {
    ready,      // the game started on the save, holds what the file holds, its menu driver live
    badStart,   // the start-up complained, its state is not the file's, or the menu has no
                // driver (details on stderr)
    buying,     // item: the purchase about to be made
    bought,     // item: the driver's call returned with the purchase made
    refused,    // item: the driver's call returned without making it (details on stderr)
    allBought,  // nothing left to buy
  } kind;
  int32_t item = -1;
};

[[noreturn]] void childExit(int code) {
  std::fflush(nullptr);
  _exit(code);
}

void send(int fd, Message::Kind kind, int item = -1) {
  const Message m{kind, static_cast<int32_t>(item)};
  if (write(fd, &m, sizeof m) != sizeof m) childExit(5);
}

// Makes one purchase through the driver as a player would: the page that sells it opened, the
// wardrobe turned to the outfit's page, the button pressed.
void press(rf::menuManager& m, const Item& item) {
  const int page = item.kind == Item::Kind::outfit ? 2 : 1;
  if (m.CurrentPage() != page) m.changePage(page);
  switch (item.kind) {
    case Item::Kind::jumpPower:
      m.jumpPowerUpgrade();
      break;
    case Item::Kind::flipSpeed:
      m.flipSpeedUpgrade();
      break;
    case Item::Kind::trick:
      m.unlockTrick(item.index);
      break;
    case Item::Kind::outfit: {
      const int outfitPage = item.index / kSlotsPerPage + 1;
      while (m.clothPageIndex < outfitPage && m.clothPageIndex < m.clothPageIndexMax)
        m.clothPageNext();
      while (m.clothPageIndex > outfitPage && m.clothPageIndex > 1) m.clothPageBack();
      m.clothButtonPressed(item.index % kSlotsPerPage);
      break;
    }
  }
}

struct ChildPlan {
  fs::path assets, dir;
  uint64_t seed = 0;
  int round = 0;
  Holdings expected;  // what the file held when the parent last read it
};

[[noreturn]] void buyer(const ChildPlan& plan, const Shop& shop, int fd) {
  rf::resetStaticState();
  rf::engine::App app;
  try {
    rf::engine::FrontendOptions fo;
    fo.realTime = false;
    app.start(
        {plan.assets.string(), plan.dir.string(), plan.seed, "menu", rf::registerGameComponents},
        rf::engine::createHeadlessFrontend(fo));
    app.frame();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "round %d: the game did not start: %s\n", plan.round, e.what());
    send(fd, Message::badStart);
    pause();
    childExit(3);
  }
  const Holdings loaded = holdingsInGame();
  const std::string& notice = rf::startupNotice();
  const rf::SaveStatus status = rf::settings().saveStatus();
  if (!notice.empty() || status != rf::SaveStatus::saving || !(loaded == plan.expected)) {
    std::fprintf(stderr,
                 "round %d: the start-up on the save went wrong\n  notice: \"%s\"\n  save "
                 "status: %d\n  the file holds: %s\n  the game holds: %s\n",
                 plan.round, notice.c_str(), static_cast<int>(status),
                 plan.expected.describe().c_str(), loaded.describe().c_str());
    send(fd, Message::badStart);
    pause();
    childExit(3);
  }
  rf::menuManager* driver = rf::menuManager::instance.get();
  if (!driver) {
    std::fprintf(stderr, "round %d: the menu scene has no live menu driver\n", plan.round);
    send(fd, Message::badStart);
    pause();
    childExit(3);
  }
  rf::menuManager& m = *driver;
  send(fd, Message::ready);

  for (int step = 0;; ++step) {
    const Holdings before = holdingsInGame();
    std::vector<int> offers;
    for (size_t k = 0; k < shop.items.size(); ++k) {
      const Item& i = shop.items[k];
      const bool next = i.kind == Item::Kind::jumpPower   ? i.index == before.jumpPowerMax + 1
                        : i.kind == Item::Kind::flipSpeed ? i.index == before.flipSpeedMax + 1
                                                          : !before.owns(i);
      if (next) offers.push_back(static_cast<int>(k));
    }
    if (offers.empty()) {
      send(fd, Message::allBought);
      pause();
      childExit(0);
    }
    const uint64_t r = mix(plan.seed ^ mix((static_cast<uint64_t>(plan.round) << 20) + step));
    const int k = offers[r % offers.size()];
    const Item& item = shop.items[static_cast<size_t>(k)];
    send(fd, Message::buying, k);
    press(m, item);
    Holdings wanted = before;
    wanted.buy(item);
    const Holdings after = holdingsInGame();
    if (!(after == wanted) || rf::settings().saveStatus() != rf::SaveStatus::saving) {
      std::fprintf(stderr,
                   "round %d: buying %s for %d coins\n  from: %s\n  should leave: %s\n  left: "
                   "%s\n  save status: %d\n",
                   plan.round, itemName(item).c_str(), item.price, before.describe().c_str(),
                   wanted.describe().c_str(), after.describe().c_str(),
                   static_cast<int>(rf::settings().saveStatus()));
      send(fd, Message::refused, k);
      pause();
      childExit(4);
    }
    send(fd, Message::bought, k);
    app.frame();
  }
}

int usage(const char* why) {
  std::fprintf(stderr,
               "ragflip_purchase_killtest: %s\n"
               "usage: ragflip_purchase_killtest [--kills N] [--max-delay-ms MS] [--seed S] "
               "[--dir DIR] [--assets DIR]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rf::killtest::Options o;
  o.kills = 20;
  o.maxDelayMs = 40;
  fs::path assets = RAGFLIP_ASSETS_DIR;
  if (std::string why = rf::killtest::parseOptions(argc, argv, o,
                                                   [&](const std::string& a, const char* v) {
                                                     if (a != "--assets") return false;
                                                     assets = v;
                                                     return true;
                                                   });
      !why.empty())
    return usage(why.c_str());
  const int kills = o.kills;
  const int maxDelayMs = o.maxDelayMs;
  const uint64_t seed = o.seed;
  fs::path dir = o.dir;
  Shop shop;
  try {
    shop = readShop(assets);
  } catch (const std::exception& e) {
    return usage(e.what());
  }
  const int64_t startingCoins = shop.total + kSpareCoins;

  const bool ownDir = dir.empty();
  if (ownDir) {
    dir = rf::killtest::scratchFolder("ragflip-purchase");
    if (dir.empty()) return usage("cannot make a temporary folder");
  }
  std::printf(
      "purchase kill test: %d kills, up to %d ms into the purchases, seed %llu, in %s; %zu "
      "things for sale, %d coins in all, %lld coins at the start\n",
      kills, maxDelayMs, static_cast<unsigned long long>(seed), dir.c_str(), shop.items.size(),
      shop.total, static_cast<long long>(startingCoins));
  std::fflush(stdout);

  try {
    writeFreshSave(dir, startingCoins);
  } catch (const std::exception& e) {
    return usage(e.what());
  }
  Holdings found = holdingsIn(readSave(dir / "settings.db", false).values, shop);

  // The kill falls at a random moment of the purchases left to make: within their expected
  // duration, and at most --max-delay-ms after the start. A start's first purchase takes longer
  // than the others (its page opens, the store makes its first write), so the two are measured
  // apart: the first from the start, the others from the purchase before.
  struct Mean {
    double sum = 0;
    long long n = 0;
    double or_(double fallback) const { return n > 0 ? sum / static_cast<double>(n) : fallback; }
  } firstUs, nextUs;
  const double guessUs = maxDelayMs * 1000.0 / static_cast<double>(shop.items.size());

  const auto started = std::chrono::steady_clock::now();
  long long killsMade = 0, purchases = 0, killsInFlight = 0, idleKills = 0, inFlightStored = 0,
            torn = 0, lost = 0, damaged = 0, badStarts = 0, refusals = 0, unexpectedEnds = 0,
            garbled = 0, sets = 0;
  // One start more than there are kills: the start after the last kill is checked too.
  for (int round = 1; round <= kills + 1; ++round) {
    const bool lastStart = round == kills + 1;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return usage("pipe");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return usage("fork");
    if (child == 0) {
      close(pipeFds[0]);
      buyer({assets, dir, seed, round, found}, shop, pipeFds[1]);
    }
    close(pipeFds[1]);

    std::vector<int> done;
    int inFlight = -1;
    bool ready = false, finished = false, everything = false, orderOk = true;
    std::chrono::steady_clock::time_point readyAt, firstBoughtAt, lastBoughtAt;
    auto take = [&](const Message& msg) {
      const bool known = msg.item >= 0 && static_cast<size_t>(msg.item) < shop.items.size();
      if ((msg.kind == Message::buying || msg.kind == Message::bought) && !known) {
        orderOk = false;
        return;
      }
      switch (msg.kind) {
        case Message::ready:
          ready = true;
          readyAt = std::chrono::steady_clock::now();
          break;
        case Message::badStart:
          ++badStarts;
          finished = true;
          break;
        case Message::buying:
          orderOk = orderOk && inFlight < 0;
          inFlight = msg.item;
          break;
        case Message::bought:
          orderOk = orderOk && inFlight == msg.item;
          done.push_back(msg.item);
          inFlight = -1;
          lastBoughtAt = std::chrono::steady_clock::now();
          if (done.size() == 1) firstBoughtAt = lastBoughtAt;
          break;
        case Message::refused:
          ++refusals;
          finished = true;
          break;
        case Message::allBought:
          finished = everything = true;
          break;
      }
    };
    // The start-up is waited for (a generous while: a sanitizer build starts slowly); the kill
    // falls at a random moment after it.
    auto wait = [&](std::chrono::steady_clock::time_point until, bool& flag) {
      Message msg;
      while (!flag && !finished) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return;
        // Whole milliseconds left, rounded down: the last one is spun through, a purchase
        // takes a fraction of one.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        if (read(pipeFds[0], &msg, sizeof msg) != sizeof msg) return;
        take(msg);
      }
    };
    wait(std::chrono::steady_clock::now() + std::chrono::seconds(120), ready);
    if (!ready && !finished) {
      ++badStarts;
      std::fprintf(stderr, "round %d: the game did not start within two minutes\n", round);
    }
    if (ready && !lastStart) {
      long long left = 0;
      for (const Item& i : shop.items) left += found.owns(i) ? 0 : 1;
      const double span =
          std::min(maxDelayMs * 1000.0, firstUs.or_(guessUs) + (left - 1) * nextUs.or_(guessUs));
      const auto deadline =
          readyAt + std::chrono::microseconds(mix(seed ^ (0xC0FFEEull + round)) %
                                              std::max<uint64_t>(1, static_cast<uint64_t>(span)));
      bool never = false;
      wait(deadline, never);
    }
    kill(child, SIGKILL);
    {
      Message msg;
      while (read(pipeFds[0], &msg, sizeof msg) == sizeof msg) take(msg);
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      ++unexpectedEnds;
      std::fprintf(stderr, "round %d: the game ended before the kill (status %d)\n", round, status);
    }
    if (!orderOk) {
      ++garbled;
      std::fprintf(stderr, "round %d: purchases reported out of order\n", round);
    }

    Holdings afterDone = found;
    for (int k : done) afterDone.buy(shop.items[static_cast<size_t>(k)]);
    Holdings afterInFlight = afterDone;
    if (inFlight >= 0) afterInFlight.buy(shop.items[static_cast<size_t>(inFlight)]);
    purchases += static_cast<long long>(done.size());
    if (!lastStart) {
      ++killsMade;
      killsInFlight += inFlight >= 0 ? 1 : 0;
      idleKills += everything ? 1 : 0;
    }
    using Us = std::chrono::duration<double, std::micro>;
    if (!done.empty()) {
      firstUs.sum += Us(firstBoughtAt - readyAt).count();
      firstUs.n += 1;
    }
    if (done.size() >= 2) {
      nextUs.sum += Us(lastBoughtAt - firstBoughtAt).count();
      nextUs.n += static_cast<long long>(done.size()) - 1;
    }

    const Checked file = readSave(dir / "settings.db", false);
    if (!file.readable || !file.intact) {
      ++damaged;
      std::fprintf(stderr, "round %d: the save is damaged: %s\n", round, file.error.c_str());
    }
    const Holdings now = holdingsIn(file.values, shop);
    if (const std::string why = tornPurchase(now, shop, startingCoins); !why.empty()) {
      ++torn;
      std::fprintf(stderr, "round %d: a purchase is not whole: %s\n  the save holds: %s\n", round,
                   why.c_str(), now.describe().c_str());
    }
    if (now == afterDone) {
    } else if (inFlight >= 0 && now == afterInFlight) {
      ++inFlightStored;
    } else {
      ++lost;
      std::fprintf(
          stderr,
          "round %d: after %zu purchases made (%s in flight)\n  expected: %s\n  the "
          "save holds: %s\n",
          round, done.size(),
          inFlight >= 0 ? itemName(shop.items[static_cast<size_t>(inFlight)]).c_str() : "none",
          afterDone.describe().c_str(), now.describe().c_str());
    }
    // A fault found makes every later round fail with it: the test stops at the first, with
    // the save as that round left it.
    if (torn + lost + damaged + badStarts + refusals + unexpectedEnds + garbled > 0) {
      std::fprintf(stderr, "round %d: stopping at the first fault\n", round);
      break;
    }
    found = now;
    if (!lastStart && found.allBought(shop)) {
      ++sets;
      try {
        writeFreshSave(dir, startingCoins);
      } catch (const std::exception& e) {
        return usage(e.what());
      }
      found = holdingsIn(readSave(dir / "settings.db", false).values, shop);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "purchase kill test: %lld kills (%lld while a purchase was being made, %lld after "
      "everything was bought), %lld purchases made (%.2f ms for a start's first, %.2f ms for "
      "the others), %lld sets bought whole and "
      "started over; the purchase in flight was found stored %lld times; %lld torn, %lld lost, "
      "%lld damaged files, %lld bad starts, %lld refused purchases, %lld games that ended "
      "before the kill, %lld garbled reports; %.1f s\n",
      killsMade, killsInFlight, idleKills, purchases, firstUs.or_(0) / 1000, nextUs.or_(0) / 1000,
      sets, inFlightStored, torn, lost, damaged, badStarts, refusals, unexpectedEnds, garbled,
      seconds);
  const bool ok = torn == 0 && lost == 0 && damaged == 0 && badStarts == 0 && refusals == 0 &&
                  unexpectedEnds == 0 && garbled == 0;
  if (ownDir && ok) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  } else if (!ok) {
    std::printf("purchase kill test: the save folder is kept: %s\n", dir.c_str());
  }
  return ok ? 0 : 1;
}
