package com.dovrant.kelmcommon;

/** The shell's way into the game's scripts: two natives of the game library. */
public final class PlatformMgr {
  private PlatformMgr() {}

  public static native String getSPID();

  public static native String callLua(String function, String argument);

  /** callLua from a new Java thread, as a shell thread other than the renderer would. */
  public static String callLuaOnOtherThread(String function, String argument)
      throws InterruptedException {
    final String[] result = new String[] {"(not called)"};
    Thread t = new Thread(() -> result[0] = callLua(function, argument), "shell-worker");
    t.start();
    t.join(10000);
    return result[0];
  }

  /** getSPID from a new Java thread. */
  public static String getSPIDOnOtherThread() throws InterruptedException {
    final String[] result = new String[] {"(not called)"};
    Thread t = new Thread(() -> result[0] = getSPID(), "shell-worker");
    t.start();
    t.join(10000);
    return result[0];
  }
}
