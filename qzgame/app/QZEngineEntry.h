#pragma once
// The engine's entry points for the shell (the Java renderer's natives wrap
// them; the demo host calls them): all on the GL thread, which then runs
// every frame, the scripts and the application.
#include <string>

namespace qzgame {

// The application's files, before the first surface: the package file the
// game's assets and start script are read from, and the writable folder
// (made when missing; a "/" is added when it lacks one). False, with the
// reason in sError and nothing changed, when the package cannot be opened or
// the folder cannot be made.
bool useApplicationFiles(const std::string& sPackage, const std::string& sWritable,
                         std::string& sError);

// The GL surface exists at width x height pixels. The first call sizes the
// view, makes the application delegate and runs it (launching the game);
// once the director has a view (the surface was made again after a pause)
// nothing happens.
void surfaceReady(int nWidth, int nHeight);
// One frame of the director at its animation interval.
void stepFrame();
// The delegate's background and foreground (nothing before surfaceReady).
void enterBackground();
void enterForeground();

}  // namespace qzgame
