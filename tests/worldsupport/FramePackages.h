#pragma once
// Animation package entries for the world tests: n frames of w x h pixels,
// frame k all of colour frameColour(k), so the frame shown is visible in
// pixels. An MDP entry is read on the main thread when it is asked for; an
// MPK entry is read on the file worker and its frames arrive through the
// texture upload of a later engine frame, with a real core event 1.
//
//   worldtest::writeFrames(m_Dir, "skilleffect", 12, 10, true);
//   worldtest::registerPackage("skilleffect", true);
//   MDPFrameCache* c = resources().getMDPMovie("skilleffect", 12);  // loading
//   framesUntil([&] { return c->getLoadComplete(); });
#include <string>

class QZTempDir;

namespace worldtest {

struct Colour {
  int r, g, b;
};
Colour frameColour(int k);

// Writes "<name>/<entry, 5 digits>.mdp" (or ".mpk") under the folder.
void writeFrames(const QZTempDir& dir, const std::string& name, int entry, int n, bool mpk,
                 int w = 8, int h = 8);
// Registers the package with the resource manager: MPK packages on the file
// worker, MDP packages on the main thread.
void registerPackage(const std::string& name, bool mpk);
void unregisterPackage(const std::string& name);

}  // namespace worldtest
