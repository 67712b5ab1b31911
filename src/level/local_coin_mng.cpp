// Placeholder until the pop-up panel lands.
#include "level/local_coin_mng.h"

namespace rf {

localCoinMng::localCoinMng() {}
void localCoinMng::describe(Fields& f) {
  RF_FIELDS(f, coinCount, coinTxt, line, notificTxt, hideSpeed, currentNotificTxt, isHide);
}
void localCoinMng::start() {}
void localCoinMng::update() {}
void localCoinMng::scoreIncrement() {}
void localCoinMng::scoreIncrement(int, float, float) {}
void localCoinMng::clear() {}
void localCoinMng::hideNotificStart() {}

}  // namespace rf
