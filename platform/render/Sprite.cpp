/*
 * Draws one textured or plain rectangle, either by itself or as a quad in a batch node's atlas.
 * Both ways share m_sQuad: alone, its corners are in the sprite's own space and draw applies the
 * visit transform; in a batch they are in the batch's space, and updateTransform writes them to
 * the atlas. Texture, rectangle, flip and colour changes update the quad at once, while in a batch
 * the corners wait behind m_bDirty. The texture also decides the blend function, the opacity mode
 * and the shader. The batch node and atlas pointers are not retained, whereas the texture and
 * program are.
 */
#include "platform/render/Sprite.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/engine/Array.h"
#include "platform/render/DrawsNothing.h"
#include "platform/render/GLState.h"
#include "platform/render/Mat4.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderLog.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/SpriteBatchNode.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/SpriteFrameCache.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/TextureCache.h"

namespace engine {

// Not one of ShaderCache's standard programs, so it must be added under this key before grey mode
// shows; until then updateProgram falls back to the normal ones.
const char* const kShader_PositionTextureColorGray = "ShaderPositionTextureColorGray";

namespace {

// Ends each create method: a failed object is released and null returned, a good one is
// autoreleased, so the caller must retain it to keep it.
template <typename T>
T* finish(T* object, bool ok) {
  if (!ok) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace

Sprite* Sprite::create() {
  Sprite* sprite = new Sprite();
  return finish(sprite, sprite->init());
}

Sprite* Sprite::create(const char* fileName) {
  Sprite* sprite = new Sprite();
  return finish(sprite, sprite->initWithFile(fileName));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  Sprite* sprite = new Sprite();
  return finish(sprite, sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
  Sprite* sprite = new Sprite();
  return finish(sprite, sprite->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  Sprite* sprite = new Sprite();
  return finish(sprite, sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const char* name) {
  SpriteFrame* frame = SpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
  if (!frame) {
    renderLog(" ... Sprite: no sprite frame %s", name ? name : "(null)");
    return nullptr;
  }
  return createWithSpriteFrame(frame);
}

Sprite::Sprite()
    : m_pTexture(nullptr),
      m_pShaderProgram(nullptr),
      m_sBlendFunc(kBlendFuncAlphaNonPremultiplied),
      m_bBlendFuncSet(false),
      m_bRectRotated(false),
      m_sColor(255, 255, 255),
      m_nOpacity(255),
      m_bOpacityModifyRGB(false),
      m_bFlipX(false),
      m_bFlipY(false),
      m_bGray(false),
      m_pBatchNode(nullptr),
      m_pTextureAtlas(nullptr),
      m_uAtlasIndex(0),
      m_bDirty(false) {
  // Without a texture setTextureCoords leaves the coordinates alone, so they need a defined start.
  std::memset(&m_sQuad, 0, sizeof m_sQuad);
}

Sprite::~Sprite() {
  if (m_pTexture) m_pTexture->release();
  if (m_pShaderProgram) m_pShaderProgram->release();
}

// An untextured sprite of size zero. It succeeds, whereas initWithTexture(nullptr) without a
// rectangle fails because it has no size to take.
bool Sprite::init() {
  return initWithTexture(nullptr, Rect(0, 0, 0, 0));
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) return false;
  Size size = texture->getContentSize();
  return initWithTexture(texture, Rect(0, 0, size.width, size.height));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
  return initWithTexture(texture, rect, false);
}

// The other init methods end here. The batch pointers are cleared first, since the setters below
// mark the sprite dirty when it has a batch. The texture is set before the rectangle because the
// texture coordinates are fractions of its size.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  m_pBatchNode = nullptr;
  m_pTextureAtlas = nullptr;
  m_bDirty = false;
  // A starting value: updateBlendFunc, reached through setTexture, replaces it to suit the texture
  // unless a blend function was chosen explicitly.
  m_bOpacityModifyRGB = true;
  m_sColor = Color3B(255, 255, 255);
  m_nOpacity = 255;
  m_bFlipX = m_bFlipY = false;
  setAnchorPoint(Point(0.5f, 0.5f));
  m_obOffsetPosition = Point(0, 0);
  m_obUnflippedOffsetPositionFromCenter = Point(0, 0);
  std::memset(&m_sQuad, 0, sizeof m_sQuad);
  // Written here as well because updateBlendFunc returns before updateColor when the blend
  // function was chosen explicitly.
  m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors =
      Color4BVertex{255, 255, 255, 255};
  setTexture(texture);
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  // Must come before setDisplayFrame: it zeroes the trim offset and passes no rotation, and the
  // frame's own offset, rotation and untrimmed size are put in afterwards.
  bool ok = initWithTexture(frame->getTexture(), frame->getRect());
  setDisplayFrame(frame);
  return ok;
}

bool Sprite::initWithFile(const char* fileName) {
  if (!fileName) return false;
  Texture2D* texture = TextureCache::sharedTextureCache()->addImage(fileName);
  if (!texture) return false;
  return initWithTexture(texture);
}

// Leaves the rectangle and texture coordinates as they are, so a texture of another size needs a
// setTextureRect afterwards, as setDisplayFrame does.
void Sprite::setTexture(Texture2D* texture) {
  if (texture != m_pTexture) {
    // The new texture is retained before the old one is released, so it survives if the old one
    // held the last reference to it.
    if (texture) texture->retain();
    if (m_pTexture) m_pTexture->release();
    m_pTexture = texture;
  }
  updateBlendFunc();
  updateProgram();
}

void Sprite::updateBlendFunc() {
  // An explicitly chosen blend function also freezes the opacity mode, which the texture would
  // otherwise decide.
  if (m_bBlendFuncSet) return;
  if (m_pTexture && m_pTexture->hasPremultipliedAlpha()) {
    // Premultiplied texels already contain their alpha, so fading has to scale red, green and blue
    // too; updateColor does that when the flag is set.
    m_sBlendFunc = kBlendFuncDefault;
    m_bOpacityModifyRGB = true;
  } else {
    m_sBlendFunc = kBlendFuncAlphaNonPremultiplied;
    m_bOpacityModifyRGB = false;
  }
  updateColor();
}

// Grey comes first if its program exists, then the textured or the plain colour program. The
// result may be null when the cache has not been able to build yet; draw then asks again.
void Sprite::updateProgram() {
  ShaderCache* cache = ShaderCache::sharedShaderCache();
  ShaderProgram* program = nullptr;
  if (m_bGray) program = cache->programForKey(kShader_PositionTextureColorGray);
  if (!program)
    program =
        cache->programForKey(m_pTexture ? kShader_PositionTextureColor : kShader_PositionColor);
  setShaderProgram(program);
}

void Sprite::setShaderProgram(ShaderProgram* program) {
  if (program == m_pShaderProgram) return;
  if (program) program->retain();
  if (m_pShaderProgram) m_pShaderProgram->release();
  m_pShaderProgram = program;
}

void Sprite::setGray(bool gray) {
  if (gray == m_bGray) return;
  // The mode is kept even when the program is missing, so a later updateProgram, such as from
  // setTexture, picks the program up once it is there.
  m_bGray = gray;
  if (gray && !ShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColorGray))
    renderLog(" ... Sprite: grey mode without a %s program", kShader_PositionTextureColorGray);
  updateProgram();
}

void Sprite::setTextureRect(const Rect& rect) {
  setTextureRect(rect, false, rect.size);
}

// `rect` is the trimmed part in the texture, `untrimmedSize` the whole image, which becomes the
// content size. The rotated flag must be stored first because setTextureCoords reads it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  m_bRectRotated = rotated;
  setContentSize(untrimmedSize);
  setVertexRect(rect);
  setTextureCoords(rect);
  // The offset is the distance between the two centres, turned here into the lower-left corner of
  // the trimmed part. For content 100x80, rectangle 60x40 and offset (5, -10) it is x = 5 + 20 =
  // 25 and y = -10 + 20 = 10. Flipped in x it is -5 + 20 = 15, so the part covers 15 to 75 instead
  // of 25 to 85: a mirror image within the width of 100.
  Point relativeOffset = m_obUnflippedOffsetPositionFromCenter;
  if (m_bFlipX) relativeOffset.x = -relativeOffset.x;
  if (m_bFlipY) relativeOffset.y = -relativeOffset.y;
  m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2.0f;
  m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2.0f;
  if (m_pBatchNode) {
    // In a batch the corners depend on the sprite's transform as well, so updateTransform works
    // them out later.
    markDirty();
  } else {
    float x1 = m_obOffsetPosition.x, y1 = m_obOffsetPosition.y;
    float x2 = x1 + m_obRect.size.width, y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = Vertex3F{x1, y1, 0};
    m_sQuad.br.vertices = Vertex3F{x2, y1, 0};
    m_sQuad.tl.vertices = Vertex3F{x1, y2, 0};
    m_sQuad.tr.vertices = Vertex3F{x2, y2, 0};
  }
}

void Sprite::setVertexRect(const Rect& rect) {
  m_obRect = rect;
}

void Sprite::setTextureCoords(const Rect& rect) {
  // A batched sprite is drawn with the atlas texture, so the fractions must be of that one's size.
  Texture2D* texture = m_pBatchNode ? m_pTextureAtlas->getTexture() : m_pTexture;
  if (!texture) return;
  float wide = static_cast<float>(texture->getPixelsWide());
  float high = static_cast<float>(texture->getPixelsHigh());
  float left, right, top, bottom;
  if (m_bRectRotated) {
    // Stored turned a quarter clockwise: the region is height x width.
    left = rect.origin.x / wide;
    // Width and height change places along the texture. A 30x50 rectangle at (10, 20) in a 100x200
    // texture covers u from 0.1 to (10 + 50) / 100 = 0.6 and v from 0.1 to (20 + 30) / 200 = 0.25.
    right = (rect.origin.x + rect.size.height) / wide;
    top = rect.origin.y / high;
    bottom = (rect.origin.y + rect.size.width) / high;
    // The sprite's x axis runs along v here, so a horizontal flip swaps top and bottom, the
    // reverse of the unrotated case.
    if (m_bFlipX) std::swap(top, bottom);
    if (m_bFlipY) std::swap(left, right);
    m_sQuad.bl.texCoords = Tex2F{left, top};
    m_sQuad.br.texCoords = Tex2F{left, bottom};
    m_sQuad.tl.texCoords = Tex2F{right, top};
    m_sQuad.tr.texCoords = Tex2F{right, bottom};
  } else {
    left = rect.origin.x / wide;
    right = (rect.origin.x + rect.size.width) / wide;
    top = rect.origin.y / high;
    bottom = (rect.origin.y + rect.size.height) / high;
    if (m_bFlipX) std::swap(left, right);
    if (m_bFlipY) std::swap(top, bottom);
    // v grows downwards through the image and y grows upwards in the node, so the lower corners
    // take the larger v.
    m_sQuad.bl.texCoords = Tex2F{left, bottom};
    m_sQuad.br.texCoords = Tex2F{right, bottom};
    m_sQuad.tl.texCoords = Tex2F{left, top};
    m_sQuad.tr.texCoords = Tex2F{right, top};
  }
}

void Sprite::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  // Stored before setTextureRect, which reads it to place the trimmed part.
  m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
  Texture2D* texture = frame->getTexture();
  if (texture != m_pTexture) setTexture(texture);
  setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

// Compares rectangle, texture and offset; frames that differ just in rotation or untrimmed size
// count as the same.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  if (!frame) return false;
  const Rect& r = frame->getRect();
  return r.equals(m_obRect) && frame->getTexture() == m_pTexture &&
         frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

// Builds a new frame from the current state. The content size is passed as the untrimmed size, the
// counterpart of what setTextureRect did with it.
SpriteFrame* Sprite::displayFrame() {
  if (!m_pTexture) return nullptr;
  return SpriteFrame::createWithTexture(m_pTexture, m_obRect, m_bRectRotated,
                                        m_obUnflippedOffsetPositionFromCenter, m_obContentSize);
}

void Sprite::setFlipX(bool flip) {
  if (flip == m_bFlipX) return;
  m_bFlipX = flip;
  // Recomputes the offset and coordinates from the unflipped values, so flipping twice restores
  // the first state.
  setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

void Sprite::setFlipY(bool flip) {
  if (flip == m_bFlipY) return;
  m_bFlipY = flip;
  setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

// Opacity goes in the alpha byte and, when the flag is set, is multiplied into the colour too: red
// 200 at opacity 128 gives 200 * 128 / 255 = 100, rounded down. In a batch the new colour reaches
// the atlas at the next updateTransform.
void Sprite::updateColor() {
  Color4BVertex c{m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity};
  if (m_bOpacityModifyRGB) {
    c.r = static_cast<uint8_t>(c.r * m_nOpacity / 255);
    c.g = static_cast<uint8_t>(c.g * m_nOpacity / 255);
    c.b = static_cast<uint8_t>(c.b * m_nOpacity / 255);
  }
  m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = c;
  if (m_pBatchNode) markDirty();
}

void Sprite::setColor(const Color3B& color) {
  m_sColor = color;
  updateColor();
}

void Sprite::setOpacity(uint8_t opacity) {
  m_nOpacity = opacity;
  updateColor();
}

void Sprite::setOpacityModifyRGB(bool modify) {
  if (modify == m_bOpacityModifyRGB) return;
  m_bOpacityModifyRGB = modify;
  updateColor();
}

// Called with null when the sprite leaves its batch. Which way it goes decides whose space the
// corners are in and which texture the coordinates refer to.
void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
  m_pBatchNode = batchNode;
  if (!batchNode) {
    m_pTextureAtlas = nullptr;
    m_bDirty = false;
    // Puts the corners back into the sprite's own space, replacing those in batch space. It works
    // because m_pBatchNode is already null.
    setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
  } else {
    m_pTextureAtlas = batchNode->getTextureAtlas();
    // Just the coordinates are redone here; the flag makes the next updateTransform compute the
    // corners and fill the atlas slot.
    m_bDirty = true;
    setTextureCoords(m_obRect);
  }
}

// The whole subtree is marked because a child's corners in the batch include its parents'
// transforms. Outside a batch nothing is needed: draw uses the transform of the visit.
void Sprite::markDirty() {
  if (m_pBatchNode) setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool dirty) {
  m_bDirty = dirty;
  Array* children = getChildren();
  if (!children) return;
  for (unsigned int i = 0; i < children->count(); ++i) {
    // A child that is not a sprite ends the descent, so sprites below it are not reached.
    Sprite* child = dynamic_cast<Sprite*>(children->objectAtIndex(i));
    if (child) child->setDirtyRecursively(dirty);
  }
}

// Climbs through the parents that are sprites of the same batch and combines their transforms with
// its own, stopping at the first other node, which normally is the batch itself.
AffineTransform Sprite::transformToBatch() const {
  AffineTransform t = nodeToParentTransform();
  const Sprite* parent = dynamic_cast<const Sprite*>(getParent());
  if (parent && parent->m_pBatchNode == m_pBatchNode &&
      static_cast<const Node*>(parent) != m_pBatchNode)
    t = t.concat(parent->transformToBatch());
  return t;
}

// Brings this sprite's atlas quad up to date if it is dirty, then visits its child sprites.
void Sprite::updateTransform() {
  if (m_bDirty && m_pTextureAtlas) {
    bool shown = isVisible();
    // A hidden ancestor hides the sprite too, so the chain is checked up to the batch node, whose
    // own visibility is not looked at here.
    for (const Node* p = getParent(); shown && p && p != m_pBatchNode; p = p->getParent())
      shown = p->isVisible();
    if (!shown) {
      // A hidden sprite keeps its atlas slot; with its corners in one point the quad has no area
      // and draws nothing.
      m_sQuad.bl.vertices = m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices =
          Vertex3F{0, 0, 0};
    } else {
      AffineTransform t = transformToBatch();
      float x1 = m_obOffsetPosition.x, y1 = m_obOffsetPosition.y;
      float x2 = x1 + m_obRect.size.width, y2 = y1 + m_obRect.size.height;
      Point bl = t.apply(Point(x1, y1)), br = t.apply(Point(x2, y1));
      Point tl = t.apply(Point(x1, y2)), tr = t.apply(Point(x2, y2));
      m_sQuad.bl.vertices = Vertex3F{bl.x, bl.y, 0};
      m_sQuad.br.vertices = Vertex3F{br.x, br.y, 0};
      m_sQuad.tl.vertices = Vertex3F{tl.x, tl.y, 0};
      m_sQuad.tr.vertices = Vertex3F{tr.x, tr.y, 0};
    }
    if (m_uAtlasIndex < m_pTextureAtlas->getCapacity())
      m_pTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
    m_bDirty = false;
  }
  // Children are visited even when this sprite was not dirty, since one of them may have been
  // changed alone.
  Array* children = getChildren();
  if (!children || !m_pBatchNode) return;
  for (unsigned int i = 0; i < children->count(); ++i) {
    Sprite* child = dynamic_cast<Sprite*>(children->objectAtIndex(i));
    if (child) child->updateTransform();
  }
}

// Tries the cheapest way first: nothing for a batched sprite, whose quad the atlas holds, then
// joining the shared quad batch, then skipping a quad that would show nothing, and last a draw
// call of its own.
void Sprite::draw() {
  if (m_pBatchNode) return;
  if (!m_pShaderProgram) updateProgram();  // made before the view existed
  if (!m_pShaderProgram) return;
  if (QuadBatch::isEnabled() &&
      QuadBatch::add(&m_sQuad, 1, currentVisitTransform(), m_pShaderProgram,
                     m_pTexture ? m_pTexture->getName() : 0, m_sBlendFunc))
    return;
  if (quadDrawsNothing(m_sQuad, currentVisitTransform(), m_sBlendFunc,
                       m_pShaderProgram->isColourTimesTexel()))
    return;
  // The program has to be current before its matrix is set, because a uniform call writes to the
  // program in use.
  m_pShaderProgram->use();
  m_pShaderProgram->setUniformsForBuiltins();
  GLState::blendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  unsigned flags = kVertexAttribFlag_Position | kVertexAttribFlag_Color;
  if (m_pTexture) {
    GLState::bindTexture2D(m_pTexture->getName());
    flags |= kVertexAttribFlag_TexCoords;
  }
  GLState::enableVertexAttribs(flags);
  // With no buffer bound, the pointers below are plain memory addresses, so GL reads m_sQuad
  // directly during the draw call.
  GLState::bindArrayBuffer(0);
  const size_t stride = sizeof(V3F_C4B_T2F);
  const char* base = reinterpret_cast<const char*>(&m_sQuad);
  glVertexAttribPointer(kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(V3F_C4B_T2F, vertices));
  // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(V3F_C4B_T2F, colors));
  if (m_pTexture)
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, texCoords));
  // tl, bl, tr, br as a strip.
  GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// This and the following overrides let Node store the value first and then mark the subtree, so
// that updateTransform later reads the new one.
void Sprite::setPosition(const Point& position) {
  Node::setPosition(position);
  markDirty();
}

void Sprite::setRotation(float degrees) {
  Node::setRotation(degrees);
  markDirty();
}

void Sprite::setScale(float scale) {
  Node::setScale(scale);
  markDirty();
}

void Sprite::setScaleX(float scaleX) {
  Node::setScaleX(scaleX);
  markDirty();
}

void Sprite::setScaleY(float scaleY) {
  Node::setScaleY(scaleY);
  markDirty();
}

void Sprite::setSkewX(float degrees) {
  Node::setSkewX(degrees);
  markDirty();
}

void Sprite::setSkewY(float degrees) {
  Node::setSkewY(degrees);
  markDirty();
}

void Sprite::setAnchorPoint(const Point& anchor) {
  Node::setAnchorPoint(anchor);
  markDirty();
}

void Sprite::ignoreAnchorPointForPosition(bool ignore) {
  Node::ignoreAnchorPointForPosition(ignore);
  markDirty();
}

// Marks the children too, because each works out in updateTransform whether an ancestor is hidden.
void Sprite::setVisible(bool visible) {
  Node::setVisible(visible);
  markDirty();
}

// A sprite added to a batched sprite joins the same batch, and the batch node is told that its set
// of sprites changed. Other nodes are just attached as children and get no batch.
void Sprite::addChild(Node* child, int zOrder, int tag) {
  Node::addChild(child, zOrder, tag);
  if (m_pBatchNode) {
    Sprite* sprite = dynamic_cast<Sprite*>(child);
    if (sprite) {
      sprite->setBatchNode(m_pBatchNode);
      m_pBatchNode->markChildrenChanged();
    }
  }
}

}  // namespace engine
