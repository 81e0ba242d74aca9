#pragma once
// Reading the scripts' global settings from native code (the state of the
// engine's default script engine; main thread). Each read leaves the script
// stack as it found it and answers false when the value is missing or of
// another kind. Numbers are cut toward zero and saturated like the script
// modules' integer arguments (engine::script::toInteger).
#include <cstddef>
#include <cstdint>
#include <string>

namespace qzapp {

bool globalText(const char* szName, std::string& sOut);
bool globalInteger(const char* szName, int64_t& nOut);
// A 32-bit integer (saturated to its range).
bool globalInt32(const char* szName, int32_t& nOut);
// Any value: false and nil are false, everything else true.
bool globalBool(const char* szName);
// The text field szField of the global table szTable.
bool tableText(const char* szTable, const char* szField, std::string& sOut);

// The length of the longest start of the UTF-8 text of nLen bytes that
// fits in nMax bytes and ends at a character boundary (a byte whose two top
// bits are not 10 starts a character).
size_t cutAtCharacter(const char* szText, size_t nLen, size_t nMax);

}  // namespace qzapp
