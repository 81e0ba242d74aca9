/*
 * Gives a monster a title label over its name and plays its actions from the queen rows. An attack
 * leaves a marker that the next idle request uses up for one ready stance; later requests idle as
 * usual. A name change recolours and rewrites the name, then stacks both labels anew, because
 * their places depend on the text heights and on whether the bar shows.
 */
#include "qzgame/actor/CQueen.h"

#include "common/base/QZSingleton.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"

CQueen* CQueen::createQueen(uint64_t qwServerId) {
  return initAutoreleased(new CQueen(qwServerId));
}

CQueen::CQueen(uint64_t qwServerId)
    : StdMonster(qwServerId), m_pTitleLabel(nullptr), m_nReadyMarker(0) {}

CQueen::~CQueen() = default;

bool CQueen::init() {
  m_pTitleLabel = CNameLabel::create("", "SimSun", 16, 0);
  if (m_pTitleLabel == nullptr) return false;
  m_pTitleLabel->setColor(engine::Color3B(255, 255, 255));
  m_pTitleLabel->setAnchorPoint(engine::Point(0.5f, 0.5f));
  m_pTitleLabel->setPosition(engine::Point(0, 60));
  if (!StdMonster::init()) return false;
  m_pHPBar->setBar("ui/common_x_new/actorbar.png");
  addChild(m_pTitleLabel, 3);
  setProgressBarVisible(true);
  return true;
}

MDPFrameCache* CQueen::onGetBodyMovieByDirectory(int nId) {
  return QZSingleton<QZResourceManager>::get_instance().getMDPMovie("queen", nId);
}

void CQueen::onSetToIdleAction() {
  if (m_nReadyMarker == 0) {
    StdMonster::onSetToIdleAction();
    return;
  }
  // Cleared before the stance is set, so the following idle request goes to the base class.
  m_nReadyMarker = 0;
  setAction(ACT_READY, getDirection());
}

void CQueen::onSetAction(int nAction, int nDirection) {
  m_nAction = nAction;
  setDirection(nDirection);
  onSetBodyMovieIndex(m_nBody);
  // Body numbers start at 1 and rows at 0. A row out of range is replaced by row 0, so null means
  // there are no rows.
  const ActionCommand* pCmd = GameActions::getQueenAction(nAction, m_nBody - 1);
  if (pCmd == nullptr) {  // no queen rows: the animation stays as it is
    BaseActor::onSetAction(nAction, getDirection());
    return;
  }
  const int nDir = getDirection();
  // Directions 5 to 7 mirror 3 to 1: 7 folds to 1 and selects 0, while 5 folds to 3 and selects 1.
  const int nFolded = nDir > 4 ? 8 - nDir : nDir;
  playCommand(nAction, *pCmd, nFolded <= 1 ? 0 : 1, true);
}

void CQueen::delayForNameChanged() {
  // onTick calls this while a past time is set, so zero ends the repetition.
  m_dwNameChangeTime = 0;
  m_pNameLabel->setColor(engine::Color3B(uint8_t(m_dwNameColor >> 16), uint8_t(m_dwNameColor >> 8),
                                         uint8_t(m_dwNameColor)));
  m_pNameLabel->setString(getShowName().c_str());
  onUpdateNameOffset();
}

void CQueen::onUpdateNameOffset() {
  if (!m_pTitleLabel || !m_pNameLabel) return;
  float fBase = 130;
  const bool bBar = m_pHPBar && m_pHPBar->isVisible();
  if (bBar) {
    m_pHPBar->setPositionY(133);
    fBase = 133;
  }
  const float fTitle = m_pTitleLabel->getContentSize().height;
  const float fH1 = fTitle / 2;
  const float fName = m_pNameLabel->getContentSize().height;
  // With title height 16, name height 20 and no bar, the title sits at 130 + 8 + 20 = 158 and the
  // name at 142. An empty title leaves 130 + 10 = 140 for both.
  const float fH2 = fTitle == 0 ? fName / 2 : fName;
  const float fB = bBar ? m_pHPBar->getContentSize().height + 5 : 0;
  const float fTitleY = float(int(fBase + fH1 + fH2 + fB));
  m_pTitleLabel->setPosition(engine::Point(0, fTitleY));
  m_pNameLabel->setPosition(engine::Point(0, fTitleY - fTitle));
}
