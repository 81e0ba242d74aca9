/*
 * Turns a monster's actions into body animation and reacts to its losses of health. Setting an
 * action settles the direction first, then the body movie, and then looks up the command for the
 * monster's act id and derives a sprite row from the direction. playCommand makes a frame range, a
 * frame interval and a next action time out of command and row. Ownership by the main player is
 * asked anew at each use, so visibility and bar picture of race 21 follow the current answer.
 */
#include "qzgame/actor/StdMonster.h"

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/render/LabelTTF.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "qzgame/player/LocalPlayer.h"

StdMonster* StdMonster::createMonster(uint64_t qwServerId) {
  return initAutoreleased(new StdMonster(qwServerId));
}

StdMonster::StdMonster(uint64_t qwServerId) : BaseActor(qwServerId) {
  m_bActionBodyMovies = false;  // one body movie holds every action
  m_dwNameColor = kNameColor;
}

StdMonster::~StdMonster() = default;

bool StdMonster::init() {
  if (!BaseActor::init()) return false;
  // Animation and label are used without a null check, so this has to come after a successful base
  // init.
  m_pBodyAnima->setSpecialFrameEnable(true);
  m_pNameLabel->getLabel()->setFontSize(14);
  m_pNameLabel->invalidataSize();
  return true;
}

bool StdMonster::onIsTouchSelf(engine::Touch* pTouch) {
  return BaseActor::onIsTouchSelf(pTouch);
}

void StdMonster::onSetBodyMovieIndex(int nBody) {
  BaseActor::onSetBodyMovieIndex(nBody);
}

bool StdMonster::ownedByMainPlayer() const {
  const LocalPlayer* pMain = LocalPlayer::getMainPlayer();
  return pMain != nullptr && pMain->isSlave(this);
}

bool StdMonster::isHealthChangeShowEffect() {
  return ownedByMainPlayer();
}

void StdMonster::flash() {
  setBodyColor(kFlashColor);
  // A second hit overwrites the end time: hits at 1000 and 1060 end the red at 1160.
  m_dwBodyColorEndTime = getTime() + kFlashTime;
}

void StdMonster::ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) {
  BaseActor::ChangeHP(nDelta, pAttacker, bFlag);
  // Health is read after the base call, so a blow that leaves none gives no reaction.
  if (nDelta >= 0 || m_nHP <= 0) return;
  if (isMonster() && m_nMonPosition != 4) {
    postActionMessage(20011, 0, 0, 0);
    flash();
  } else if (m_nRace == 21) {
    flash();
  }
}

void StdMonster::setShowModel(bool bShow) {
  // A refused hide returns before the flag is stored, so m_bShowModel keeps its former value.
  if (!bShow && (isNPC() || isMonster())) return;
  m_bShowModel = bShow;
  if (bShow)
    setVisible(true);
  else if (m_nRace == 21)
    setVisible(ownedByMainPlayer());
}

void StdMonster::setDirection(int nDirection) {
  BaseActor::setDirection(m_nRace == 18 ? 0 : nDirection);
}

void StdMonster::onSetAction(int nAction, int nDirection) {
  m_nAction = nAction;
  setDirection(m_nRace == 18 ? 0 : nDirection);
  // The movie has to be in place before playCommand, because the frame range is clamped to the
  // frames loaded.
  onSetBodyMovieIndex(m_nBody);
  const ActionCommand* pCmd = GameActions::getMonsterAction(nAction, getMonsterActID());
  if (pCmd == nullptr) {  // no monster rows: the animation stays as it is
    BaseActor::onSetAction(nAction, getDirection());
    return;
  }
  const int nDir = getDirection();
  // Directions 5, 6 and 7 share rows 3, 2 and 1 and are mirrored later. With two facings, rows 0
  // and 1 become 0 and the rest 1, so direction 6 gives row 2 and then 1.
  int nRow = nDir > 4 ? 8 - nDir : nDir;
  if (!isAllDirMonster()) nRow = nRow <= 1 ? 0 : 1;
  playCommand(nAction, *pCmd, nRow, false);
}

