#pragma once
// The engine's entry points for the shell (the Java renderer's natives wrap
// them; the demo host calls them): all on the GL thread, which then runs
// every frame, the scripts and the application.
namespace qzgame {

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
