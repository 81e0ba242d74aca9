#pragma once
// The process-wide default text format, which widgets copy when they are
// given none: "Arial", 14, white, left-aligned, no outline, until the
// application replaces it (at start it sets "SimSun", 18, white).
#include "qzgui/base/QZTextFormat.h"

namespace QZGUI {

class QZTextManager {
 public:
  // Replaces the default with "Arial" 14 white; one manager is constructed
  // when the library loads.
  QZTextManager();

  // A new autoreleased copy of the default's font, size, colour and
  // alignment, without an outline.
  static QZTextFormat* GetDefaultTextFormat();
  // Copies the format's font name text, size and colour into the default;
  // the default's alignment and outline stay.
  static void SetDefaultTextFormat(const QZTextFormat& format);

  // Owned by the manager (one reference, never autoreleased).
  static QZTextFormat* DefaultTextFormat;
};

}  // namespace QZGUI