void StdMonster::playCommand(int nAction, const ActionCommand& cmd, int nRow, bool bQueen) {
  // Rows lie one after another: start 40, 6 frames and row 2 begin at frame 52. A one-direction
  // command ignores the row.
  int nStart = cmd.nFrameStart + (cmd.bOneDir ? 0 : nRow * cmd.nFrameCount);
  int nCount = cmd.nFrameCount;
  int64_t nTime = cmd.nActionTime;
  const int64_t nMoveSpeed = getMoveSpeed();

  // Intervals of the previous command must not carry over. An odd list is logged and none of it is
  // applied, but the action still plays with the common interval.
  m_pBodyAnima->clearIntervals();
  const size_t nIntervals = cmd.vFrameInterval.size();
  if (nIntervals % 2 != 0) {
    QZSingleton<QZLog>::get_instance().error(
        " ... StdMonster::onSetAction vFrameInterval.size() %d %% 2 !=0 ", int(nIntervals));
  } else {
    for (size_t i = 0; i < nIntervals; i += 2)
      m_pBodyAnima->setFrameInterval(cmd.vFrameInterval[i], cmd.vFrameInterval[i + 1]);
  }

  // Every division by a frame count of 0 gives 0.
  auto per = [](int64_t nSpan, int n) { return n > 0 ? nSpan / n : 0; };
  int64_t nInterval;
  bool bWalk = false;
  switch (nAction) {
    case ACT_WALK:
    case ACT_RUN:
    case 23:
      // A move speed of 600 with 6 frames gives an action time of 300 and 50 per frame, or 100 per
      // frame for a queen.
      nTime = nMoveSpeed / 2;
      // A queen spreads the whole cell time over the frames.
      nInterval = per(bQueen ? nMoveSpeed : nTime, nCount);
      bWalk = true;
      break;
    case ACT_ATTACK:
    case ACT_HIT1:
    case ACT_HIT2:
    case ACT_HIT3:
    case ACT_HIT4:
    case ACT_HIT5:
    case ACT_HIT6:
    case ACT_HIT7:
    case ACT_HIT8:
      // Speed and one-direction flag are stored before the hook runs, so an override can read
      // them.
      m_nCurrAttackSpeed = cmd.nActionTime;
      m_bCurrActOneDir = cmd.bOneDir;
      onAttackActionSet();
      nInterval = per(nTime, nCount);
      break;
    case ACT_DEAD:
      if (bQueen) {  // the general rule
        nInterval = per(nTime, nCount);
        break;
      }
      // Only the last frame of the row is held, so the body appears already fallen.
      nStart += nCount - 1;
      nCount = 1;
      nInterval = nTime;
      break;
    case ACT_FLY:
      nCount = 1;
      nTime = 100;
      nInterval = 100;
      break;
    case ACT_SPRINT:
      // The two sprint actions split a row: this one plays its frames 3 to 5, ACT_SPRINT2 frames 0
      // to 2, each over the whole move time.
      nStart += 3;
      nCount = 3;
      nTime = nMoveSpeed;
      nInterval = nTime / 3;
      break;
    case ACT_SPRINT2:
      nCount = 3;
      nTime = nMoveSpeed;
      nInterval = nTime / 3;
      break;
    default:
      nInterval = per(nTime, nCount);
      break;
  }
  // The scale is set back to 1 for directions up to 4, or the mirroring of an earlier action would
  // stay.
  if (m_pBodyRoot) m_pBodyRoot->setScaleX(getDirection() > 4 ? -1.0f : 1.0f);
  m_pBodyAnima->setFrameRange(nStart, nCount);
  m_pBodyAnima->setInterval(uint32_t(nInterval < 0            ? 0
                                     : nInterval > UINT32_MAX ? UINT32_MAX
                                                              : nInterval));
  // A queen's walk cycle goes on where the range was clamped to the frames
  // loaded so far.
  if (!(bQueen && bWalk) || m_pBodyAnima->getFrameStart() == nStart)
    m_pBodyAnima->setFrameIndex(nStart);
  // Idle and dead leave the next action time as it was.
  if (nAction != ACT_IDLE && nAction != ACT_DEAD)
    m_dwNextActionTime = getTime() + uint32_t(nTime < 0 ? 0 : nTime);
  BaseActor::onSetAction(nAction, getDirection());
}

void StdMonster::onSpiliterNameStr(const std::string& szName) {
  BaseActor::onSpiliterNameStr(szName);
  // Applies the stored flag again once the base has handled the name, so a hidden race 21 actor is
  // shown or hidden by its present ownership.
  setShowModel(m_bShowModel);
  if (m_nRace == 21 && m_pHPBar)
    m_pHPBar->setBar(ownedByMainPlayer() ? "ui/common_x_new/actorbar.png"
                                         : "ui/common_x_new/monsterbar.png");
}
