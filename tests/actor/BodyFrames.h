// Body frames of the actor tests: an entry of a real animation package
// written into the data folder, and the frames an actor shows as the world
// clock advances.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/base/QZSingleton.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/BaseActor.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/TempDir.h"
#include "tests/worldsupport/WorldTestApp.h"

namespace actortest {

// Writes count 4 x 4 frames (frame k in pattern k) as entry `entry` of the
// package folder and registers the package.
inline void writeBodyFrames(const QZTempDir& folder, const char* package, int entry, int count) {
  std::vector<std::string> frames;
  std::vector<int16_t> offsets;
  for (int k = 0; k < count; ++k) {
    frames.push_back(QZPackageWriter::png(4, 4, QZPackageWriter::pattern(4, 4, true, k), true));
    offsets.insert(offsets.end(), {0, 0});
  }
  char name[64];
  snprintf(name, sizeof(name), "%s/%05d.mdp", package, entry);
  folder.write(name, QZPackageWriter::mdp(frames, offsets));
  QZSingleton<QZResourceManager>::get_instance().registerMDPResource(package, 0, 0);
}

// The frames shown at every 100 ms over the span, ticking the actor.
inline std::vector<int> framesOver(worldtest::WorldTestApp& app, BaseActor* a, uint32_t ms) {
  std::vector<int> shown;
  for (uint32_t t = 0; t < ms; t += 100) {
    app.advanceWorldTime(100);
    a->tick(app.getWorldTime());
    shown.push_back(a->getBodyAnima()->getFrameIndex());
  }
  return shown;
}

}  // namespace actortest
