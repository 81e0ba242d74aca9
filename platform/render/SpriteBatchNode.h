// A node that draws all its sprite children (and their sprite children)
// from one texture atlas in one call. Labels cut from one picture use it
// without children, writing quads into the atlas themselves.
#pragma once

#include "platform/engine/Node.h"
#include "platform/render/RenderDeps.h"

namespace engine {

class ShaderProgram;
class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node {
 public:
  static const unsigned int kDefaultCapacity = 29;

  static SpriteBatchNode* createWithTexture(Texture2D* texture,
                                            unsigned int capacity = kDefaultCapacity);
  static SpriteBatchNode* create(const char* fileName, unsigned int capacity = kDefaultCapacity);

  SpriteBatchNode();
  ~SpriteBatchNode() override;
  bool initWithTexture(Texture2D* texture, unsigned int capacity);
  bool initWithFile(const char* fileName, unsigned int capacity);

  TextureAtlas* getTextureAtlas() const { return m_pTextureAtlas; }
  void setTextureAtlas(TextureAtlas* atlas);
  Texture2D* getTexture() const;
  void setTexture(Texture2D* texture);
  void setBlendFunc(const BlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }
  const BlendFunc& getBlendFunc() const { return m_sBlendFunc; }
  ShaderProgram* getShaderProgram() const { return m_pShaderProgram; }
  void setShaderProgram(ShaderProgram* program);

  // Grey mode: the grey program while there is an atlas.
  void setGray(bool gray);
  bool getGray() const { return m_bGray; }

  // Children must be sprites over the same texture.
  void addChild(Node* child, int zOrder, int tag) override;
  using Node::addChild;
  void removeChild(Node* child, bool cleanup) override;
  using Node::removeChild;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void reorderChild(Node* child, int zOrder) override;
  // Children were added, removed or reordered: the atlas is rebuilt at the
  // next visit.
  void markChildrenChanged() { m_bChildrenChanged = true; }

  void visit() override;
  void draw() override;

 private:
  void rebuildAtlas();
  void updateProgram();

  TextureAtlas* m_pTextureAtlas;
  ShaderProgram* m_pShaderProgram;
  BlendFunc m_sBlendFunc;
  bool m_bGray;
  bool m_bChildrenChanged;
};

}  // namespace engine
