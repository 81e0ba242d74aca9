/*
 * Records sharing calls as text and plays results back to the handlers that wait for them.
 * authorize and getUserInfo store one handler per platform; deliverAuthResult and
 * deliverUserResult later look it up, turn the JSON texts into dictionaries and call it. A result
 * for a platform without a waiting handler is refused, so the request has to come first.
 * Everything lives in one State object shared by the static methods until reset replaces it.
 */
#include "platform/share/ShareSDK.h"

#include <cstring>
#include <map>

#include "platform/engine/Array.h"
#include "platform/engine/Dictionary.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonDocument.h"
#include "platform/engine/Number.h"
#include "platform/engine/String.h"

namespace engine {

namespace {

struct State {
  std::vector<ShareSDK::Call> calls;
  std::map<int, bool> authorised;
  // One handler per platform: a second authorize before the answer replaces the first handler.
  std::map<int, ShareAuthResultHandler> authWaiting;
  std::map<int, ShareGetUserResultHandler> userWaiting;
  bool opened = false;
};

State& state() {
  static State s;
  return s;
}

// Lists the keys without their values, string keys before integer ones. An empty dictionary gives
// {} and a missing one gives null, so the two can be told apart in a record.
std::string keysOf(Dictionary* d) {
  if (!d) return "null";
  std::string out = "{";
  // A length above 1 means that a key already follows the brace, so a comma is due; the second
  // loop carries on by the same test.
  for (const auto& e : d->stringEntries()) out += (out.size() > 1 ? "," : "") + e.first;
  for (const auto& e : d->intEntries())
    out += (out.size() > 1 ? "," : "") + std::to_string(e.first);
  return out + "}";
}

std::string typesOf(Array* a) {
  if (!a) return "null";
  std::string out = "[";
  for (unsigned int i = 0; i < a->count(); ++i) {
    Object* o = a->objectAtIndex(i);
    // An element that is not an Integer shows as ?, so 6 followed by a string gives [6,?].
    const Integer* n = dynamic_cast<const Integer*>(o);
    out += (i ? "," : "") + (n ? std::to_string(n->getValue()) : std::string("?"));
  }
  return out + "]";
}

void record(const char* name, const std::string& args) {
  state().calls.push_back({name, args});
}

// Declared ahead because the two converters call each other.
Object* valueFromJson(const JsonValue& v, int depth);

Dictionary* objectFromJson(const JsonValue& v, int depth) {
  Dictionary* d = Dictionary::create();
  for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
    Object* value = valueFromJson(m->value, depth + 1);
    // A JSON null only leaves its key out, but a container that came back null passed the depth
    // limit, and that fails every level up to the root.
    if (!value && (m->value.IsObject() || m->value.IsArray())) return nullptr;  // too deep
    if (value) d->setObject(value, std::string(m->name.GetString(), m->name.GetStringLength()));
  }
  return d;
}

// Null for JSON null, and for an object or array nested past the limit.
Object* valueFromJson(const JsonValue& v, int depth) {
  // The root has depth 1, so 16 nested containers pass and the 17th is refused.
  if ((v.IsObject() || v.IsArray()) && depth > ShareSDK::kMaxJsonDepth) return nullptr;
  if (v.IsString()) return String::create(std::string(v.GetString(), v.GetStringLength()));
  if (v.IsBool()) return Integer::create(v.GetBool() ? 1 : 0);
  // Tested before IsNumber, which holds for ints as well: 7 becomes an Integer, while 3000000000
  // does not fit an int and becomes a Double.
  if (v.IsInt()) return Integer::create(v.GetInt());
  if (v.IsNumber()) return Double::create(v.GetDouble());
  if (v.IsObject()) return objectFromJson(v, depth);
  if (v.IsArray()) {
    Array* a = Array::create();
    for (auto it = v.Begin(); it != v.End(); ++it) {
      Object* value = valueFromJson(*it, depth + 1);
      if (!value && (it->IsObject() || it->IsArray())) return nullptr;
      // Nulls are dropped and later elements move down: [1,null,2] gives an array of two.
      if (value) a->addObject(value);
    }
    return a;
  }
  return nullptr;
}

Dictionary* resultDictionary(const char* text, const char* what) {
  if (!text) return nullptr;
  Dictionary* d = ShareSDK::dictionaryFromJson(text, std::strlen(text));
  if (!d) engineLog(kLogWarn, "ShareSDK: the %s result is not a JSON object it can read", what);
  return d;
}

// The handler waiting for the platform's answer; it keeps waiting after a
// "begin" state. Null (logged) when none waits.
template <typename Handler>
Handler takeWaiting(std::map<int, Handler>& waiting, int platType, int resultState,
                    const char* what) {
  auto it = waiting.find(platType);
  if (it == waiting.end() || !it->second) {
    engineLog(kLogWarn, "ShareSDK: no %s waits for platform %d", what, platType);
    return nullptr;
  }
  // Copied out first, since the erase invalidates the iterator. The entry is gone before the
  // handler runs, so a new request made inside the handler stays registered.
  Handler handler = it->second;
  if (resultState != kShareResponseBegin) waiting.erase(it);
  return handler;
}

}  // namespace

