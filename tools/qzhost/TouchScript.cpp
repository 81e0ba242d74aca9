/*
 * Parses a text script of timed touches, typing and captures into a flat list, then replays that
 * list frame by frame. loadTouchScript keeps the file's order and sorts nothing, so the replay
 * functions scan the whole list for entries whose frame equals the one they are given.
 * injectTouches also writes to the list: a tap is stored without coordinates, and its place is
 * worked out from the running scene when its frame comes. writeCaptures is a pass of its own over
 * the same list, so that images can be taken after the frame's input has had its effect.
 */
#include "TouchScript.h"

#include "HostCaptures.h"

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/IMEDispatcher.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TouchDispatcher.h"
#include "qzgui/base/QZWidget.h"

namespace qzhost {

// Appends to the caller's vector without clearing it, and entries read before a bad line stay in
// it when the result is false.
bool loadTouchScript(const std::string& path, std::vector<ScriptedTouch>* touches) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "qzhost: %s: cannot read the touch script (%s)\n", path.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Counting '\r' as blank lets the empty lines of a file with Windows line ends pass.
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;  // blank or comment
    std::istringstream head(line);
    ScriptedTouch t{};
    std::string phase;
    if (!(head >> t.frame)) {
      std::fprintf(stderr, "qzhost: %s:%d: expected a frame number\n", path.c_str(), number);
      return false;
    }
    if (!(head >> phase) || t.frame < 0) {
      std::fprintf(stderr, "qzhost: %s:%d: expected <frame> <what> ...\n", path.c_str(), number);
      return false;
    }
    // Handled before comments are cut, so a '#' is typed like any other character. Only one
    // separating space goes: two spaces before "a#b" leave " a#b". A line with nothing after the
    // keyword gives an empty text.
    if (phase == "text") {
      // The rest of the line after one space, as typed.
      std::string rest;
      std::getline(head, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
      t.phase = ScriptedTouch::kText;
      t.text = rest;
      touches->push_back(t);
      continue;
    }
    // From here '#' ends the line even inside a word: "3 tap a#b" taps "a". Reading the frame and
    // keyword again moves this stream past them and drops a comment stuck to the keyword.
    size_t hash = line.find('#');
    std::istringstream fields(hash == std::string::npos ? line : line.substr(0, hash));
    fields >> t.frame >> phase;
    if (phase == "backspace" || phase == "background" || phase == "foreground") {
      t.phase = phase == "backspace"    ? ScriptedTouch::kBackspace
                : phase == "background" ? ScriptedTouch::kBackground
                                        : ScriptedTouch::kForeground;
      touches->push_back(t);
      continue;
    }
    if (phase == "tap") {
      // The widget's place is looked up when the tap begins; its end comes
      // right after it, on the next frame.
      if (!(fields >> t.text)) {
        std::fprintf(stderr, "qzhost: %s:%d: tap needs a widget's name\n", path.c_str(), number);
        return false;
      }
      // One line becomes two neighbouring entries: a tap on frame 10 gives a began on 10 and an
      // ended on 11. placeTap finds the second at index + 1, so the list must not be sorted or
      // have anything put between them. The name left in the began entry is what marks it as still
      // to be placed.
      t.id = 1;
      t.phase = ScriptedTouch::kBegan;
      touches->push_back(t);
      ++t.frame;
      t.phase = ScriptedTouch::kEnded;
      touches->push_back(t);
      continue;
    }
    if (phase == "capture") {
      if (!(fields >> t.text)) {
        std::fprintf(stderr, "qzhost: %s:%d: capture needs a file\n", path.c_str(), number);
        return false;
      }
      t.phase = ScriptedTouch::kCapture;
      touches->push_back(t);
      continue;
    }
    // The numbers are read before the phase is checked, so an unknown word without them gets this
    // message and not the one about the phase.
    if (!(fields >> t.id >> t.x >> t.y)) {
      std::fprintf(stderr, "qzhost: %s:%d: expected <frame> <phase> <id> <x> <y>\n", path.c_str(),
                   number);
      return false;
    }
    if (phase == "began")
      t.phase = ScriptedTouch::kBegan;
    else if (phase == "moved")
      t.phase = ScriptedTouch::kMoved;
    else if (phase == "ended")
      t.phase = ScriptedTouch::kEnded;
    else if (phase == "cancelled")
      t.phase = ScriptedTouch::kCancelled;
    else {
      std::fprintf(stderr, "qzhost: %s:%d: unknown phase %s\n", path.c_str(), number,
                   phase.c_str());
      return false;
    }
    touches->push_back(t);
  }
  return true;
}

