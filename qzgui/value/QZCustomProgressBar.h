#pragma once
// A progress bar with a centred caption printed from a format, "%d/%d" by
// default (value, then maximum; see QZOutputFormat for what a format may
// hold). The caption is shown and kept up to date after create.
#include "qzgui/value/QZOutputFormat.h"
#include "qzgui/value/QZProgressBar.h"

namespace engine {
class LabelTTF;
}

namespace QZGUI {

class QZTextFormat;

class QZCustomProgressBar : public QZProgressBar {
 public:
  static constexpr int kTextZOrder = 2;
  // The caption holds at most this many bytes.
  static constexpr size_t kMaxTextLength = 49;

  static QZCustomProgressBar* create(QZ9SpriteInfo* background, const char* barPath);

  QZCustomProgressBar();
  ~QZCustomProgressBar() override;
  // The progress bar's, then a caption label in the text format (or the
  // default format's font and size).
  bool initCustomProgressBar(QZ9SpriteInfo* background, const char* barPath);

  void setContentSize(const engine::Size& size) override;
  void updateBar() override;
  virtual void setShowText(bool show);
  virtual bool getShowText() { return m_bShowText; }
  // Prints the caption, shown or not.
  virtual void updateText();

  // Retained; the caption takes its font, size and colour. Null is ignored.
  void setTextFormat(QZTextFormat* format);
  QZTextFormat* getTextFormat() const { return m_pTextFormat; }
  // A format that is not accepted keeps the current one (logged).
  void setOutputFormat(const char* format);
  const char* getOutputFormat() const { return m_obOutputFormat.c_str(); }
  engine::LabelTTF* getTextLabel() const { return m_pTextLabel; }

 protected:
  bool m_bShowText;
  engine::LabelTTF* m_pTextLabel;  // a child, also retained
  QZTextFormat* m_pTextFormat;     // retained
  QZOutputFormat m_obOutputFormat;
};

}  // namespace QZGUI
