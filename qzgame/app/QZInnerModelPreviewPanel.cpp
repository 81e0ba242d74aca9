/*
 * Stacks nine layers, namely a still, a movie and an effect for each of wing, body and weapon, and
 * fills them from packed ids. The three setters go through setSlot, which compares the value with
 * the stored ids, loads or empties the pieces and reports whether anything changed. Greying the
 * wing may have to wait for a texture; one pending sprite is kept for that, and a changed wing,
 * clear() or destruction cancels it.
 */
#include "qzgame/app/QZInnerModelPreviewPanel.h"

#include <array>
#include <cstdint>

#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/mdp/MDPMovie.h"
#include "qzgame/app/QZImage.h"
#include "qzgui/base/QZGraySprite.h"

namespace {

QZResourceManager& resources() {
  return QZSingleton<QZResourceManager>::get_instance();
}

// The slot value that stands for the stored ids; shifted unsigned (an
// effect id of 0x8000 or more does not fit a signed shift).
uint32_t slotValue(int effectId, int layerId) {
  // The effect sits in the high 16 bits and the layer in the low 16: effect 3 with layer 5 gives
  // 0x00030005, or 196613.
  return (static_cast<uint32_t>(effectId) << 16) | (static_cast<uint32_t>(layerId) & 0xFFFFu);
}

}  // namespace

QZInnerModelPreviewPanel* QZInnerModelPreviewPanel::create() {
  QZInnerModelPreviewPanel* panel = new QZInnerModelPreviewPanel();
  if (!panel->init()) {
    delete panel;
    return nullptr;
  }
  panel->autorelease();
  return panel;
}

QZInnerModelPreviewPanel::QZInnerModelPreviewPanel() {
  m_pBodyImage = QZImage::create();
  m_pWeaponImage = QZImage::create();
  m_pWingImage = QZImage::create();
  m_pBodyMovie = MDPMovie::create();
  m_pWeaponMovie = MDPMovie::create();
  m_pWingMovie = MDPMovie::create();
  m_pWingEffect = MDPMovie::create();
  m_pBodyEffect = MDPMovie::create();
  m_pWeaponEffect = MDPMovie::create();
  m_pWingEffect->setPosition(engine::Point(0, -135));
  // Held as well as added: a script may remove the panel's children.
  for (engine::Node* child : layers()) {
    child->retain();
    addChild(child, 0);
  }
}

QZInnerModelPreviewPanel::~QZInnerModelPreviewPanel() {
  // The waiting sprite has this panel as its callback target, so it must be detached before the
  // panel is gone.
  cancelGreyWing();
  // The movies leave the animation ticker with the panel.
  stop();
  for (engine::Node* child : layers()) child->release();
}

std::array<engine::Node*, 9> QZInnerModelPreviewPanel::layers() const {
  // Back to front: the children share z order 0 and draw in the order added, so the wing's effect
  // lies behind everything and the body's and weapon's effects lie on top. The constructor retains
  // and the destructor releases through this same list, so a layer missing here would be neither
  // held nor shown.
  return {m_pWingEffect,  m_pWingMovie,   m_pWingImage,  m_pBodyMovie,   m_pBodyImage,
          m_pWeaponImage, m_pWeaponMovie, m_pBodyEffect, m_pWeaponEffect};
}

bool QZInnerModelPreviewPanel::init() {
  setAnchorPoint(engine::Point(0, 0));
  return true;
}

void QZInnerModelPreviewPanel::setZOrder(int zOrder) {
  engine::Node::setZOrder(zOrder);
}

bool QZInnerModelPreviewPanel::setSlot(const Slot& slot, int value, const std::string& folder,
                                       int firstFrame, int frameCount) {
  // Unsigned, so that the shift for the effect brings in zeros: 0xFFFF0005 splits into effect
  // 65535 and layer 5 instead of a negative effect.
  const uint32_t bits = static_cast<uint32_t>(value);
  // Only the ids are compared. The same value with another folder or frame range returns here and
  // changes nothing.
  if (bits == slotValue(*slot.effectId, *slot.layerId)) return false;
  const int id = static_cast<int>(bits & 0xFFFFu);
  *slot.layerId = id;
  if (id != 0) {
    // A folder makes the layer a movie from that package; an empty one makes it a still from the
    // slot's image package.
    if (!folder.empty()) {
      slot.movie->setMovie(resources().getMDPMovie(folder.c_str(), id));
      slot.movie->setFrameIndex(firstFrame);
      slot.movie->setFrameRange(firstFrame, frameCount);
      slot.movie->play(0, false);
    } else {
      slot.image->setContent(
          resources().getTextureCloneable(slot.imagePackage, static_cast<unsigned int>(id), ""));
    }
  } else {
    slot.image->setContent(nullptr);
    slot.movie->setMovie(nullptr);
    // Set for the body alone; an emptied weapon or wing loses its movie without a stop() call.
    if (slot.stopsOnEmpty) slot.movie->stop();
  }
  const int effect = static_cast<int>(bits >> 16);
  *slot.effectId = effect;
  if (effect != 0) {
    slot.effect->setMovie(resources().getMDPMovie(slot.effectPackage, effect));
    slot.effect->play(0, false);
  } else {
    slot.effect->setMovie(nullptr);
    if (slot.stopsOnEmpty) slot.effect->stop();
  }
  return true;
}

void QZInnerModelPreviewPanel::setBody(int value, std::string folder, int firstFrame,
                                       int frameCount) {
  // With value 196613 and an empty folder, picture 5 of IMG_HUMAN_BODY becomes the still and movie
  // 3 of MDP_HUMAN_BODY_INNER_EFF the effect.
  setSlot({&m_nBodyId, &m_nBodyEffectId, m_pBodyImage, m_pBodyMovie, m_pBodyEffect, IMG_HUMAN_BODY,
           MDP_HUMAN_BODY_INNER_EFF, true},
          value, folder, firstFrame, frameCount);
}

