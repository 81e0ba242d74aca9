/*
 * Keeps quads in client memory and draws them with one texture. initWithTexture must come first:
 * it retains the texture, sizes the zeroed quad store and builds the index list that drawing
 * reuses. updateQuad, insertQuad and the removals then edit the store, in which the slots below
 * m_uTotalQuads are drawn and the vector's size is the capacity. Drawing hands GL pointers
 * straight into the store, so an edit needs no upload step and shows at the next draw.
 */
#include "platform/render/TextureAtlas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/render/GLState.h"
#include "platform/render/RenderLog.h"
#include "platform/render/Texture2D.h"

namespace engine {

namespace {
// Quads per draw call with 16-bit indices.
const unsigned int kQuadsPerDraw = 16384;
}  // namespace

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, unsigned int capacity) {
  TextureAtlas* atlas = new TextureAtlas();
  if (!atlas->initWithTexture(texture, capacity)) {
    atlas->release();
    return nullptr;
  }
  atlas->autorelease();
  return atlas;
}

TextureAtlas::TextureAtlas() : m_pTexture(nullptr), m_uTotalQuads(0) {}

TextureAtlas::~TextureAtlas() {
  if (m_pTexture) m_pTexture->release();
}

bool TextureAtlas::initWithTexture(Texture2D* texture, unsigned int capacity) {
  if (!texture) {
    renderLog(" ... TextureAtlas: no texture");
    return false;
  }
  setTexture(texture);
  m_uTotalQuads = 0;
  // At least one slot, because insertQuad grows the store by doubling and 0 would stay 0.
  m_vQuads.assign(std::max(1u, capacity), V3F_C4B_T2F_Quad());
  std::memset(m_vQuads.data(), 0, m_vQuads.size() * sizeof(V3F_C4B_T2F_Quad));
  m_vIndices = quadIndices(kQuadsPerDraw);
  return true;
}

// The atlas owns one reference to its texture, which the destructor gives back. Null leaves it
// without a texture, and drawing then does nothing.
void TextureAtlas::setTexture(Texture2D* texture) {
  if (texture == m_pTexture) return;
  if (texture) texture->retain();
  if (m_pTexture) m_pTexture->release();
  m_pTexture = texture;
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, unsigned int index) {
  if (!quad || index >= m_vQuads.size()) {
    renderLog(" ... TextureAtlas: quad index %u beyond the capacity %zu", index, m_vQuads.size());
    return;
  }
  m_vQuads[index] = *quad;
  // A write at 5 with a count of 2 makes the count 6; a write below the count leaves it alone.
  m_uTotalQuads = std::max(m_uTotalQuads, index + 1);
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, unsigned int index) {
  if (!quad || index > m_uTotalQuads) {
    renderLog(" ... TextureAtlas: insert at %u beyond the count %u", index, m_uTotalQuads);
    return;
  }
  // Growing comes first: the move below writes up to slot m_uTotalQuads, which a full store does
  // not have.
  if (m_uTotalQuads == m_vQuads.size())
    resizeCapacity(static_cast<unsigned int>(m_vQuads.size()) * 2);
  std::memmove(&m_vQuads[index + 1], &m_vQuads[index],
               (m_uTotalQuads - index) * sizeof(V3F_C4B_T2F_Quad));
  m_vQuads[index] = *quad;
  ++m_uTotalQuads;
}

void TextureAtlas::removeQuadAtIndex(unsigned int index) {
  if (index >= m_uTotalQuads) return;
  std::memmove(&m_vQuads[index], &m_vQuads[index + 1],
               (m_uTotalQuads - index - 1) * sizeof(V3F_C4B_T2F_Quad));
  --m_uTotalQuads;
  // The freed slot is zeroed, so that a later updateQuad past it leaves an empty quad there and
  // not a stale one.
  std::memset(&m_vQuads[m_uTotalQuads], 0, sizeof(V3F_C4B_T2F_Quad));
}

void TextureAtlas::removeAllQuads() {
  std::memset(m_vQuads.data(), 0, m_vQuads.size() * sizeof(V3F_C4B_T2F_Quad));
  m_uTotalQuads = 0;
}

bool TextureAtlas::resizeCapacity(unsigned int capacity) {
  if (capacity == 0) return false;
  size_t old = m_vQuads.size();
  m_vQuads.resize(capacity);
  if (capacity > old) std::memset(&m_vQuads[old], 0, (capacity - old) * sizeof(V3F_C4B_T2F_Quad));
  m_uTotalQuads = std::min(m_uTotalQuads, capacity);
  return true;
}

void TextureAtlas::drawQuads() {
  drawNumberOfQuads(m_uTotalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(unsigned int count, unsigned int start) {
  if (!m_pTexture || count == 0 || start >= m_uTotalQuads) return;
  count = std::min(count, m_uTotalQuads - start);
  GLState::bindTexture2D(m_pTexture->getName());
  GLState::enableVertexAttribs(kVertexAttribFlag_PosColorTex);
  // With no buffer bound, GL takes the pointers below as memory addresses and not as buffer
  // offsets.
  GLState::bindArrayBuffer(0);
  GLState::bindElementBuffer(0);
  const size_t stride = sizeof(V3F_C4B_T2F);
  while (count > 0) {
    // 16-bit indices reach 65536 corners, that is 16384 quads, so 20000 quads go out as 16384 and
    // then 3616. The pointers are set again for each batch because its indices start from 0.
    unsigned int n = std::min(count, kQuadsPerDraw);
    const char* base = reinterpret_cast<const char*>(&m_vQuads[start]);
    glVertexAttribPointer(kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, vertices));
    glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V3F_C4B_T2F, colors));
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, texCoords));
    GLState::drawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                          m_vIndices.data());
    start += n;
    count -= n;
  }
}

}  // namespace engine
