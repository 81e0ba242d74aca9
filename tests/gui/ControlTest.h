#pragma once
// The fixture of the label, button, check-box and grid tests: the widget
// fixture plus a second UI atlas of control pictures and the click sound's
// file on the search path.
#include <string>

#include "tests/gui/support/QZGuiTest.h"

namespace controltest {

using guitest::RGBA;

// Frames of the atlas "ui/controls" (full names through controlFrame()):
// - "digits": 40 x 6, the cells of "0123456789", 4 x 6 each; digit d is
//   (255, 255, 20 d);
// - "button": 120 x 40 green; "pressed": 20 x 10 blue; "selected": 20 x 10
//   red (all solid);
// - "check_box": 24 x 24 red; "check_mark": 30 x 26 white.
extern const char* const kControls;
std::string controlFrame(const char* name);
RGBA digitColor(int digit);

class QZControlTest : public guitest::QZGuiTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Where a .fnt fixture and its page go (on the search path).
  std::string folder() const;
  // Effects the audio engine was asked to play since SetUp.
  unsigned soundsPlayed() const;
};

}  // namespace controltest
