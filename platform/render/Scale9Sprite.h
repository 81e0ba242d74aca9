// A nine-slice sprite: a frame cut by its cap insets into four corners,
// four edges and a centre, drawn by one batch node and stretched to the
// preferred size (corners keep their size, edges stretch along one axis,
// the centre along both). Zero insets cut the frame into thirds.
#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/render/LabelProtocol.h"
#include "platform/render/RenderDeps.h"

namespace engine {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

class Scale9Sprite : public Node, public RGBAProtocol {
 public:
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // A frame of the sprite-frame cache.
  static Scale9Sprite* createWithSpriteFrameName(const char* name, const Rect& capInsets);

  Scale9Sprite();
  ~Scale9Sprite() override;
  bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

  // The size the nine parts are laid out to; also the content size.
  void setPreferredSize(const Size& size);
  const Size& getPreferredSize() const { return m_obPreferredSize; }
  void setContentSize(const Size& size) override;
  // The centre rectangle in the frame (points from its top-left corner).
  void setCapInsets(const Rect& capInsets);
  const Rect& getCapInsets() const { return m_obCapInsets; }
  const Size& getOriginalSize() const { return m_obOriginalSize; }

  SpriteBatchNode* getBatchNode() const { return m_pBatch; }
  Sprite* getTopLeft() const { return m_pParts[0]; }
  Sprite* getTop() const { return m_pParts[1]; }
  Sprite* getTopRight() const { return m_pParts[2]; }
  Sprite* getLeft() const { return m_pParts[3]; }
  Sprite* getCentre() const { return m_pParts[4]; }
  Sprite* getRight() const { return m_pParts[5]; }
  Sprite* getBottomLeft() const { return m_pParts[6]; }
  Sprite* getBottom() const { return m_pParts[7]; }
  Sprite* getBottomRight() const { return m_pParts[8]; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_sColor; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_nOpacity; }
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return m_bOpacityModifyRGB; }

  // Only when all nine parts exist: the batch's grey mode.
  void setGray(bool gray);
  bool getGray() const { return m_bGray; }

 private:
  void buildParts();
  void layout();
  void dropParts();

  SpriteFrame* m_pFrame;
  SpriteBatchNode* m_pBatch;
  Sprite* m_pParts[9];
  Rect m_obCapInsets;
  Rect m_obCentre;
  Size m_obOriginalSize;
  Size m_obPreferredSize;
  Color3B m_sColor;
  uint8_t m_nOpacity;
  bool m_bOpacityModifyRGB;
  bool m_bGray;
};

}  // namespace engine
