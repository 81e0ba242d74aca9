/*
 * Splits the model id of a transfer point into a body and an effect animation and keeps the effect
 * moving. A property change loads both halves and hands the base a copy without the model id. The
 * tick advances the effect and shifts it at a fixed period once one exists.
 */
#include "qzgame/actor/StdTransfer.h"

#include "common/base/QZSingleton.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/QZActorProperty.h"

StdTransfer* StdTransfer::createTransfer(uint64_t qwServerId) {
  return initAutoreleased(new StdTransfer(qwServerId));
}

StdTransfer::StdTransfer(uint64_t qwServerId)
    : BaseActor(qwServerId),
      m_pEffect(nullptr),
      m_dwEffectId(0),
      m_dwNextBobTime(0),
      m_nBobOffset(2) {
  m_bActionBodyMovies = false;
}

StdTransfer::~StdTransfer() = default;

void StdTransfer::onChangePropertys(const QZActorProperty& prop) {
  QZActorProperty p = prop;
  if (QZActorProperty::isSet(p.modelId)) {
    // The id 0x00050012 gives body 18 and effect 5.
    m_nBody = int(p.modelId & 0xFFFFu);
    m_dwEffectId = p.modelId >> 16;
    if (m_dwEffectId != 0) {
      MDPFrameCache* pMovie = QZSingleton<QZResourceManager>::get_instance().getMDPMovie(
          "clientdata/effect", int(m_dwEffectId));
      // The animation is created once and reused; later ids only exchange its movie.
      if (m_pEffect == nullptr) {
        m_pEffect = MDPAnimation::create();
        if (m_pEffect) {
          m_pEffect->setAnchorPoint(engine::Point(0, 1));
          addChild(m_pEffect, 10);
        }
      }
      if (m_pEffect) {
        // An effect without a movie loses its frames, so the previous one does not stay on screen.
        if (pMovie)
          m_pEffect->setAsyncMovie(pMovie);
        else
          m_pEffect->setFrames(nullptr);
      }
    }
    updateActorMovie();
    p.modelId = QZActorProperty::kUnsetUnsigned;  // applied here, not again by the base
  }
  BaseActor::onChangePropertys(p);
}

void StdTransfer::onTick(uint32_t nNow) {
  BaseActor::onTick(nNow);
  if (m_pEffect == nullptr) return;
  m_pEffect->tick(nNow);
  if (nNow > m_dwNextBobTime) {
    m_dwNextBobTime = nNow + kBobPeriod;
    // The height is computed afresh from the offset, so the bobbing cannot drift.
    m_pEffect->setPositionY(float(m_nBobOffset - 20));
    m_nBobOffset = -m_nBobOffset;
  }
}
