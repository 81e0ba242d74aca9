// A texture with a list of quads drawn from it in one call: the store of
// batch nodes and of labels cut from one picture. A quad slot that was never
// written stays zero and draws nothing.
#pragma once

#include <vector>

#include "platform/render/GLHeaders.h"
#include "platform/render/RenderDeps.h"
#include "platform/render/VertexTypes.h"

namespace engine {

class Texture2D;

class TextureAtlas : public Object {
 public:
  // Autoreleased, or null when the texture is missing.
  static TextureAtlas* createWithTexture(Texture2D* texture, unsigned int capacity);

  TextureAtlas();
  ~TextureAtlas() override;
  bool initWithTexture(Texture2D* texture, unsigned int capacity);

  unsigned int getTotalQuads() const { return m_uTotalQuads; }
  unsigned int getCapacity() const { return static_cast<unsigned int>(m_vQuads.size()); }
  Texture2D* getTexture() const { return m_pTexture; }
  void setTexture(Texture2D* texture);
  V3F_C4B_T2F_Quad* getQuads() { return m_vQuads.data(); }

  // Writes the quad at the index (below the capacity); the count grows to
  // cover it, slots skipped on the way stay empty.
  void updateQuad(const V3F_C4B_T2F_Quad* quad, unsigned int index);
  // Inserts at the index (at most the count), moving later quads up; the
  // capacity grows when full.
  void insertQuad(const V3F_C4B_T2F_Quad* quad, unsigned int index);
  void removeQuadAtIndex(unsigned int index);
  void removeAllQuads();
  // A smaller capacity drops the quads beyond it. False for 0.
  bool resizeCapacity(unsigned int capacity);

  // Draws the quads with the program and blend function already set.
  void drawQuads();
  void drawNumberOfQuads(unsigned int count, unsigned int start);

 private:
  Texture2D* m_pTexture;
  std::vector<V3F_C4B_T2F_Quad> m_vQuads;
  std::vector<GLushort> m_vIndices;
  unsigned int m_uTotalQuads;
};

}  // namespace engine
