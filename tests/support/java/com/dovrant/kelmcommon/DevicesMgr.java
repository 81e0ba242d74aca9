package com.dovrant.kelmcommon;

import java.util.HashMap;
import java.util.HashSet;
import java.util.Map;
import java.util.Set;

/**
 * The device information the shell gives the game. Answers are set by the
 * tests: a text (null included) or number per method, or a method that throws.
 */
public final class DevicesMgr {
  private static final Map<String, String> texts = new HashMap<>();
  private static final Map<String, Long> numbers = new HashMap<>();
  private static final Set<String> throwing = new HashSet<>();
  private static final Map<String, Integer> calls = new HashMap<>();

  private DevicesMgr() {}

  public static void answer(String method, String text) {
    texts.put(method, text);
  }

  public static void answerNumber(String method, long value) {
    numbers.put(method, value);
  }

  public static void throwFrom(String method, boolean on) {
    if (on) {
      throwing.add(method);
    } else {
      throwing.remove(method);
    }
  }

  public static void reset() {
    texts.clear();
    numbers.clear();
    throwing.clear();
    calls.clear();
  }

  public static int calls(String method) {
    return calls.getOrDefault(method, 0);
  }

  private static String text(String method) {
    calls.merge(method, 1, Integer::sum);
    if (throwing.contains(method)) {
      throw new IllegalStateException(method + " failed");
    }
    return texts.getOrDefault(method, method + "-value");
  }

  private static long number(String method) {
    calls.merge(method, 1, Integer::sum);
    if (throwing.contains(method)) {
      throw new IllegalStateException(method + " failed");
    }
    return numbers.getOrDefault(method, 0L);
  }

  public static String getVersionName() {
    return text("getVersionName");
  }

  public static String getAppName() {
    return text("getAppName");
  }

  public static String getSystemVersion() {
    return text("getSystemVersion");
  }

  public static String getDeviceModel() {
    return text("getDeviceModel");
  }

  public static boolean getNetWorkState() {
    return number("getNetWorkState") != 0;
  }

  public static int getNetType() {
    return (int) number("getNetType");
  }

  public static String getDeviceImei() {
    return text("getDeviceImei");
  }

  public static String getLocalIpAddress() {
    return text("getLocalIpAddress");
  }

  public static String getLocalMacAddress() {
    return text("getLocalMacAddress");
  }

  public static String getClipboard() {
    return text("getClipboard");
  }

  public static String getRegion() {
    return text("getRegion");
  }

  public static String getApkFileName() {
    return text("getApkFileName");
  }

  public static long getAvailMem() {
    return number("getAvailMem");
  }

  public static long getUseMem() {
    return number("getUseMem");
  }
}
