// The JSON document of layout files (rapidjson) and lookups with defaults:
// a missing key, or a value of another kind, reads as the default.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>

namespace engine {

typedef rapidjson::Document JsonDocument;
typedef rapidjson::Value JsonValue;

// Parses text of the given length (no terminator needed). False with a log
// line on a syntax error; the document then holds no value. Parsed
// iteratively, so nesting depth costs heap, not stack.
bool parseJson(JsonDocument& document, const char* text, size_t length);

namespace json {

bool hasKey(const JsonValue& object, const char* key);
// The member, or null when absent or when object is not an object.
const JsonValue* member(const JsonValue& object, const char* key);
// An object member, or null.
const JsonValue* getSubDictionary(const JsonValue& object, const char* key);
int getIntValue(const JsonValue& object, const char* key, int defaultValue = 0);
// A number that is not finite as a float reads as the default.
float getFloatValue(const JsonValue& object, const char* key, float defaultValue = 0.f);
bool getBoolValue(const JsonValue& object, const char* key, bool defaultValue = false);
// Null (no string) by default; valid while the document lives.
const char* getStringValue(const JsonValue& object, const char* key,
                           const char* defaultValue = nullptr);
// Length of an array member, 0 when there is none.
unsigned int getArrayCount(const JsonValue& object, const char* key);
// The index-th element of an array member, or null.
const JsonValue* getArrayElement(const JsonValue& object, const char* key, unsigned int index);

}  // namespace json
}  // namespace engine
