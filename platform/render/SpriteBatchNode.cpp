/*
 * Gathers the quads of a tree of sprites in one texture atlas and draws them with one program and
 * one blend function. Adding, removing or reordering a child marks the atlas order as stale; a
 * visit that finds children then hands out new indices, lets the direct children refresh their
 * quads and finally draws. That order matters, because a sprite writes its quad at the index it
 * was given. The atlas and the program are reference-counted and retained here. Without children,
 * the quads already in the atlas are drawn as they are.
 */
#include "platform/render/SpriteBatchNode.h"

#include "platform/engine/Array.h"
#include "platform/render/DrawsNothing.h"
#include "platform/render/GLState.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/RenderLog.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned int capacity) {
  SpriteBatchNode* batch = new SpriteBatchNode();
  // A failed init drops the creator's reference and gives null; on success autorelease hands that
  // reference over, so a caller that keeps the batch must retain it.
  if (!batch->initWithTexture(texture, capacity)) {
    batch->release();
    return nullptr;
  }
  batch->autorelease();
  return batch;
}

SpriteBatchNode* SpriteBatchNode::create(const char* fileName, unsigned int capacity) {
  SpriteBatchNode* batch = new SpriteBatchNode();
  if (!batch->initWithFile(fileName, capacity)) {
    batch->release();
    return nullptr;
  }
  batch->autorelease();
  return batch;
}

SpriteBatchNode::SpriteBatchNode()
    : m_pTextureAtlas(nullptr),
      m_pShaderProgram(nullptr),
      m_sBlendFunc(kBlendFuncAlphaNonPremultiplied),
      m_bGray(false),
      m_bChildrenChanged(false) {}

SpriteBatchNode::~SpriteBatchNode() {
  if (m_pTextureAtlas) m_pTextureAtlas->release();
  if (m_pShaderProgram) m_pShaderProgram->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned int capacity) {
  if (!texture) return false;
  TextureAtlas* atlas = new TextureAtlas();
  // A capacity of 0 falls back to kDefaultCapacity, so such a batch starts with room for 29 quads.
  if (!atlas->initWithTexture(texture, capacity == 0 ? kDefaultCapacity : capacity)) {
    atlas->release();
    return false;
  }
  // The setter takes its own reference, so the one from new is given back right after it and the
  // batch remains the holder.
  setTextureAtlas(atlas);
  atlas->release();
  // Premultiplied texels already carry their alpha, so the blend function must not multiply by it
  // again.
  m_sBlendFunc =
      texture->hasPremultipliedAlpha() ? kBlendFuncDefault : kBlendFuncAlphaNonPremultiplied;
  updateProgram();
  return true;
}

bool SpriteBatchNode::initWithFile(const char* fileName, unsigned int capacity) {
  if (!fileName) return false;
  // A null result of the cache needs no check here, since initWithTexture refuses it.
  return initWithTexture(TextureCache::sharedTextureCache()->addImage(fileName), capacity);
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* atlas) {
  if (atlas == m_pTextureAtlas) return;
  // Retaining the new atlas before releasing the old one keeps it alive even if the old atlas held
  // the last path to it.
  if (atlas) atlas->retain();
  if (m_pTextureAtlas) m_pTextureAtlas->release();
  m_pTextureAtlas = atlas;
  // The choice of program depends on whether there is an atlas, so it is made again after each
  // change.
  updateProgram();
}

Texture2D* SpriteBatchNode::getTexture() const {
  return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void SpriteBatchNode::setTexture(Texture2D* texture) {
  // The program depends on the presence of an atlas and not on its texture, so it stays, as does
  // the blend function.
  if (m_pTextureAtlas) m_pTextureAtlas->setTexture(texture);
}

void SpriteBatchNode::setShaderProgram(ShaderProgram* program) {
  if (program == m_pShaderProgram) return;
  if (program) program->retain();
  if (m_pShaderProgram) m_pShaderProgram->release();
  m_pShaderProgram = program;
}

// Picks the grey program in grey mode and falls back to the normal choice when the cache has none.
// The result replaces a program given through setShaderProgram, so a custom program has to be set
// again after the grey mode or the atlas changes.
void SpriteBatchNode::updateProgram() {
  ShaderCache* cache = ShaderCache::sharedShaderCache();
  ShaderProgram* program = nullptr;
  if (m_bGray) program = cache->programForKey(kShader_PositionTextureColorGray);
  if (!program)
    program = cache->programForKey(m_pTextureAtlas ? kShader_PositionTextureColor
                                                   : kShader_PositionColor);
  setShaderProgram(program);
}

void SpriteBatchNode::setGray(bool gray) {
  if (gray == m_bGray) return;
  m_bGray = gray;
  updateProgram();
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
  Sprite* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite) {
    renderLog(" ... SpriteBatchNode: only sprites can be children");
    return;
  }
  // Textures are compared by GL name, so two texture objects over the same name are accepted. A
  // sprite without a texture also passes. A refused child is only logged and never gets a parent.
  if (m_pTextureAtlas && sprite->getTexture() &&
      sprite->getTexture()->getName() != getTexture()->getName()) {
    renderLog(" ... SpriteBatchNode: a child sprite must use the batch's texture");
    return;
  }
  Node::addChild(child, zOrder, tag);
  sprite->setBatchNode(this);
  m_bChildrenChanged = true;
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
  Sprite* sprite = dynamic_cast<Sprite*>(child);
  if (!sprite || sprite->getParent() != this) return;
  // The parent's reference may be the last one; this extra one keeps the sprite alive until its
  // batch link is cleared.
  sprite->retain();
  Node::removeChild(child, cleanup);
  sprite->setBatchNode(nullptr);
  sprite->release();
  m_bChildrenChanged = true;
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
  Array* children = getChildren();
  if (children) {
    for (unsigned int i = 0; i < children->count(); ++i) {
      Sprite* sprite = dynamic_cast<Sprite*>(children->objectAtIndex(i));
      // The links are cleared before the base class lets the children go, because a sprite may no
      // longer exist afterwards.
      if (sprite) sprite->setBatchNode(nullptr);
    }
  }
  Node::removeAllChildrenWithCleanup(cleanup);
  // Dropping the quads makes draw return early, and with no children left there is nothing to
  // index.
  if (m_pTextureAtlas) m_pTextureAtlas->removeAllQuads();
  m_bChildrenChanged = false;
}

