#pragma once
// A check box of two images of the UI atlases (an empty box and a check
// mark over it) with a caption to their right. A tap toggles it and fires
// its callback. Check boxes with a group number tick like radio buttons:
// ticking one unticks every sibling check box (same parent node) with the
// same group number, and a ticked box of a group ignores taps.
#include <string>

#include "platform/engine/Geometry.h"
#include "qzgui/base/QZCallback.h"
#include "qzgui/base/QZWidget.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

namespace QZGUI {

class QZCustomCheckBox : public QZWidget, public QZCallback {
 public:
  // Null for a null frame name (an empty one is accepted); with a deferred
  // display the images come later through setImagePathAndInit.
  static QZCustomCheckBox* create(const char* boxFrame, const char* checkFrame,
                                  bool deferredDisplay = false);

  QZCustomCheckBox(const char* boxFrame, const char* checkFrame, bool deferredDisplay);
  ~QZCustomCheckBox() override;
  bool init() override;

  // Builds the box, the check mark and the caption label, replacing an
  // earlier set; nothing (an empty, untouchable box) when either frame is
  // not loaded.
  void initDisplay(const char* boxFrame, const char* checkFrame);
  // initDisplay, checkable, laid out: for a deferred check box.
  void setImagePathAndInit(const char* boxFrame, const char* checkFrame);

  void setString(const char* text);
  const char* getString() const { return m_sCaption.c_str(); }
  void setTextSpace(int space);
  int getTextSpace() const { return m_nTextSpace; }
  // The check image's place (whole points); the caption moves with x.
  void setIconOffset(const engine::Point& offset);
  engine::Point getIconOffset() const;
  // Touch on or off; the images white or grey.
  void setCheckable(bool checkable);
  virtual void setSelected(bool selected);
  bool getSelected() const { return m_bSelected; }
  // Joins the group (for good).
  void setInGroup(int groupId);
  virtual int getGroupId() { return m_nGroupId; }
  bool isInGroup() const { return m_bInGroup; }
  engine::LabelTTF* getLabelTTF() const { return m_pCaptionLabel; }
  engine::Sprite* getBoxImage() const { return m_pBoxImage; }
  engine::Sprite* getCheckImage() const { return m_pCheckImage; }

  // Unticks the sibling check boxes with this box's group number (no
  // callbacks).
  void uncheckOthersInGroup();
  void updateCaptionPosition();

  bool touchBegan(engine::Touch* touch, engine::Event* event) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  int m_nGroupId;
  engine::Sprite* m_pBoxImage;        // a child, also retained
  engine::Sprite* m_pCheckImage;      // a child, also retained
  engine::LabelTTF* m_pCaptionLabel;  // a child, also retained
  bool m_bSelected;
  int m_nIconOffsetX;
  int m_nIconOffsetY;
  int m_nTextSpace;
  std::string m_sCaption;
  bool m_bDeferredDisplay;
  bool m_bInGroup;
};

// The older radio-button check box, kept for existing scripts: a tap ticks
// it (a ticked one ignores taps), and a ticked one unticks its sibling
// group check boxes of the same group number. Creating one logs that it is
// deprecated.
class QZGroupCheckBox : public QZCustomCheckBox {
 public:
  static QZGroupCheckBox* create(const char* boxFrame, const char* checkFrame,
                                 bool deferredDisplay = false);

  QZGroupCheckBox(const char* boxFrame, const char* checkFrame, bool deferredDisplay);
  void setSelected(bool selected) override;
  void touchEnded(engine::Touch* touch, engine::Event* event) override;
  // Only sibling group check boxes.
  void uncheckOthersInGroup();
};

}  // namespace QZGUI
