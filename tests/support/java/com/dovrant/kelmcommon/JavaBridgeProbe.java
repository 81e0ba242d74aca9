package com.dovrant.kelmcommon;

/** Static methods the native bridge's tests call: values, texts and a throw. */
public final class JavaBridgeProbe {
  private static int touches;

  private JavaBridgeProbe() {}

  public static void touch() {
    touches++;
  }

  public static int touches() {
    return touches;
  }

  public static int add(int a, int b) {
    return a + b;
  }

  public static long twice(long value) {
    return value * 2;
  }

  public static float half(float value) {
    return value / 2;
  }

  public static boolean isEven(int value) {
    return value % 2 == 0;
  }

  public static String echo(String text) {
    return text;
  }

  public static String nothing() {
    return null;
  }

  /** UTF-16 units and code points of a text, as "units/points". */
  public static String measure(String text) {
    return text.length() + "/" + text.codePointCount(0, text.length());
  }

  public static String fromCodePoint(int codePoint) {
    return new String(Character.toChars(codePoint));
  }

  public static int fail(String message) {
    throw new IllegalStateException(message);
  }
}
