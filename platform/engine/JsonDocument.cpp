/*
 * Turns JSON text into a rapidjson document and reads members from it by key. The lookups all go
 * through member(), which answers null for a null key, an absent key or a value that is not an
 * object; each typed getter then tests the value's kind before reading it, since rapidjson asserts
 * on a mismatch.
 */
#include "platform/engine/JsonDocument.h"

#include <rapidjson/error/en.h>

#include <cmath>
#include <limits>

#include "platform/engine/EngineLog.h"

namespace engine {

bool parseJson(JsonDocument& document, const char* text, size_t length) {
  if (!text) {
    // Parse is not reached here, so a reused document has to be emptied explicitly.
    document.SetNull();
    return false;
  }
  // Iterative: a deeply nested document must not exhaust the stack.
  document.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(text, length);
  // Parsing stops after the first complete root value, so text behind it is no error: {} x reads
  // as an empty object.
  if (document.HasParseError()) {
    engineLog(kLogError, "json: %s at offset %zu",
              rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
    document.SetNull();
    return false;
  }
  return true;
}

namespace json {

const JsonValue* member(const JsonValue& object, const char* key) {
  if (!key || !object.IsObject()) return nullptr;
  JsonValue::ConstMemberIterator it = object.FindMember(key);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

bool hasKey(const JsonValue& object, const char* key) {
  // A key whose value is JSON null counts as present.
  return member(object, key) != nullptr;
}

const JsonValue* getSubDictionary(const JsonValue& object, const char* key) {
  const JsonValue* v = member(object, key);
  return (v && v->IsObject()) ? v : nullptr;
}

int getIntValue(const JsonValue& object, const char* key, int defaultValue) {
  const JsonValue* v = member(object, key);
  if (!v) return defaultValue;
  if (v->IsInt()) return v->GetInt();
  if (v->IsNumber()) {
    // Reached by fractions and by integers too wide for int: 2.9 gives 2, 3000000000 gives
    // 2147483647.
    double d = v->GetDouble();  // cut toward zero, kept inside int
    // NaN alone differs from itself, and converting it to int would be undefined.
    if (!(d == d)) return defaultValue;
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
      return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
      return std::numeric_limits<int>::min();
    return static_cast<int>(d);
  }
  return defaultValue;
}

float getFloatValue(const JsonValue& object, const char* key, float defaultValue) {
  const JsonValue* v = member(object, key);
  if (!v || !v->IsNumber()) return defaultValue;
  // Beyond the float range (or not finite) reads as the default.
  const float f = static_cast<float>(v->GetDouble());
  // Overflow is not clamped as in getIntValue: 1e39 gives defaultValue.
  return std::isfinite(f) ? f : defaultValue;
}

bool getBoolValue(const JsonValue& object, const char* key, bool defaultValue) {
  const JsonValue* v = member(object, key);
  return (v && v->IsBool()) ? v->GetBool() : defaultValue;
}

const char* getStringValue(const JsonValue& object, const char* key, const char* defaultValue) {
  const JsonValue* v = member(object, key);
  return (v && v->IsString()) ? v->GetString() : defaultValue;
}

unsigned int getArrayCount(const JsonValue& object, const char* key) {
  const JsonValue* v = member(object, key);
  return (v && v->IsArray()) ? v->Size() : 0;
}

const JsonValue* getArrayElement(const JsonValue& object, const char* key, unsigned int index) {
  const JsonValue* v = member(object, key);
  // The index is tested first because rapidjson's operator[] asserts on one out of range.
  if (!v || !v->IsArray() || index >= v->Size()) return nullptr;
  return &(*v)[index];
}

}  // namespace json
}  // namespace engine
