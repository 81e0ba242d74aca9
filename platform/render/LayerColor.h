// A layer filled with one colour and opacity, as large as the window unless
// sized otherwise.
#pragma once

#include "platform/engine/Layer.h"
#include "platform/engine/RGBAProtocol.h"
#include "platform/render/RenderDeps.h"
#include "platform/render/VertexTypes.h"

namespace engine {

// Colour and opacity are stored apart and joined only in draw(). The shorter init forms call the
// virtual three-argument initWithColor, so a subclass that overrides that one is reached from all
// of them.
class LayerColor : public Layer, public RGBAProtocol {
 public:
  static LayerColor* create();
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);

  LayerColor();
  bool init() override;
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void changeWidth(float width);
  void changeHeight(float height);
  void changeWidthAndHeight(float width, float height);
  void setContentSize(const Size& size) override;

  void setColor(const Color3B& color) override;
  const Color3B& getColor() const override { return m_sColor; }
  void setOpacity(uint8_t opacity) override;
  uint8_t getOpacity() const override { return m_nOpacity; }
  // The request is ignored and the getter below stays false: draw() passes the colour on unscaled
  // by opacity, and leaves the effect of opacity to the shader and the blend function.
  void setOpacityModifyRGB(bool) override {}
  bool isOpacityModifyRGB() const override { return false; }
  void setBlendFunc(const BlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return m_sBlendFunc; }

  void draw() override;

 private:
  Color3B m_sColor;
  uint8_t m_nOpacity;
  BlendFunc m_sBlendFunc;
};

}  // namespace engine
