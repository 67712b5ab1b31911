/*
 * Turns a landing into up to three short notices and adds their coins to a counter of its own. A
 * landing writes the notices at full opacity and schedules hideNotificStart, which only raises
 * isHide; update then does the fading frame by frame, empties the texts and lowers the flag.
 * currentNotificTxt links the two halves, telling update how many notices were written.
 */
#include "level/local_coin_mng.h"

#include <string>

#include "platform/time.h"
#include "ui/local_text.h"

namespace rf {

localCoinMng::localCoinMng() {
  // A binding reaches the one-coin increment; the landing notices take three arguments.
  registerMethod("scoreIncrement", [this] { scoreIncrement(); });
  registerMethod("clear", &localCoinMng::clear);
  registerMethod("hideNotificStart", &localCoinMng::hideNotificStart);
}

void localCoinMng::describe(Fields& f) {
  RF_FIELDS(f, coinCount, coinTxt, line, notificTxt, hideSpeed, currentNotificTxt, isHide);
}

void localCoinMng::start() {
  for (auto& t : notificTxt)
    if (t) t->text.clear();
  if (line) line->color.a = 0;
}

void localCoinMng::scoreIncrement() {
  coinCount += 1;
  if (coinTxt) coinTxt->text = std::to_string(coinCount);
}

void localCoinMng::scoreIncrement(int flipCount, float height, float distance) {
  if (flipCount < 2 || height <= 0.5f) return;
  isHide = false;
  // A hide still pending from an earlier landing would otherwise cut the new notices short.
  cancelInvoke("hideNotificStart");
  currentNotificTxt = 0;
  if (line) line->color.a = 1;
  for (auto& t : notificTxt)
    if (t) {
      // An earlier fade leaves the alpha near or below zero, so it has to be restored before new
      // text can be seen.
      t->color.a = 1;
      t->text.clear();
    }
  int sum = 0;
  auto write = [&](const char* key, const char* english, int coins) {
    if (static_cast<size_t>(currentNotificTxt) < notificTxt.size())
      if (Text* t = notificTxt[static_cast<size_t>(currentNotificTxt)].get())
        t->text = localWords(key, english);
    // Advances even when the slot is missing, so the coins still count; update therefore checks
    // the list's size as well.
    ++currentNotificTxt;
    sum += coins;
  };
  // Three flips at height 2 and distance 8 write three notices and add 9 + 1 + 1 = 11 coins.
  if (flipCount == 3)
    write("coins.tripleFlip", "Triple flip + 9", 9);
  else if (flipCount == 2)
    write("coins.doubleFlip", "Double flip + 3", 3);
  if (height < 3) write("coins.height", "Height + 1", 1);
  if (distance > 7) write("coins.distance", "Distance + 1", 1);
  if (currentNotificTxt > 0) invoke("hideNotificStart", 3, [this] { hideNotificStart(); });
  coinCount += sum;
  if (coinTxt) coinTxt->text = std::to_string(coinCount);
}

void localCoinMng::clear() {
  coinCount = 0;
  if (coinTxt) coinTxt->text = "0";
}

void localCoinMng::hideNotificStart() { isHide = true; }

void localCoinMng::update() {
  if (!isHide) return;
  const size_t written = static_cast<size_t>(currentNotificTxt);
  // The first notice's alpha decides for the whole panel. hideSpeed is alpha per second, so 0.5
  // fades a full notice in about two seconds.
  if (!notificTxt.empty() && notificTxt[0] && notificTxt[0]->color.a > 0.0001f) {
    const float fade = hideSpeed * time().deltaTime();
    for (size_t i = 0; i < written && i < notificTxt.size(); ++i)
      if (notificTxt[i]) notificTxt[i]->color.a -= fade;
    if (line) line->color.a -= fade;
  } else {
    for (size_t i = 0; i < written && i < notificTxt.size(); ++i)
      if (notificTxt[i]) notificTxt[i]->text.clear();
    if (line) line->color.a = 0;
    isHide = false;
  }
}

}  // namespace rf
