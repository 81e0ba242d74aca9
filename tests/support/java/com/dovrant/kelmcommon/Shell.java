package com.dovrant.kelmcommon;

/**
 * The game's shell in short: loads libqzgame.so, starts the renderer on its
 * own GL thread and drives it, as the activity and its renderer would.
 *
 * <p>As a program: {@code Shell WIDTH HEIGHT FRAMES [PACKAGE WRITABLE]}
 * loads the library by name (System.loadLibrary("qzgame") through
 * java.library.path), hands it the game's package file and writable folder
 * when given, makes the surface, steps FRAMES frames, asks the scripts for
 * their spid and a greeting, goes to the background and back for a few
 * frames each, and prints what it did. Tests call the static methods from
 * their own thread instead.
 */
public final class Shell {
  private Shell() {}

  /** Loads the library from a full path (a test's copy of it). */
  public static void load(String path) {
    System.load(path);
  }

  /** The application's files, as the activity knows them; throws when unusable. */
  public static void files(String packageFile, String writableFolder) {
    if (!EngineRenderer.setApplicationFiles(packageFile, writableFolder)) {
      throw new IllegalStateException("cannot use " + packageFile + " and " + writableFolder);
    }
  }

  public static void surfaceCreated(int width, int height) {
    EngineRenderer.surfaceReady(width, height);
  }

  public static void frames(int count) {
    for (int i = 0; i < count; i++) {
      EngineRenderer.stepFrame();
    }
  }

  public static void pause() {
    EngineRenderer.enterBackground();
  }

  public static void resume() {
    EngineRenderer.enterForeground();
  }

  public static void main(String[] args) throws InterruptedException {
    final int width = args.length > 0 ? Integer.parseInt(args[0]) : 800;
    final int height = args.length > 1 ? Integer.parseInt(args[1]) : 480;
    final int frames = args.length > 2 ? Integer.parseInt(args[2]) : 20;
    System.loadLibrary("qzgame");
    if (args.length > 4 && !EngineRenderer.setApplicationFiles(args[3], args[4])) {
      System.out.println("shell: cannot use the package " + args[3] + " with the writable folder " + args[4]);
      System.exit(1);
    }
    final int[] done = new int[1];
    final String[] answers = new String[2];
    Thread gl = new Thread(() -> {
      surfaceCreated(width, height);
      // The surface is made again after a pause: nothing starts twice.
      surfaceCreated(width, height);
      frames(frames);
      done[0] += frames;
      // What the shell asks the scripts, on the thread that runs them.
      answers[0] = PlatformMgr.getSPID();
      answers[1] = PlatformMgr.callLua("shellGreeting", "the shell");
      pause();
      frames(3);
      resume();
      frames(3);
      done[0] += 6;
    }, "GLThread");
    gl.start();
    gl.join();
    System.out.println("shell: surface " + width + " x " + height + ", " + done[0] + " frames");
    System.out.println("shell: getSPID " + answers[0] + ", callLua " + answers[1]);
  }
}