void ShareSDK::open(String* appKey, bool useAppTrusteeship) {
  // Records whether a key was given, not its text: a key with trusteeship on gives key,1.
  record("open", std::string(appKey ? "key" : "null") + "," + (useAppTrusteeship ? "1" : "0"));
  state().opened = true;
}

void ShareSDK::close() {
  record("close", "");
  state().opened = false;
}

void ShareSDK::setPlatformConfig(int platType, Dictionary* config) {
  record("setPlatformConfig", std::to_string(platType) + "," + keysOf(config));
}

void ShareSDK::authorize(int platType, ShareAuthResultHandler handler) {
  record("authorize", std::to_string(platType));
  state().authWaiting[platType] = handler;
}

void ShareSDK::cancelAuthorize(int platType) {
  record("cancelAuthorize", std::to_string(platType));
  // Takes back the authorisation only; a handler still waiting from authorize stays registered.
  state().authorised.erase(platType);
}

bool ShareSDK::hasAutorized(int platType) {
  // The question is recorded too, so asking adds an entry to what calls returns.
  record("hasAutorized", std::to_string(platType));
  return state().authorised.count(platType) != 0;
}

void ShareSDK::getUserInfo(int platType, ShareGetUserResultHandler handler) {
  record("getUserInfo", std::to_string(platType));
  state().userWaiting[platType] = handler;
}

void ShareSDK::shareContent(int platType, Dictionary* content) {
  record("shareContent", std::to_string(platType) + "," + keysOf(content));
}

void ShareSDK::showShareView(int platType, Dictionary* content) {
  record("showShareView", std::to_string(platType) + "," + keysOf(content));
}

void ShareSDK::showShareMenu(Array* platTypes, Dictionary* content) {
  record("showShareMenu", typesOf(platTypes) + "," + keysOf(content));
}

void ShareSDK::showShareMenu(Array* platTypes, Dictionary* content, const Point& anchor,
                             int arrowDirection) {
  char where[64];
  // Follows the shape of the shorter overload and appends the anchor and direction, as in
  // [6,10],{title},(10,20.5),4. Two %g numbers and an int stay well under 64 characters.
  snprintf(where, sizeof where, ",(%g,%g),%d", anchor.x, anchor.y, arrowDirection);
  record("showShareMenu", typesOf(platTypes) + "," + keysOf(content) + where);
}

bool ShareSDK::deliverAuthResult(int resultState, int platType, const char* errorJson) {
  ShareAuthResultHandler handler =
      takeWaiting(state().authWaiting, platType, resultState, "authorisation");
  if (!handler) return false;
  // Set before the handler runs, so that hasAutorized already answers true inside it. The other
  // states leave an earlier authorisation as it was.
  if (resultState == kShareResponseSuccess) state().authorised[platType] = true;
  handler(static_cast<ShareResponseState>(resultState), platType,
          resultDictionary(errorJson, "error"));
  return true;
}

bool ShareSDK::deliverUserResult(int resultState, int platType, const char* userJson,
                                 const char* errorJson) {
  ShareGetUserResultHandler handler =
      takeWaiting(state().userWaiting, platType, resultState, "user request");
  if (!handler) return false;
  handler(static_cast<ShareResponseState>(resultState), platType,
          resultDictionary(userJson, "user information"), resultDictionary(errorJson, "error"));
  return true;
}

Dictionary* ShareSDK::dictionaryFromJson(const char* text, size_t length) {
  if (!text) return nullptr;
  JsonDocument doc;
  if (!parseJson(doc, text, length) || !doc.IsObject()) return nullptr;
  return objectFromJson(doc, 1);
}

std::vector<ShareSDK::Call> ShareSDK::calls() {
  return state().calls;
}

void ShareSDK::reset() {
  state() = State();
}

}  // namespace engine
