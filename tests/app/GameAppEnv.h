#pragma once
// The game application of the application tests, started once per test
// executable as the shell starts it: a test application package (a real
// zip: "platform/preMain.lua" and the packaged store "platform/master.spk")
// opened by the engine's package file utilities, a temporary writable
// folder, then qzgame::surfaceReady(800, 480), which makes the delegate and
// the application and runs the start script.
//
// The start script records every call the native side makes into the
// scripts (AppPackage.h).
//
//   apptest::takeSeen();                       // the texts so far, emptied
//   apptest::framesUntil([] { return ...; });  // engine frames, bounded
#include <functional>
#include <string>
#include <vector>

#include "tests/app/AppPackage.h"

class QZGameApp;

namespace apptest {

QZGameApp* app();
// The test folder (removed at exit) and the writable folder inside it.
std::string folder();
std::string writable();
// The packages the tests switch between (AppPackage: writePackages).
std::string goodPackage();
std::string packageWithoutStore();
std::string packageWithBadStore();  // the store's bytes do not match its CRC

// Connects the application to a game server on 127.0.0.1 through the
// scripts' address (initial) and waits for the handshake; false when it
// never came. disconnect stops the client for good (no reconnecting).
bool connect(int nPort);
void disconnect();

// One engine frame (qzgame::stepFrame).
void frame();
// Frames (with a short sleep) until done(), at most about ten seconds.
bool framesUntil(const std::function<bool()>& done);

}  // namespace apptest
