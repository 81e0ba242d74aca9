/*
 * Turns the command line into HostOptions: each option is declared with a target or a checking
 * function, the line is parsed, and then the options that depend on each other are checked. A
 * checking function stores its value and returns an empty string, or returns the complaint to
 * show. Several numbers go through locals because their type differs from the field's, and they
 * are copied over only after all checks have passed.
 */
#include "HostOptions.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tools/cli/QZCommandLine.h"

namespace qzhost {

namespace {

using Values = std::vector<std::string>;

// "WxH" with each side above 0 and at most 8192.
qzcli::QZCommandLine::Taker sizeOf(float* w, float* h) {
  // The two pointers are written during parse(), so their targets must still exist then. For
  // "800x480" the first strtod stops at the 'x' and the second must end with the text. Both sides
  // are stored together, so a bad size leaves the defaults as they were.
  return [w, h](const Values& v) {
    char* end = nullptr;
    const double a = std::strtod(v[0].c_str(), &end);
    if (end == v[0].c_str() || (*end != 'x' && *end != 'X')) return std::string("expected WxH");
    const char* second = end + 1;
    const double b = std::strtod(second, &end);
    if (end == second || *end != '\0') return std::string("expected WxH");
    // Written as a negated "all is well" test because strtod also reads "nan", for which every
    // comparison is false; this form refuses it.
    if (!(a > 0 && b > 0 && a <= 8192 && b <= 8192))
      return std::string("each side must be above 0 and at most 8192");
    *w = static_cast<float>(a);
    *h = static_cast<float>(b);
    return std::string();
  };
}

// Seconds above 0 and at most the bound.
qzcli::QZCommandLine::Taker secondsOf(float* out, double most) {
  return [out, most](const Values& v) {
    char* end = nullptr;
    const double s = std::strtod(v[0].c_str(), &end);
    if (end == v[0].c_str() || *end != '\0') return std::string("expected a number of seconds");
    // Negated for the same reason: "nan" is refused here, and "inf" by the bound that follows.
    if (!(s > 0)) return std::string("must be positive");
    if (s > most) return "must be at most " + std::to_string(int(most));
    *out = static_cast<float>(s);
    return std::string();
  };
}

// The path from the working folder when it is relative.
std::string absolute(const std::string& path) {
  // An empty path stays empty, since that means the option was not given. From the folder /work,
  // "./a" and "a" both become "/work/a"; in the root folder no second slash is added. If the
  // working folder cannot be read, the path is returned as it came.
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) return path;
  std::string whole = here;
  return whole + (whole.back() == '/' ? "" : "/") +
         (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

}  // namespace

int parseOptions(int argc, char** argv, HostOptions* o) {
  qzcli::QZCommandLine cli(
      argv[0],
      "Runs the director's loop on an offscreen view: a touch demo, the core or widget demo,\n"
      "or the game from its package. Touch script lines:\n"
      "  <frame> began|moved|ended|cancelled <id> <x> <y>   (points of the design resolution,\n"
      "                                the window the scripts lay out in, y down; not pixels)\n"
      "  <frame> tap <name>            (the middle of the shown widget of that name, however\n"
      "                                it was laid out: down on the frame, up on the next)\n"
      "  <frame> text <UTF-8 text> | <frame> backspace      (typed into the keyboard)\n"
      "  <frame> capture <file.png>                          (after the frame)\n"
      "  <frame> background | <frame> foreground             (the application's)\n"
      "The game's scripts may take captures of their own: QZHost_capture(\"file.png\").\n"
      "A capture showing the same picture as the capture before it is left out.");
  // Floats because sizeOf() also serves the design size; the cast at the end drops any fraction,
  // so 800.7 becomes 800.
  float width = float(o->width), height = float(o->height);
  cli.addValue("--size", "WxH", "the frame size in pixels", "800x480", sizeOf(&width, &height));
  cli.addValue("--design", "WxH", "the design resolution", "the frame size",
               sizeOf(&o->designWidth, &o->designHeight));
  // 0 marks --frames and --capture-every as not given, which no user value can imitate because
  // both ranges start at 1.
  long policy = o->policy, frames = 0, captureEvery = 0;
  cli.addNumber("--policy", "0|1|2",
                "how the design resolution fits the frame: 0 exact, 1 cover without borders, 2 "
                "show all",
                0, 2, "", &policy);
  cli.addNumber("--frames", "N", "run N frames", 1, 100000000, "", &frames, "40");
  cli.addValue("--seconds", "S", "run S seconds instead of a number of frames", "",
               secondsOf(&o->seconds, 86400));
  cli.addValue("--interval", "S", "the frame interval", "0.025", secondsOf(&o->interval, 10));
  bool fast = false;
  cli.addFlag("--fast", "do not sleep to the frame interval", &fast);
  cli.addText("--touches", "FILE", "the touch script", &o->touchScript);
  cli.addText("--capture", "FILE.png", "a capture after the last frame", &o->capturePath);
  cli.addValue(
      "--capture-every", "N PATTERN",
      "also a capture every N frames (of the core demo: frames of its animation playing, "
      "which ends it after 160), to PATTERN with %d for the count",
      "",
      [&](const Values& v) {
        // This option takes two values, the count and the pattern, and both are checked before
        // either is stored. The function refers to locals of parseOptions(), which holds because
        // parse() is called before they go out of scope.
        long n = 0;
        if (!qzcli::readNumber(v[0], 1, 100000000, &n))
          return std::string("expected a positive count of frames");
        if (v[1].find("%d") == std::string::npos) return std::string("the pattern needs %d");
        captureEvery = n;
        o->capturePattern = v[1];
        return std::string();
      },
      2);
  cli.addText("--core-demo", "SETTINGS", "run the core demo with this settings file", &o->coreDemo);
  cli.addFolder("--widgets", "run the widget demo of this folder", &o->widgets);
  cli.addText("--screen-script", "FILE.lua",
              "with --widgets: build the screen by this script, not the layout", &o->screenScript);
  cli.addText("--game", "PACKAGE.apk", "start the game from its application package", &o->game);
  cli.addText("--writable", "DIR", "the game's writable folder (made when missing)", &o->writable);
  cli.addFlag("--expect-login",
              "with --game: the run fails unless the game gets past its login (its player enters "
              "the world)",
              &o->expectLogin);
  const char* demos[] = {"--core-demo", "--widgets", "--game"};
  // b starts after a, so each pair is declared once: 0 with 1, 0 with 2, and 1 with 2.
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) cli.exclusive(demos[a], demos[b]);
  cli.exclusive("--frames", "--seconds");
  // A code of 0 or more ends the program with that code, as after --help or a wrong option; a
  // negative one means carry on.
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  // Checked after parsing, so the order in which the options were typed does not matter.
  if (cli.given("--game") && !cli.given("--writable"))
    return cli.fail("--game", "needs --writable DIR");
  if (cli.given("--expect-login") && !cli.given("--game"))
    return cli.fail("--expect-login", "goes with --game PACKAGE.apk");
  if (cli.given("--screen-script") && !cli.given("--widgets"))
    return cli.fail("--screen-script", "goes with --widgets DIR");
  o->width = static_cast<int>(width);
  o->height = static_cast<int>(height);
  o->policy = static_cast<int>(policy);
  o->frames = static_cast<int>(frames);
  o->captureEvery = static_cast<int>(captureEvery);
  o->realTime = !fast;
  // The game's folders are the engine's search and writable paths, which
  // it joins with names as they are: relative ones are made whole here.
  o->game = absolute(o->game);
  o->writable = absolute(o->writable);
  // The default of 40 applies only when neither limit was given. With --seconds the frame count
  // stays 0, which tells the caller to run by time.
  if (o->frames == 0 && o->seconds == 0) o->frames = 40;
  return -1;
}

}  // namespace qzhost
