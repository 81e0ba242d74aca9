#pragma once
// Text alignments of the widget labels (the same numbers as the engine's).
namespace QZGUI {

enum QZTextAlignment {
  kQZTextAlignmentLeft = 0,
  kQZTextAlignmentCenter = 1,
  kQZTextAlignmentRight = 2,
};

enum QZVerticalTextAlignment {
  kQZVerticalTextAlignmentTop = 0,
  kQZVerticalTextAlignmentCenter = 1,
  kQZVerticalTextAlignmentBottom = 2,
};

}  // namespace QZGUI
