package com.dovrant.kelmcommon;

import java.util.ArrayList;
import java.util.List;

/** The shell's handler of the game's messages: records each one. */
public final class GameHandler {
  private static final List<String> messages = new ArrayList<>();

  private GameHandler() {}

  public static synchronized void sendMsg(int id, String text, boolean flag) {
    messages.add(id + "|" + text + "|" + flag + "|" + text.length() + "/"
        + text.codePointCount(0, text.length()));
  }

  /** The messages received, one a line ("id|text|flag|units/points"), then forgotten. */
  public static synchronized String take() {
    String all = String.join("\n", messages);
    messages.clear();
    return all;
  }
}