namespace {

// The first shown widget of that name under the node, depth first.
QZGUI::QZWidget* shownWidget(engine::Node* node, const std::string& name) {
  // A hidden node ends the search of its whole branch, so a widget under a hidden parent is not
  // found even if it is visible itself. The null test also covers a missing running scene and
  // children that are not nodes.
  if (node == nullptr || !node->isVisible()) return nullptr;
  if (auto* widget = dynamic_cast<QZGUI::QZWidget*>(node); widget && widget->getName() == name)
    return widget;
  if (engine::Array* children = node->getChildren())
    for (unsigned i = 0; i < children->count(); ++i)
      if (QZGUI::QZWidget* found =
              shownWidget(dynamic_cast<engine::Node*>(children->objectAtIndex(i)), name))
        return found;
  return nullptr;
}

// A tap's point: the middle of its widget, in window points, y down.
bool placeTap(std::vector<ScriptedTouch>& touches, size_t began, int frame) {
  ScriptedTouch& t = touches[began];
  engine::Director* director = engine::Director::sharedDirector();
  QZGUI::QZWidget* widget = shownWidget(director->getRunningScene(), t.text);
  if (widget == nullptr) {
    std::fprintf(stderr, "qzhost: frame %d: no widget named %s on the screen to tap\n", frame,
                 t.text.c_str());
    return false;
  }
  const engine::Size& size = widget->getContentSize();
  const engine::Point middle =
      widget->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
  t.x = middle.x;
  // World space has y going up and the script has it going down, hence the flip: in a window 640
  // high, a middle at world y 600 becomes 40.
  t.y = director->getWinSize().height - middle.y;
  // Its end, the touch after it (see loadTouchScript), lifts the finger
  // where it went down.
  ScriptedTouch& end = touches[began + 1];
  end.x = t.x;
  end.y = t.y;
  std::printf("qzhost: frame %d, tap %s at (%.0f, %.0f)\n", frame, t.text.c_str(), t.x, t.y);
  return true;
}

}  // namespace

// Frames are matched exactly, so entries of a frame number that is never passed in are never sent.
// A tap without its widget makes the result false, but the rest of the frame still runs.
bool injectTouches(std::vector<ScriptedTouch>& touches, int frame) {
  engine::TouchDispatcher* dispatcher = engine::Director::sharedDirector()->getTouchDispatcher();
  bool ok = true;
  for (size_t i = 0; i < touches.size(); ++i) {
    const ScriptedTouch& t = touches[i];
    if (t.frame != frame) continue;
    // Only a began made from a tap line carries text; one written with coordinates has none and
    // keeps its point.
    if (t.phase == ScriptedTouch::kBegan && !t.text.empty() && !placeTap(touches, i, frame)) {
      ok = false;
      continue;
    }
    // Each entry goes out as a batch of one. The reference t sees what placeTap has just written
    // to the same element, so x and y must be read after that call.
    const int ids[1] = {t.id};
    const float xs[1] = {t.x}, ys[1] = {t.y};
    switch (t.phase) {
      case ScriptedTouch::kBegan:
        dispatcher->handleTouchesBegin(1, ids, xs, ys);
        break;
      case ScriptedTouch::kMoved:
        dispatcher->handleTouchesMove(1, ids, xs, ys);
        break;
      case ScriptedTouch::kEnded:
        dispatcher->handleTouchesEnd(1, ids, xs, ys);
        break;
      case ScriptedTouch::kCancelled:
        dispatcher->handleTouchesCancel(1, ids, xs, ys);
        break;
      case ScriptedTouch::kText:
        engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText(
            t.text.data(), static_cast<int>(t.text.size()));
        break;
      case ScriptedTouch::kBackspace:
        engine::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        break;
      case ScriptedTouch::kBackground:
      case ScriptedTouch::kForeground:
        if (engine::Application* app = engine::Application::sharedApplication()) {
          if (t.phase == ScriptedTouch::kBackground)
            app->applicationDidEnterBackground();
          else
            app->applicationWillEnterForeground();
          std::printf("qzhost: frame %d, %s\n", frame,
                      t.phase == ScriptedTouch::kBackground ? "background" : "foreground");
        }
        break;
      // Captures end up here and are left to writeCaptures.
      default:
        break;
    }
  }
  return ok;
}

bool writeCaptures(const std::vector<ScriptedTouch>& touches, int frame, HostCaptures& captures) {
  bool ok = true;
  for (const ScriptedTouch& t : touches)
    if (t.frame == frame && t.phase == ScriptedTouch::kCapture)
      ok = captures.write(t.text, "frame " + std::to_string(frame)) && ok;
  return ok;
}

}  // namespace qzhost
