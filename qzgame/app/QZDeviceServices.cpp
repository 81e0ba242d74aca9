/*
 * Fetches device facts through static Java methods and returns them as plain C values. Text goes
 * through deviceText into a static buffer of the calling function, cut by copyTextCut; the memory
 * figures go through lowWord. A failed call falls back to an empty text, 0 or false, so callers
 * cannot tell it from a genuine result of that value.
 */
#include "qzgame/app/QZDeviceServices.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/jni/JavaBridge.h"

namespace {

constexpr const char* kDevices = "com/dovrant/kelmcommon/DevicesMgr";
constexpr const char* kTextSignature = "()Ljava/lang/String;";

// The device text of one method in the given buffer.
template <int Size>
const char* deviceText(char (&buffer)[Size], const char* method) {
  std::string text;
  if (!engine::JavaBridge::callStaticString(&text, kDevices, method, kTextSignature)) text.clear();
  return copyTextCut(buffer, Size, text.c_str());
}

int lowWord(const char* method) {
  int64_t value = 0;
  if (!engine::JavaBridge::callStaticLong(&value, kDevices, method, "()J")) return 0;
  // Keeps the low 32 bits and reads them as signed: 3000000000 becomes -1294967296, and 4294967301
  // becomes 5.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

char* copyTextCut(char* out, int size, const char* text) {
  // Without room for even the terminator, out is left untouched.
  if (size <= 0) return out;
  size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<size_t>(size - 1)) {
    // With size 4, "ab" followed by a two-byte character has 4 bytes; n starts at 3, on the second
    // byte of that character, and steps back to 2, leaving "ab".
    n = static_cast<size_t>(size - 1);
    // Back to the start of the character that would be split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
  return out;
}

const char* getVersionName() {
  static char s_buffer[32];
  return deviceText(s_buffer, "getVersionName");
}

// Each expansion has its own buffer, so results of different functions can be held side by side.
// The function's name doubles as the Java method's name, so renaming one changes the lookup.
#define QZ_DEVICE_TEXT(name)            \
  const char* name() {                  \
    static char s_buffer[64];           \
    return deviceText(s_buffer, #name); \
  }
QZ_DEVICE_TEXT(getAppName)
QZ_DEVICE_TEXT(getSystemVersion)
QZ_DEVICE_TEXT(getDeviceModel)
QZ_DEVICE_TEXT(getDeviceImei)
QZ_DEVICE_TEXT(getLocalIpAddress)
QZ_DEVICE_TEXT(getLocalMacAddress)
QZ_DEVICE_TEXT(getClipboard)
QZ_DEVICE_TEXT(getRegion)
QZ_DEVICE_TEXT(getApkFileName)
#undef QZ_DEVICE_TEXT

bool getNetWorkState() {
  bool value = false;
  return engine::JavaBridge::callStaticBoolean(&value, kDevices, "getNetWorkState", "()Z") && value;
}

int getNetType() {
  int32_t value = 0;
  return engine::JavaBridge::callStaticInt(&value, kDevices, "getNetType", "()I") ? value : 0;
}

int getAvailMem() {
  return lowWord("getAvailMem");
}

int getUseMem() {
  return lowWord("getUseMem");
}

void sendMessageToJ(int id, const char* text, bool flag) {
  JNIEnv* env = engine::JavaBridge::getEnv();
  if (!env) return;
  engine::LocalText jText(env, text ? text : "");
  engine::JavaBridge::callStaticVoid("com/dovrant/kelmcommon/GameHandler", "sendMsg",
                                     "(ILjava/lang/String;Z)V", static_cast<jint>(id), jText.get(),
                                     static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
}
