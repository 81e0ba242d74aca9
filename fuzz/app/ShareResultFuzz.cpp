// JSON results of the sharing SDK (from the shell, shaped by outside
// services) through the stand-in into the user-information handler. The
// first byte picks the state; the rest splits at the first zero byte into
// the user information and the error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "platform/share/ShareSDK.h"
#include "qzgame/app/QZShareResults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t zero = rest.find('\0');
  const std::string user = rest.substr(0, zero);
  const std::string error = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
  engine::ShareSDK::getUserInfo(6, getUserResultHandler);
  engine::ShareSDK::deliverUserResult(data[0] & 3, 6, user.c_str(), error.c_str());
  engine::ShareSDK::authorize(6, authResultHandler);
  engine::ShareSDK::deliverAuthResult(data[0] & 3, 6, error.c_str());
  engine::ShareSDK::reset();
  engine::AutoreleasePool::sharedPool()->clear();
  return 0;
}
