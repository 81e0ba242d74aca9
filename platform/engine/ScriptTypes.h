// The script type names of the engine's own types, as the scripts and the
// bindings know them. Every binding module declares engine types under
// exactly these names.
#pragma once

namespace engine {
namespace script {

constexpr const char* kTypeObject = "Object";
constexpr const char* kTypeNode = "Node";
constexpr const char* kTypeLayer = "Layer";
constexpr const char* kTypeScene = "Scene";
constexpr const char* kTypeSprite = "Sprite";
constexpr const char* kTypeSpriteFrame = "SpriteFrame";
constexpr const char* kTypeSpriteBatchNode = "SpriteBatchNode";
constexpr const char* kTypeLabelTTF = "LabelTTF";
constexpr const char* kTypeLabelProtocol = "LabelProtocol";
constexpr const char* kTypeTouch = "Touch";
constexpr const char* kTypeEvent = "Event";
constexpr const char* kTypeTouchDelegate = "TouchDelegate";
constexpr const char* kTypeTexture2D = "Texture2D";
constexpr const char* kTypeArray = "Array";
constexpr const char* kTypeDictionary = "Dictionary";
constexpr const char* kTypeString = "String";
constexpr const char* kTypeInteger = "Integer";
constexpr const char* kTypeDouble = "Double";
constexpr const char* kTypePoint = "Point";
constexpr const char* kTypeSize = "Size";
constexpr const char* kTypeRect = "Rect";
constexpr const char* kTypeColor3B = "Color3B";
constexpr const char* kTypeColor4B = "Color4B";
constexpr const char* kTypeColor4F = "Color4F";
// The native member callback taking one engine object (the sender).
constexpr const char* kTypeSelector = "SEL_CallFuncO";
constexpr const char* kTypeGUIReader = "GUIReader";

// The expected-type text of a handler (script function) argument check.
constexpr const char* kTypeFunction = "LUA_FUNCTION";

}  // namespace script
}  // namespace engine
