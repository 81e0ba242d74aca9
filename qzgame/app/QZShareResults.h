#pragma once
// The result handlers given to the sharing SDK. They only write the results
// to the log: the user information's keys, never its values (they hold
// tokens and names).
#include "platform/share/ShareSDK.h"

// Success logs "授权成功", failure "授权失败"; other states log nothing.
void authResultHandler(engine::ShareResponseState state, int platType, engine::Dictionary* error);
// On success, one "key = ..." line per key of the user information, in the
// dictionary's key order.
void getUserResultHandler(engine::ShareResponseState state, int platType,
                          engine::Dictionary* userInfo, engine::Dictionary* error);
