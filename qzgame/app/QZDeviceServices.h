#pragma once
// What the scripts learn of the device, from the Java shell's static methods
// of com/dovrant/kelmcommon/DevicesMgr, and the one message channel to
// com/dovrant/kelmcommon/GameHandler. Main thread, on the calling thread's
// JNI environment.
//
// A text result lives in a buffer of its function, valid until the same
// function is called again: 32 bytes for the version name, 64 for the others,
// cut at a character boundary. Without the Java machine, or when the method
// is missing or throws, a text is empty and a number 0 (false).

const char* getVersionName();
const char* getAppName();
const char* getSystemVersion();
const char* getDeviceModel();
bool getNetWorkState();
int getNetType();
const char* getDeviceImei();
const char* getLocalIpAddress();
const char* getLocalMacAddress();
const char* getClipboard();
const char* getRegion();
const char* getApkFileName();
// The low 32 bits of the shell's number, signed.
int getAvailMem();
int getUseMem();

// GameHandler.sendMsg(id, text, flag); nothing happens without the method.
void sendMessageToJ(int id, const char* text, bool flag);

// Copies text into a buffer of `size` bytes, cut so that no UTF-8 character
// is split, always terminated. Returns out.
char* copyTextCut(char* out, int size, const char* text);
