#pragma once
// The data folder of a world fuzz harness: a quiet log, the folder as the
// engine's writable folder and search path, and an open map loaded from it.
//
//   static QZTempDir dir{"qzmyfuzz"};
//   worldtest::useFuzzFolder(dir);
//   worldtest::loadOpenMap(dir, 24, 24);
#include "tests/support/TempDir.h"

namespace worldtest {

void useFuzzFolder(const QZTempDir& dir);
// Writes an open map of w x h cells as "clientdata/map/fuzz.dkm" and loads
// it into the scene map.
void loadOpenMap(const QZTempDir& dir, int w, int h);

}  // namespace worldtest
