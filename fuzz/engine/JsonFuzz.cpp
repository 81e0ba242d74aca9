// Layout JSON text: parsing and the lookups with defaults on any input.
#include <cstdint>

#include "platform/engine/JsonDocument.h"
#include "platform/log/SystemLog.h"

// Walks a parsed document from the root through widgetTree to its options and children, going
// deeper only where a lookup returned a value, so absent keys end that branch early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SystemLog::set_echo(false), true);
  (void)quiet;
  engine::JsonDocument doc;
  if (!engine::parseJson(doc, reinterpret_cast<const char*>(data), size)) return 0;
  using namespace engine::json;
  getFloatValue(doc, "designWidth");
  getIntValue(doc, "designHeight");
  getStringValue(doc, "version");
  if (const engine::JsonValue* tree = getSubDictionary(doc, "widgetTree")) {
    getStringValue(*tree, "classname");
    if (const engine::JsonValue* options = getSubDictionary(*tree, "options")) {
      getBoolValue(*options, "visible");
      getIntValue(*options, "colorR", 255);
    }
    // The cap bounds the work for one input: with 40 children, indexes 0 to 15 are read. A null
    // element is skipped.
    for (unsigned int i = 0; i < getArrayCount(*tree, "children") && i < 16; ++i) {
      if (const engine::JsonValue* child = getArrayElement(*tree, "children", i))
        getStringValue(*child, "classname");
    }
  }
  return 0;
}
