// The sharing SDK's native wrapper as this build has it: a stand-in that
// records every call, remembers which platforms were authorised and hands
// results to the result handlers the way the shell's SDK does, with a
// state, the platform type and JSON texts (user information, error) turned
// into dictionaries of String, Integer and Double (nested objects become
// dictionaries, arrays become arrays).
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Geometry.h"

namespace engine {

class Array;
class Dictionary;
class String;

enum ShareResponseState {
  kShareResponseBegin = 0,
  kShareResponseSuccess = 1,
  kShareResponseFail = 2,
  kShareResponseCancel = 3,
};

typedef void (*ShareAuthResultHandler)(ShareResponseState state, int platType, Dictionary* error);
typedef void (*ShareGetUserResultHandler)(ShareResponseState state, int platType,
                                          Dictionary* userInfo, Dictionary* error);

class ShareSDK {
 public:
  // Deepest nesting of a result's JSON; deeper results give no dictionary.
  static constexpr int kMaxJsonDepth = 16;

  struct Call {
    std::string name;  // the member called
    std::string args;  // its arguments as text ("6", "6,{title,url}", ...)
  };

  static void open(String* appKey, bool useAppTrusteeship);
  static void close();
  static void setPlatformConfig(int platType, Dictionary* config);
  static void authorize(int platType, ShareAuthResultHandler handler);
  static void cancelAuthorize(int platType);
  static bool hasAutorized(int platType);
  static void getUserInfo(int platType, ShareGetUserResultHandler handler);
  static void shareContent(int platType, Dictionary* content);
  static void showShareView(int platType, Dictionary* content);
  static void showShareMenu(Array* platTypes, Dictionary* content);
  static void showShareMenu(Array* platTypes, Dictionary* content, const Point& anchor,
                            int arrowDirection);

  // The shell's side: the answer to the last authorize / getUserInfo of the
  // platform reaches its handler (a success authorises the platform). JSON
  // that is not an object, does not parse or nests too deep gives a null
  // dictionary (logged). False when no handler waits for that platform.
  static bool deliverAuthResult(int state, int platType, const char* errorJson);
  static bool deliverUserResult(int state, int platType, const char* userJson,
                                const char* errorJson);

  // A JSON object as a dictionary (autoreleased), or null (logged).
  static Dictionary* dictionaryFromJson(const char* text, size_t length);

  static std::vector<Call> calls();
  // Forgets the calls, the authorisations and the waiting handlers.
  static void reset();
};

}  // namespace engine
