// A node that shows a rectangle of a texture (or a plain colour without
// one), with colour, opacity, flips, blend function and program. Inside a
// sprite batch node it does not draw itself: it writes its quad into the
// batch's texture atlas at its atlas index.
#pragma once

#include "platform/engine/Node.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/render/LabelProtocol.h"
#include "platform/render/RenderDeps.h"
#include "platform/render/VertexTypes.h"

namespace engine {

class ShaderProgram;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

// Key of the grey program that grey mode uses (built by the widget library).
extern const char* const kShader_PositionTextureColorGray;

class Sprite : public Node, public RGBAProtocol {
 public:
  static Sprite* create();
  // The picture file through the texture cache.
  static Sprite* create(const char* fileName);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  // A frame of the sprite-frame cache.
  static Sprite* createWithSpriteFrameName(const char* name);

  Sprite();
  ~Sprite() override;

  bool init() override;
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  virtual bool initWithFile(const char* fileName);

  // Retains the texture and picks the program (grey first, then textured
  // or plain colour) and, unless one was set, the blend function.
  virtual void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return m_pTexture; }

  // The rectangle in points; the content size becomes its size.
  virtual void setTextureRect(const Rect& rect);
  // With the rotated flag of the texture's storage and the untrimmed size.
  virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  const Rect& getTextureRect() const { return m_obRect; }
  bool isTextureRectRotated() const { return m_bRectRotated; }

  virtual void setDisplayFrame(SpriteFrame* frame);
  virtual bool isFrameDisplayed(SpriteFrame* frame) const;
  // A new autoreleased frame describing what is shown.
  virtual SpriteFrame* displayFrame();
  // Where the trimmed rectangle sits inside the content size.
  const Point& getOffsetPosition() const { return m_obOffsetPosition; }

  void setFlipX(bool flip);
  void setFlipY(bool flip);
  bool isFlipX() const { return m_bFlipX; }
  bool isFlipY() const { return m_bFlipY; }

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_sColor; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_nOpacity; }
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override { return m_bOpacityModifyRGB; }

  void setBlendFunc(const BlendFunc& blendFunc) {
    m_sBlendFunc = blendFunc;
    m_bBlendFuncSet = true;
  }
  const BlendFunc& getBlendFunc() const { return m_sBlendFunc; }
  void setShaderProgram(ShaderProgram* program);
  ShaderProgram* getShaderProgram() const { return m_pShaderProgram; }

  // Grey mode: the grey program instead of the textured one.
  virtual void setGray(bool gray);
  bool getGray() const { return m_bGray; }

  // ---- inside a batch node ----
  virtual void setBatchNode(SpriteBatchNode* batchNode);
  SpriteBatchNode* getBatchNode() const { return m_pBatchNode; }
  void setTextureAtlas(TextureAtlas* atlas) { m_pTextureAtlas = atlas; }
  TextureAtlas* getTextureAtlas() const { return m_pTextureAtlas; }
  void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
  unsigned int getAtlasIndex() const { return m_uAtlasIndex; }
  void setDirty(bool dirty) { m_bDirty = dirty; }
  bool isDirty() const { return m_bDirty; }
  void setDirtyRecursively(bool dirty);
  // When dirty, computes the quad in the batch's space and writes it to
  // the atlas at the atlas index (an empty quad while hidden).
  virtual void updateTransform();
  const V3F_C4B_T2F_Quad& getQuad() const { return m_sQuad; }

  // ---- node ----
  void draw() override;
  void setPosition(const Point& position) override;
  void setRotation(float degrees) override;
  void setScale(float scale) override;
  void setScaleX(float scaleX) override;
  void setScaleY(float scaleY) override;
  void setSkewX(float degrees) override;
  void setSkewY(float degrees) override;
  void setAnchorPoint(const Point& anchor) override;
  void ignoreAnchorPointForPosition(bool ignore) override;
  void setVisible(bool visible) override;
  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;

 protected:
  void setTextureCoords(const Rect& rect);
  void setVertexRect(const Rect& rect);
  void updateColor();
  void updateProgram();
  void updateBlendFunc();
  void markDirty();
  AffineTransform transformToBatch() const;

  Texture2D* m_pTexture;
  ShaderProgram* m_pShaderProgram;
  BlendFunc m_sBlendFunc;
  bool m_bBlendFuncSet;
  Rect m_obRect;
  bool m_bRectRotated;
  Point m_obOffsetPosition;
  Point m_obUnflippedOffsetPositionFromCenter;
  V3F_C4B_T2F_Quad m_sQuad;
  Color3B m_sColor;
  uint8_t m_nOpacity;
  bool m_bOpacityModifyRGB;
  bool m_bFlipX;
  bool m_bFlipY;
  bool m_bGray;

  SpriteBatchNode* m_pBatchNode;
  TextureAtlas* m_pTextureAtlas;
  unsigned int m_uAtlasIndex;
  bool m_bDirty;
};

}  // namespace engine
