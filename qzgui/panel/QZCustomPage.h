#pragma once
// One page of a page control or of a scroll page box: a nine-slice
// background with a caption, which a navigate bar shows on the page's
// button.
#include <string>

#include "qzgui/base/QZScale9Sprite.h"

namespace QZGUI {

class QZ9SpriteInfo;

class QZCustomPage : public QZScale9Sprite {
 public:
  // Widget init (window size), then the background (none for null);
  // autoreleased, null when init fails.
  static QZCustomPage* create(QZ9SpriteInfo* background = nullptr);
  QZCustomPage() = default;
  // A page showing its background without the widget's initialisation.
  explicit QZCustomPage(QZ9SpriteInfo* background) : QZScale9Sprite(background) {}

  virtual std::string getCaption() { return m_sCaption; }
  // Null is taken as "".
  void setCaption(const char* caption);
  // The z order: the index the page was added at, which the removal of
  // earlier pages does not change.
  int getPageIndex() const { return getZOrder(); }

 private:
  std::string m_sCaption;
};

}  // namespace QZGUI
