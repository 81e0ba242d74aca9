/*
 * Clips a subtree by drawing a mask into one bit of the stencil buffer and then testing the
 * children against it. A visit takes the next free bit, saves the stencil state, resets the bit
 * over the whole target, draws the stencil node into it, draws the children and restores the
 * state. The current level is shared by all clipping nodes, so nested visits take higher bits and
 * must unwind in reverse order. The stencil node is not a child: its reference, scene entry and
 * exit, and transform are handled here by hand.
 */
#include "platform/render/ClippingNode.h"

#include "platform/engine/Array.h"
#include "platform/render/GLHeaders.h"
#include "platform/render/DrawsNothing.h"
#include "platform/render/GLState.h"
#include "platform/render/Mat4.h"
#include "platform/render/RenderLog.h"
#include "platform/render/ShaderCache.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteBatchNode.h"

namespace engine {

namespace {

// The stencil bit of the innermost clipping node being drawn; -1 outside.
int s_layer = -1;

// Covers the whole target, whatever the matrices.
void drawFullScreenQuad() {
  // With identity matrices the corners from -1 to 1 are already clip-space positions. The pushes
  // and pops stand outside the program check, so the stacks stay balanced even when there is no
  // program.
  MatrixStack::pushProjection();
  MatrixStack::loadProjection(Mat4::identity());
  MatrixStack::pushModelView();
  MatrixStack::loadModelView(Mat4::identity());
  Node::pushVisitTransform(AffineTransform::identity());
  ShaderProgram* program = ShaderCache::sharedShaderCache()->programForKey(kShader_Position_uColor);
  if (program) {
    program->use();
    program->setUniformsForBuiltins();
    program->setUniformLocationWith4f(
        program->getUniformLocationForName(ShaderProgram::kUniformNameColor), 1, 1, 1, 1);
    const float xy[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLState::enableVertexAttribs(kVertexAttribFlag_Position);
    // With no buffer bound, GL reads the pointer below as an address in client memory.
    GLState::bindArrayBuffer(0);
    glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, xy);
    GLState::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  Node::popVisitTransform();
  MatrixStack::popModelView();
  MatrixStack::popProjection();
}

// Switches the textured nodes of the stencil to the alpha-test program.
void useAlphaTest(Node* node, ShaderProgram* program) {
  // Walks the whole subtree, since a textured node may sit at any depth below the stencil; other
  // node types are only passed through.
  if (Sprite* sprite = dynamic_cast<Sprite*>(node)) sprite->setShaderProgram(program);
  if (SpriteBatchNode* batch = dynamic_cast<SpriteBatchNode*>(node))
    batch->setShaderProgram(program);
  Array* children = node->getChildren();
  for (unsigned int i = 0; children && i < children->count(); ++i)
    useAlphaTest(static_cast<Node*>(children->objectAtIndex(i)), program);
}

}  // namespace

ClippingNode* ClippingNode::create() {
  return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
  ClippingNode* node = new ClippingNode();
  if (!node->init(stencil)) {
    node->release();
    return nullptr;
  }
  // The caller gets no reference of its own and must retain the node to keep it.
  node->autorelease();
  return node;
}

ClippingNode::ClippingNode() : m_pStencil(nullptr), m_fAlphaThreshold(1.0f), m_bInverted(false) {}

ClippingNode::~ClippingNode() {
  if (m_pStencil) m_pStencil->release();
}

bool ClippingNode::init() {
  return init(nullptr);
}

bool ClippingNode::init(Node* stencil) {
  setStencil(stencil);
  m_fAlphaThreshold = 1.0f;
  m_bInverted = false;
  return true;
}

// The new stencil is retained before the old one is released, so it survives if the old one held
// its last reference. While this node runs, the old stencil leaves the scene before its release
// and the new one enters at once, which keeps both in step with the node.
void ClippingNode::setStencil(Node* stencil) {
  if (stencil == m_pStencil) return;
  if (stencil) stencil->retain();
  if (m_pStencil) {
    if (isRunning()) m_pStencil->exitScene();
    m_pStencil->release();
  }
  m_pStencil = stencil;
  if (m_pStencil && isRunning()) m_pStencil->enterScene();
}

void ClippingNode::enterScene() {
  Node::enterScene();
  if (m_pStencil) m_pStencil->enterScene();
}

// The reverse of entering: the stencil leaves before the node that owns it.
void ClippingNode::exitScene() {
  if (m_pStencil) m_pStencil->exitScene();
  Node::exitScene();
}

void ClippingNode::visit() {
  if (!isVisible()) return;
  GLint bits = 0;
  // Asked on every visit, because the number of bits belongs to the framebuffer bound at the
  // moment.
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  // Without a stencil nothing shows, or everything when inverted.
  if (!m_pStencil || !m_pStencil->isVisible()) {
    if (m_bInverted) Node::visit();
    return;
  }
  // With 8 stencil bits the levels 0 to 7 fit, and a ninth nested node draws its children
  // unclipped.
  if (bits < 1 || s_layer + 1 >= bits) {
    renderLog(" ... ClippingNode: no stencil bit left; drawing unclipped");
    Node::visit();
    return;
  }
  // What waits was drawn under the stencil state of before.
  GLState::finishPendingDraw();
  ++s_layer;
  // On the third level the layer is 2, so this bit is 4 and the combined mask is 4 | 3 = 7, which
  // takes in both outer levels.
  GLint maskLayer = 1 << s_layer;
  GLint maskLayerLE = maskLayer | (maskLayer - 1);

  GLboolean wasEnabled = glIsEnabled(GL_STENCIL_TEST);
  GLint writeMask = 0, func = 0, ref = 0, valueMask = 0, fail = 0, passDepthFail = 0,
        passDepthPass = 0;
  glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
  glGetIntegerv(GL_STENCIL_FUNC, &func);
  glGetIntegerv(GL_STENCIL_REF, &ref);
  glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
  glGetIntegerv(GL_STENCIL_FAIL, &fail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &passDepthFail);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passDepthPass);

