/*
 * Turns each advert request into a host call by method name: the flags and the completion are
 * dropped on the way to ShowAD, which ends every exception there, so a caller cannot tell a failed
 * call from a good one.
 */
#include "services/open_ad.h"

#include "platform/host_activity.h"

namespace rf {

void OpenAD::ZTAD(std::string_view actionName, bool /*openBanner*/) { ShowAD(actionName); }

void OpenAD::ZTAD(std::string_view actionName, bool /*noMask*/, bool /*openBanner*/) {
  ShowAD(actionName);
}

void OpenAD::ADVideo(std::string_view actionName, const std::function<void()>& /*action*/) {
  ShowAD(actionName);
}

void OpenAD::ShowAD(std::string_view method) {
  try {
    hostActivity().call(method);
  } catch (...) {
  }
}

void OpenAD::ShowAD(std::string_view method, const std::string& a, const std::string& b,
                    const std::string& c) {
  try {
    hostActivity().call(method, a, b, c);
  } catch (...) {
  }
}

}  // namespace rf
