#include "HostOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qzhost {

namespace {

bool parseSize(const char* text, float* w, float* h) {
  char* end = nullptr;
  double a = std::strtod(text, &end);
  if (!end || (*end != 'x' && *end != 'X')) return false;
  double b = std::strtod(end + 1, &end);
  if (!end || *end != '\0' || a <= 0 || b <= 0 || a > 8192 || b > 8192) return false;
  *w = static_cast<float>(a);
  *h = static_cast<float>(b);
  return true;
}

}  // namespace

void printUsage() {
  std::fprintf(
      stderr,
      "usage: qzhost [--size WxH] [--design WxH] [--policy 0|1|2] [--frames N | --seconds S]\n"
      "              [--interval S] [--fast] [--touches FILE] [--capture FILE.png]\n"
      "              [--capture-every N PATTERN%%d.png] [--core-demo SETTINGS]\n"
      "              [--world-demo SETTINGS]\n"
      "              [--widgets DIR [--screen-script FILE.lua]]\n"
      "              [--game PACKAGE.apk --writable DIR]\n"
      "Runs the director's loop on an offscreen view. Touch script lines:\n"
      "  <frame> began|moved|ended|cancelled <id> <x> <y>   (view points, y down)\n"
      "  <frame> text <UTF-8 text> | <frame> backspace      (typed into the keyboard)\n"
      "  <frame> capture <file.png>                          (after the frame)\n"
      "  <frame> background | <frame> foreground             (the application's)\n");
}

bool parseOptions(int argc, char** argv, HostOptions* o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto next = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "qzhost: %s needs %s\n", arg.c_str(), what);
        return nullptr;
      }
      return argv[++i];
    };
    const char* value = nullptr;
    if (arg == "--size") {
      float w = 0, h = 0;
      if (!(value = next("WxH")) || !parseSize(value, &w, &h)) return false;
      o->width = static_cast<int>(w);
      o->height = static_cast<int>(h);
    } else if (arg == "--design") {
      if (!(value = next("WxH")) || !parseSize(value, &o->designWidth, &o->designHeight))
        return false;
    } else if (arg == "--policy") {
      if (!(value = next("0, 1 or 2"))) return false;
      o->policy = std::atoi(value);
      if (o->policy < 0 || o->policy > 2) return false;
    } else if (arg == "--frames") {
      if (!(value = next("a count"))) return false;
      o->frames = std::atoi(value);
      if (o->frames <= 0) return false;
    } else if (arg == "--seconds") {
      if (!(value = next("seconds"))) return false;
      o->seconds = static_cast<float>(std::atof(value));
      if (o->seconds <= 0) return false;
    } else if (arg == "--interval") {
      if (!(value = next("seconds"))) return false;
      o->interval = static_cast<float>(std::atof(value));
      if (o->interval <= 0 || o->interval > 10) return false;
    } else if (arg == "--fast") {
      o->realTime = false;
    } else if (arg == "--touches") {
      if (!(value = next("a file"))) return false;
      o->touchScript = value;
    } else if (arg == "--capture") {
      if (!(value = next("a file"))) return false;
      o->capturePath = value;
    } else if (arg == "--capture-every") {
      const char* count = next("a count");
      if (!count || !(value = next("a pattern"))) return false;
      o->captureEvery = std::atoi(count);
      o->capturePattern = value;
      if (o->captureEvery <= 0 || o->capturePattern.find("%d") == std::string::npos) return false;
    } else if (arg == "--core-demo") {
      if (!(value = next("a settings file"))) return false;
      o->coreDemo = value;
    } else if (arg == "--world-demo") {
      if (!(value = next("a settings file"))) return false;
      o->worldDemo = value;
    } else if (arg == "--widgets") {
      if (!(value = next("a folder"))) return false;
      o->widgets = value;
    } else if (arg == "--screen-script") {
      if (!(value = next("a script"))) return false;
      o->screenScript = value;
    } else if (arg == "--game") {
      if (!(value = next("an application package"))) return false;
      o->game = value;
    } else if (arg == "--writable") {
      if (!(value = next("a folder"))) return false;
      o->writable = value;
    } else if (arg == "--help" || arg == "-h") {
      return false;
    } else {
      std::fprintf(stderr, "qzhost: unknown option %s\n", arg.c_str());
      return false;
    }
  }
  if (int(!o->coreDemo.empty()) + int(!o->widgets.empty()) + int(!o->worldDemo.empty()) +
          int(!o->game.empty()) >
      1) {
    std::fprintf(stderr,
                 "qzhost: --core-demo, --world-demo, --widgets and --game: one demo at a time\n");
    return false;
  }
  if (!o->game.empty() && o->writable.empty()) {
    std::fprintf(stderr, "qzhost: --game needs --writable DIR\n");
    return false;
  }
  if (o->frames == 0 && o->seconds == 0) o->frames = 40;
  return true;
}

}  // namespace qzhost