  glEnable(GL_STENCIL_TEST);
  // Only this level's bit can be written, so the masks of the outer levels survive.
  glStencilMask(static_cast<GLuint>(maskLayer));
  // This level's bit: 0 everywhere (1 when inverted) ...
  glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
  // GL_NEVER fails every fragment, so only the first operation applies; GL_REPLACE writes the
  // reference value, which is this level's bit.
  glStencilOp(m_bInverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
  drawFullScreenQuad();
  // ... then 1 (0 when inverted) where the stencil draws; colours are never written.
  glStencilFunc(GL_NEVER, maskLayer, static_cast<GLuint>(maskLayer));
  glStencilOp(m_bInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
  pushVisitTransform(nodeToParentTransform().concat(currentVisitTransform()));
  if (m_fAlphaThreshold < 1.0f) {
    ShaderProgram* alphaTest =
        ShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColorAlphaTest);
    if (alphaTest) {
      alphaTest->use();
      alphaTest->setUniformLocationWith1f(
          alphaTest->getUniformLocationForName(ShaderProgram::kUniformNameAlphaValue),
          m_fAlphaThreshold);
      useAlphaTest(m_pStencil, alphaTest);
    }
  }
  // Keeps nodes from skipping a fully transparent quad, whose fragments still have to mark the
  // mask.
  beginStencilDrawing();
  m_pStencil->visit();
  // Draws still waiting must reach GL before the stencil function changes, or they would be tested
  // as children instead of written to the mask.
  GLState::finishPendingDraw();
  endStencilDrawing();
  popVisitTransform();

  // Children draw where this bit and every outer level's bit are set.
  glStencilFunc(GL_EQUAL, maskLayerLE, static_cast<GLuint>(maskLayerLE));
  // Drawing the children leaves the mask unchanged, so every child meets the same one.
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  Node::visit();
  GLState::finishPendingDraw();

  glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
  glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(passDepthFail),
              static_cast<GLenum>(passDepthPass));
  glStencilMask(static_cast<GLuint>(writeMask));
  if (!wasEnabled) glDisable(GL_STENCIL_TEST);
  // The bit is given back only after the children are done; a later sibling can reuse it because
  // each visit resets its bit first.
  --s_layer;
}

}  // namespace engine
