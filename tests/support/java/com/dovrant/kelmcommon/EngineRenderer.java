package com.dovrant.kelmcommon;

/**
 * The engine's renderer as the shell's GL thread drives it: the natives of
 * libqzgame.so, called with the application's files before the first
 * surface, when the surface exists, once a frame, and when the activity
 * pauses and resumes.
 */
public final class EngineRenderer {
  private EngineRenderer() {}

  /** The package file and the writable folder; false when either is unusable (logged). */
  public static native boolean setApplicationFiles(String packageFile, String writableFolder);

  public static native void surfaceReady(int width, int height);

  public static native void stepFrame();

  public static native void enterBackground();

  public static native void enterForeground();
}
