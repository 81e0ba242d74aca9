// Touches and typing to inject, read from a script file, one per line:
//   <frame> began|moved|ended|cancelled <id> <x> <y>   points of the design
//                                 resolution (the window the scripts lay out
//                                 in, whatever the frame's pixels), y down
//   <frame> tap <name>            a tap on the middle of the widget of that
//                                 name on the screen (began on the frame,
//                                 ended on the next), wherever it was laid out
//   <frame> text <UTF-8 text>     typed into the keyboard's target
//   <frame> backspace             the keyboard's delete key
//   <frame> capture <file.png>    a screen capture after the frame
//   <frame> background            the application goes to the background
//   <frame> foreground            and comes back
// '#' starts a comment (not inside typed text).
#pragma once

#include <string>
#include <vector>

namespace qzhost {

struct ScriptedTouch {
  enum Phase {
    kBegan = 0,
    kMoved,
    kEnded,
    kCancelled,
    kText,
    kBackspace,
    kCapture,
    kBackground,
    kForeground
  };
  int frame;
  int phase;
  int id;
  float x, y;
  std::string text;  // typed text, the capture's file or the widget tapped
};

// False (and a message naming the line) when the file cannot be read or a
// line is wrong.
bool loadTouchScript(const std::string& path, std::vector<ScriptedTouch>* touches);
// Hands the touches of the frame to the director's touch dispatcher and the
// typing to the IME dispatcher, in file order. False (and a message) when a
// widget to tap is not on the screen.
bool injectTouches(std::vector<ScriptedTouch>& touches, int frame);
class HostCaptures;
// Writes the frame's captures from the view; false when one fails.
bool writeCaptures(const std::vector<ScriptedTouch>& touches, int frame, HostCaptures& captures);

}  // namespace qzhost
