#include "qzgame/actor/BasePlant.h"

#include "common/base/QZSingleton.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/GameActions.h"

BasePlant* BasePlant::createPlant(uint64_t qwServerId) {
  return initAutoreleased(new BasePlant(qwServerId));
}

BasePlant::BasePlant(uint64_t qwServerId) : BaseActor(qwServerId) {
  m_bActionBodyMovies = false;
}

BasePlant::~BasePlant() = default;

bool BasePlant::init() {
  if (!BaseActor::init()) return false;
  setProgressBarVisible(false);
  return true;
}

MDPFrameCache* BasePlant::onGetBodyMovieByDirectory(int nId) {
  return QZSingleton<QZResourceManager>::get_instance().getMDPMovie("monster", nId);
}

void BasePlant::onSetAction(int nAction, int nDirection) {
  (void)nDirection;  // a plant faces one way
  m_nAction = nAction;
  m_nDirection = 0;
  const ActionCommand cmd = EntityAction::getPlantActionByType(nAction);
  int nStart = cmd.nFrameStart;
  int nCount = cmd.nFrameCount;
  if (nAction == ACT_DEAD) {  // the last frame of dying, held
    nStart = cmd.nFrameStart + cmd.nFrameCount - 1;
    nCount = 1;
  }
  const uint32_t dwInterval = nCount > 0 ? uint32_t(cmd.nActionTime / nCount) : 0;
  if (m_pBodyAnima != nullptr) {
    m_pBodyAnima->setFrameRange(nStart, nCount);
    m_pBodyAnima->setInterval(dwInterval);
    m_pBodyAnima->setFrameIndex(nStart);
  }
  // Without a next action time the following tick would end the action at
  // once (a dying plant would skip straight to dead).
  if (nAction != ACT_IDLE && nAction != ACT_DEAD)
    m_dwNextActionTime = getTime() + uint32_t(cmd.nActionTime);
  BaseActor::onSetAction(nAction, 0);
}
