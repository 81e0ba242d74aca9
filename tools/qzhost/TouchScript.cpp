#include "TouchScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/Director.h"
#include "platform/engine/TouchDispatcher.h"

namespace qzhost {

bool loadTouchScript(const std::string& path, std::vector<ScriptedTouch>* touches) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "qzhost: cannot read touch script %s\n", path.c_str());
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string phase;
    ScriptedTouch t{};
    if (!(fields >> t.frame)) continue;  // blank line
    if (!(fields >> phase >> t.id >> t.x >> t.y) || t.frame < 0) {
      std::fprintf(stderr, "qzhost: %s:%d: expected <frame> <phase> <id> <x> <y>\n", path.c_str(),
                   number);
      return false;
    }
    if (phase == "began")
      t.phase = 0;
    else if (phase == "moved")
      t.phase = 1;
    else if (phase == "ended")
      t.phase = 2;
    else if (phase == "cancelled")
      t.phase = 3;
    else {
      std::fprintf(stderr, "qzhost: %s:%d: unknown phase %s\n", path.c_str(), number,
                   phase.c_str());
      return false;
    }
    touches->push_back(t);
  }
  return true;
}

void injectTouches(const std::vector<ScriptedTouch>& touches, int frame) {
  engine::TouchDispatcher* dispatcher = engine::Director::sharedDirector()->getTouchDispatcher();
  for (const ScriptedTouch& t : touches) {
    if (t.frame != frame) continue;
    const int ids[1] = {t.id};
    const float xs[1] = {t.x}, ys[1] = {t.y};
    switch (t.phase) {
      case 0:
        dispatcher->handleTouchesBegin(1, ids, xs, ys);
        break;
      case 1:
        dispatcher->handleTouchesMove(1, ids, xs, ys);
        break;
      case 2:
        dispatcher->handleTouchesEnd(1, ids, xs, ys);
        break;
      default:
        dispatcher->handleTouchesCancel(1, ids, xs, ys);
        break;
    }
  }
}

}  // namespace qzhost