void SpriteBatchNode::reorderChild(Node* child, int zOrder) {
  Node::reorderChild(child, zOrder);
  m_bChildrenChanged = true;
}

namespace {

// Counts all sprites below the node, not the node itself. A child that is no sprite is skipped
// with its whole subtree, just as assignIndices does, so the count equals the number of indices
// handed out.
void countSprites(Node* node, unsigned int* count) {
  Array* children = node->getChildren();
  for (unsigned int i = 0; children && i < children->count(); ++i) {
    Sprite* sprite = dynamic_cast<Sprite*>(children->objectAtIndex(i));
    if (!sprite) continue;
    ++*count;
    countSprites(sprite, count);
  }
}

// Atlas indices follow the drawing order: children below z 0, the sprite,
// the other children.
void assignIndices(Sprite* sprite, unsigned int* next) {
  // This relies on children sorted by z order, as the first loop stops at the first child at 0 or
  // above and the second goes on from there. With next at 0, a sprite with children at z -1 and z
  // 2 gives index 0 to the first child, 1 to the sprite and 2 to the other child.
  Array* children = sprite->getChildren();
  unsigned int i = 0;
  for (; children && i < children->count(); ++i) {
    Sprite* child = dynamic_cast<Sprite*>(children->objectAtIndex(i));
    if (!child || child->getZOrder() >= 0) break;
    assignIndices(child, next);
  }
  sprite->setAtlasIndex((*next)++);
  for (; children && i < children->count(); ++i) {
    Sprite* child = dynamic_cast<Sprite*>(children->objectAtIndex(i));
    if (child) assignIndices(child, next);
  }
}

}  // namespace

void SpriteBatchNode::rebuildAtlas() {
  m_bChildrenChanged = false;
  if (!m_pTextureAtlas) return;
  unsigned int count = 0;
  countSprites(this, &count);
  // Growing by about a third leaves room for later additions: 30 sprites in an atlas of 29 give 30
  // + 10 + 1 = 41.
  if (count > m_pTextureAtlas->getCapacity())
    m_pTextureAtlas->resizeCapacity(count + count / 3 + 1);
  m_pTextureAtlas->removeAllQuads();
  unsigned int next = 0;
  Array* children = getChildren();
  for (unsigned int i = 0; children && i < children->count(); ++i) {
    Sprite* sprite = dynamic_cast<Sprite*>(children->objectAtIndex(i));
    if (!sprite) continue;
    assignIndices(sprite, &next);
    // The old quads are gone and the indices may have moved, so each sprite has to write its quad
    // again even if it did not change itself.
    sprite->setDirtyRecursively(true);
  }
}

void SpriteBatchNode::visit() {
  if (!isVisible()) return;
  // The transform stays pushed until after draw, which reads it back through
  // currentVisitTransform. A new early return between push and pop would leave the stack
  // unbalanced for the nodes that follow.
  pushVisitTransform(nodeToParentTransform().concat(currentVisitTransform()));
  Array* children = getChildren();
  if (children && children->count() > 0) {
    if (m_bChildrenChanged) rebuildAtlas();
    for (unsigned int i = 0; i < children->count(); ++i) {
      Sprite* sprite = dynamic_cast<Sprite*>(children->objectAtIndex(i));
      if (sprite) sprite->updateTransform();
    }
  }
  draw();
  popVisitTransform();
}

void SpriteBatchNode::draw() {
  if (!m_pShaderProgram) updateProgram();  // made before the view existed
  if (!m_pTextureAtlas || m_pTextureAtlas->getTotalQuads() == 0 || !m_pShaderProgram) return;
  // Hidden characters and pieces scaled to nothing keep empty quads.
  const V3F_C4B_T2F_Quad* quads = m_pTextureAtlas->getQuads();
  const AffineTransform& t = currentVisitTransform();
  // When add returns true the quads have been taken over and must not be drawn here as well;
  // otherwise the direct path below draws them.
  if (QuadBatch::isEnabled() &&
      QuadBatch::add(quads, m_pTextureAtlas->getTotalQuads(), t, m_pShaderProgram,
                     m_pTextureAtlas->getTexture()->getName(), m_sBlendFunc))
    return;
  // The search ends at the first quad that would show something, so a visible batch usually pays
  // for few tests, and a fully hidden one saves the state changes and the draw call.
  bool empty = true;
  for (unsigned int i = 0; empty && i < m_pTextureAtlas->getTotalQuads(); ++i)
    empty = quadDrawsNothing(quads[i], t, m_sBlendFunc, m_pShaderProgram->isColourTimesTexel());
  if (empty) return;
  m_pShaderProgram->use();
  m_pShaderProgram->setUniformsForBuiltins();
  GLState::blendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
  m_pTextureAtlas->drawQuads();
}

}  // namespace engine