void QZInnerModelPreviewPanel::setWeapon(int value, std::string folder, int firstFrame,
                                         int frameCount) {
  setSlot({&m_nWeaponId, &m_nWeaponEffectId, m_pWeaponImage, m_pWeaponMovie, m_pWeaponEffect,
           IMG_WEAPON, MDP_HAND_INNER, false},
          value, folder, firstFrame, frameCount);
}

void QZInnerModelPreviewPanel::setWing(int value, std::string folder, int firstFrame,
                                       int frameCount) {
  // A grey texture still on its way belongs to the wing that was.
  if (setSlot({&m_nWingId, &m_nWingEffectId, m_pWingImage, m_pWingMovie, m_pWingEffect, IMG_WING,
               MDP_FOOT_INNER, false},
              value, folder, firstFrame, frameCount))
    cancelGreyWing();
}

void QZInnerModelPreviewPanel::setDate(int body, int sex, int weapon, int wing) {
  setBody(body, "", 0, 0);
  // Only stored: the sex selects no picture or movie here.
  m_nSexId = sex;
  setWeapon(weapon, "", 0, 0);
  setWing(wing, "", 0, 0);
}

void QZInnerModelPreviewPanel::play() {
  for (MDPMovie* movie : {m_pBodyMovie, m_pWeaponMovie, m_pWingMovie, m_pWingEffect, m_pBodyEffect,
                          m_pWeaponEffect}) {
    // Layers holding neither frames nor a movie are passed over.
    if (movie->getFrames() != nullptr || movie->getMovie() != nullptr) movie->play(0, false);
  }
}

void QZInnerModelPreviewPanel::stop() {
  for (MDPMovie* movie :
       {m_pBodyMovie, m_pWeaponMovie, m_pWingMovie, m_pWingEffect, m_pBodyEffect, m_pWeaponEffect})
    movie->stop();
}

void QZInnerModelPreviewPanel::clear() {
  stop();
  // Otherwise a texture arriving later would put a grey wing into the emptied panel.
  cancelGreyWing();
  m_pBodyImage->setContent(nullptr);
  m_pWeaponImage->setContent(nullptr);
  m_pWingImage->setContent(nullptr);
  for (MDPMovie* movie :
       {m_pBodyMovie, m_pWeaponMovie, m_pWingMovie, m_pWingEffect, m_pBodyEffect, m_pWeaponEffect})
    movie->setMovie(nullptr);
  // With -1 stored, the low half compares as 0xFFFF, so setting an earlier id such as 5 again
  // counts as a change and reloads it.
  m_nBodyId = m_nSexId = m_nWeaponId = m_nWingId = -1;
}

void QZInnerModelPreviewPanel::setColor(const engine::Color3B& color) {
  m_pBodyImage->setColor(color);
  m_pWeaponImage->setColor(color);
  m_pWingImage->setColor(color);
  // The three effect movies are left out and keep their own colours.
  m_pBodyMovie->setColor(color);
  m_pWeaponMovie->setColor(color);
  m_pWingMovie->setColor(color);
}

void QZInnerModelPreviewPanel::setWingGray(bool gray) {
  if (m_nWingId == 0) return;
  // Comes before either branch, so turning grey on and off again before the texture arrives cannot
  // end with a grey wing.
  cancelGreyWing();
  const unsigned int id = static_cast<unsigned int>(m_nWingId) & 0xFFFFu;
  if (!gray) {
    m_pWingImage->setContent(resources().getTextureCloneable(IMG_WING, id, ""));
    return;
  }
  QZSprite* sprite = resources().getTextureCloneable(IMG_WING, id, "");
  if (sprite == nullptr) return;
  // The sprite may arrive before its texture. With a texture the grey copy is made at once;
  // without one the sprite is kept and its callback awaited.
  if (sprite->getTexture() != nullptr) {
    setWingGrayCallback(sprite);
    return;
  }
  // Keeps the sprite alive until the callback; released by onWingTextureLoaded or cancelGreyWing,
  // whichever comes first.
  sprite->retain();
  m_pPendingGreyWing = sprite;
  sprite->setTarget(this, callfuncO_selector(QZInnerModelPreviewPanel::onWingTextureLoaded));
}

void QZInnerModelPreviewPanel::setWingGrayCallback(QZSprite* sprite) {
  if (sprite == nullptr || sprite->getTexture() == nullptr) return;
  // The loaded sprite is never shown itself; it only supplies the texture for the grey one.
  m_pWingImage->setContent(QZGUI::QZGraySprite::createWithTexture(sprite->getTexture()));
}

void QZInnerModelPreviewPanel::onWingTextureLoaded(engine::Object* sprite) {
  // Only the sprite now awaited counts; one from an earlier request is ignored.
  if (sprite == nullptr || sprite != m_pPendingGreyWing) return;
  QZSprite* pending = m_pPendingGreyWing;
  // Cleared before the content changes, so that the reference is given up once, by the autorelease
  // below, and cancelGreyWing finds nothing left.
  m_pPendingGreyWing = nullptr;
  pending->setTarget(nullptr, nullptr);
  setWingGrayCallback(pending);
  pending->autorelease();  // it is inside its own texture change
}

void QZInnerModelPreviewPanel::cancelGreyWing() {
  if (m_pPendingGreyWing == nullptr) return;
  // Detached before the release, because other holders may keep the sprite alive and it would
  // still call this panel.
  m_pPendingGreyWing->setTarget(nullptr, nullptr);
  m_pPendingGreyWing->release();
  m_pPendingGreyWing = nullptr;
}
