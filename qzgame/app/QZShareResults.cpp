/*
 * Turns the sharing results into log lines. Both handlers ignore the platform type and the error
 * dictionary, so a failure is logged without its cause, and a failed user query logs nothing.
 */
#include "qzgame/app/QZShareResults.h"

#include <exception>
#include <string>

#include "platform/engine/Dictionary.h"
#include "platform/engine/EngineLog.h"

void authResultHandler(engine::ShareResponseState state, int platType, engine::Dictionary* error) {
  (void)platType;
  (void)error;
  if (state == engine::kShareResponseSuccess)
    engine::engineLog(engine::kLogInfo, "授权成功");
  else if (state == engine::kShareResponseFail)
    engine::engineLog(engine::kLogInfo, "授权失败");
}

void getUserResultHandler(engine::ShareResponseState state, int platType,
                          engine::Dictionary* userInfo, engine::Dictionary* error) {
  (void)platType;
  (void)error;
  if (state != engine::kShareResponseSuccess || !userInfo) return;
  // A standard exception from the walk ends here and does not reach the caller; lines already
  // logged stay.
  try {
    for (const auto& entry : userInfo->stringEntries())
      engine::engineLog(engine::kLogInfo, "key = %s", entry.first.c_str());
    // Integer keys are held apart from the text keys and need their own format.
    for (const auto& entry : userInfo->intEntries())
      engine::engineLog(engine::kLogInfo, "key = %d", entry.first);
  } catch (const std::exception&) {
    engine::engineLog(engine::kLogError, "==============error");
  }
}
