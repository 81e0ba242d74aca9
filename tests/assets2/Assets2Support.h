// Helpers of the package tests: a GL view, frames of the engine's scheduler,
// bounded waits, package files written into a resource folder, and a count
// of QZ_MDP_LOAD_COMPLETE events.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PackageWriter.h"

namespace assets2test {

// Shared view, event table, search path `resources` and writable folder.
void setUp(const std::string& resources, const std::string& writable);
// One engine frame: scheduler (uploads, HTTP poll) and the event bus.
void frame();
// Runs frames until `done` or about five seconds.
bool frameUntil(const std::function<bool()>& done, int ms = 10000);
int loadEvents();
void resetLoadEvents();

// A small MPK atlas with frames named walk_10, walk_2, walk_1 (8x8 each in
// a 16x16 picture).
QZMpkSpec walkAtlas(uint32_t version = 0x000A000D, bool webp = true, bool scrambled = true);
// An MDP file of `frames` 4x4 PNG frames with offsets (k, k + 1).
std::string mdpFile(int frames);

bool writeFile(const std::string& path, const std::string& bytes);

}  // namespace assets2test
