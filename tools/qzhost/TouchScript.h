// Touches to inject, read from a script file: one per line,
// "<frame> began|moved|ended|cancelled <id> <x> <y>" in view points (y down);
// '#' starts a comment.
#pragma once

#include <string>
#include <vector>

namespace qzhost {

struct ScriptedTouch {
  int frame;
  int phase;  // 0 began, 1 moved, 2 ended, 3 cancelled
  int id;
  float x, y;
};

// False (and a message naming the line) when the file cannot be read or a
// line is wrong.
bool loadTouchScript(const std::string& path, std::vector<ScriptedTouch>* touches);
// Hands the touches of the frame to the director's touch dispatcher.
void injectTouches(const std::vector<ScriptedTouch>& touches, int frame);

}  // namespace qzhost
