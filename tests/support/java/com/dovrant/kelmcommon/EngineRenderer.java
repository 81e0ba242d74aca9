package com.dovrant.kelmcommon;

/**
 * The engine's renderer as the shell's GL thread drives it: the natives of
 * libqzgame.so, called when the surface exists, once a frame, and when the
 * activity pauses and resumes.
 */
public final class EngineRenderer {
  private EngineRenderer() {}

  public static native void surfaceReady(int width, int height);

  public static native void stepFrame();

  public static native void enterBackground();

  public static native void enterForeground();
}
