// Health, damage display and motion of the base actor: HP and MP changes
// with the property messages the scripts read, the floating numbers, death
// and revival, the jump, the sprint and the knock-back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/base/QZSingleton.h"
#include "common/base/QZStreamBuffer.h"
#include "common/encrypt/wrand.h"
#include "common/log/QZLog.h"
#include "platform/engine/ActionCombinations.h"
#include "platform/engine/ActionInstants.h"
#include "platform/engine/ActionIntervals.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/combat/CombatNumbers.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/QZEffectLabel.h"
#include "qzgame/world/QZFire.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"

namespace {

// Turns HP and MP changes into property messages and floating numbers, and carries out death,
// revival, jump, sprint and knock-back. ChangeHP and ChangeMP apply a delta and report the result
// through sendPropertyChange, while changeHealth takes an absolute value and sends no property
// message. makeDamageEffect only queues a number; each call of doMakeDamageEffect takes one from
// the queue and shows it. jumpTo must run before onRunJump, because it lays out the points and the
// interval by which onRunJump picks the place to show.
QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

BaseActor::WorldMessageHandler s_pfnWorldMessage = nullptr;

constexpr size_t kMaxQueuedNumbers = 10;  // a number more waits no longer
constexpr float kThird = 0.33333334f;

// Takes the sum in 64 bits, so a large delta cannot wrap before it is cut: 2000000000 + 2000000000
// with a maximum of 5000 gives 5000.
int clampTo(int64_t n, int nMax) {
  if (n < 0) return 0;
  return n > nMax ? nMax : int(n);
}

bool showSkillEffects() {
  return g_pCoreApp == nullptr || g_pCoreApp->getShowSkillEffect();
}

engine::Sprite* uiSprite(const char* szName) {
  engine::SpriteFrame* pFrame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(szName);
  return pFrame ? engine::Sprite::createWithSpriteFrame(pFrame) : nullptr;
}

// How one floating number looks.
struct NumberLook {
  const char* szPicture;  // null: the label alone
  const char* szGlyphs;   // null: the picture alone
  const char* szStrip;
  float fMissingAdvance;
  const char* szFormat;
  int nValue;
};

}  // namespace

void BaseActor::setWorldMessageHandler(WorldMessageHandler pfnHandler) {
  s_pfnWorldMessage = pfnHandler;
}

// ---- HP and MP ----

void BaseActor::sendPropertyChange(uint8_t btProperty, int nValue) {
  if (g_pCoreApp == nullptr) return;
  QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0);
  if (b == nullptr) {
    log().error(" ... BaseActor property %d message without a buffer", int(btProperty));
    return;
  }
  *b << uint8_t(0) << uint8_t(m_nMainActor ? 100 : 6);
  // The main actor's message carries no id: 0, 100, 1, property, value. For another actor the
  // 8-byte id stands between the 6 and the 1, so a reader has to look at the second byte first.
  if (!m_nMainActor) *b << static_cast<unsigned long long>(m_qwServerRecog);
  *b << uint8_t(1) << btProperty << uint32_t(nValue);
  g_pCoreApp->onServerMessage(b);
  b->release();
}

void BaseActor::ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) {
  (void)pAttacker;
  if (nDelta == 0) return;
  // Only losses are absorbed, healing passes in full. With a rate of 0.25 a delta of -100 has a
  // share of -25, and taking that away leaves -75.
  if (nDelta < 0 && m_fDamgeAbsorbRate > 0)
    nDelta -= int(float(nDelta) * m_fDamgeAbsorbRate);  // the absorbed share
  const int nOld = m_nHP;
  m_nHP = clampTo(int64_t(nOld) + nDelta, m_nMaxHP);
  if (m_pHPBar) m_pHPBar->setValue(float(m_nHP));
  // The sign turns here: a loss is positive and a healing negative. The difference is taken after
  // the clamp, so a hit of 100 on 20 HP shows 20.
  healthSpellChanged(nOld - m_nHP, bFlag);
  if (m_nHP == 0) {
    // The death is carried out on the next tick.
    QZEntityMsg* pMsg = QZEntityMsg::create(QZEntityMsg::kDeath, m_qwServerRecog);
    if (pMsg != nullptr) {
      pMsg->m_dwDueTime = 0;
      _PostEntityMsg(pMsg);
    }
  }
  // A change the clamp has swallowed, such as healing at full HP, sends nothing.
  if (m_nHP != nOld) sendPropertyChange(7, m_nHP);
}

void BaseActor::ChangeMP(int nDelta) {
  if (nDelta == 0) return;
  const int nOld = m_nMP;
  m_nMP = clampTo(int64_t(nOld) + nDelta, m_nMaxMP);
  if (m_nMP == nOld) return;
  // The gain travels as the second value with a first value of 0, which doMakeDamageEffect shows
  // as an MP number. MP losses, and the gains of other actors, show none.
  if (m_nMainActor && m_nMP > nOld) makeDamageEffect(0, false, true, m_nMP - nOld, false, false);
  sendPropertyChange(8, m_nMP);
}

void BaseActor::changeHealth(int nHp) {
  // While the maximum is unknown the value is just stored: no revival, no bar update and no
  // number.
  if (m_nMaxHP == kUnknownMaxHp) {
    m_nHP = nHp;
    return;
  }
  // Revival comes before the new HP is stored, so relive fills the bar from the old value; the
  // setValue below then brings it up to date.
  if (m_bDied && nHp > 0) relive();
  if (nHp == m_nHP) return;
  const int nOld = m_nHP;
  m_nHP = nHp;
  if (m_pHPBar) m_pHPBar->setValue(float(nHp));
  // Both values may come from the server: the difference of any two is cut to int.
  healthSpellChanged(CombatNumbers::saturate(int64_t(nOld) - nHp), false);
}

void BaseActor::healthSpellChanged(int nDelta, bool bFlag) {
  if (nDelta == 0) return;
  // Healings (negative) are shown for any actor. A loss is shown for the main actor, or when
  // isHealthChangeShowEffect or m_bAIType allows it.
  if (nDelta < 0 || m_nMainActor || isHealthChangeShowEffect() || m_bAIType)
    makeDamageEffect(nDelta, false, true, 0, false, bFlag);
}

// ---- floating numbers ----

void BaseActor::makeDamageEffect(int nValue, bool bFlag1, bool bFlag2, int nValue2, bool bExp,
                                 bool bCrit) {
  if (!isVisible() || m_nRace == 22 || !showSkillEffects()) return;
  // The size is tested before the append, so the queue can reach eleven entries; further numbers
  // are dropped rather than shown late.
  if (m_qDamageData.size() > kMaxQueuedNumbers) return;
  // A healing is shown as the negated value: the lowest int has none.
  if (nValue == INT32_MIN) nValue = -INT32_MAX;
  if (nValue2 == INT32_MIN) nValue2 = -INT32_MAX;
  m_qDamageData.emplace_back(nValue, bFlag1, bFlag2, nValue2, bExp, bCrit);
}

void BaseActor::doMakeDamageEffect() {
  if (m_qDamageData.empty()) return;
  const tagDamageData d = m_qDamageData.front();
  m_qDamageData.pop_front();
  // The entry is already popped at this point, so switching the effects off drains the queue
  // instead of saving old numbers for later.
  if (!showSkillEffects()) return;
  engine::Point anchor(0, 0);
  if (m_pBodyAnima != nullptr && m_pBodyAnima->getTexture() != nullptr)
    anchor = m_pBodyAnima->getOffsetPosition();
  // The sign of the sideways throw: 1 moves the number towards positive x, -1 towards negative x.
  int nSide = 1;
  NumberLook look{nullptr, nullptr, nullptr, 0, nullptr, 0};
  // The order of the branches matters. An MP gain has m_nValue 0 and would be drawn as a miss if
  // the test for 0 came before the one for m_nValue2.
  if (d.m_bExp && d.m_nValue > 0) {
    look = {"ui/common_x_new/exp.png",
            "+0123456789",
            "ui/number_x_new/battlenum2.png",
            0,
            "%d",
            d.m_nValue};
  } else if (d.m_nValue2 != 0) {
    look = {nullptr,
            "+-0123456789",
            "ui/number_x_new/battlenum3.png",
            15,
            d.m_nValue2 > 0 ? "+%d" : "%d",
            d.m_nValue2};
    if (d.m_nValue2 > 0) nSide = -1;
  } else if (d.m_nValue == 0) {
    look.szPicture = "ui/common_x_new/battlemiss.png";
  } else if (d.m_nValue > 0) {
    const char* szStrip = "ui/number_x_new/battlenum4.png";
    if (m_nMainActor || (m_nRace == 21 && !m_bEnemy)) szStrip = "ui/number_x_new/battlenum1.png";
    look = {nullptr, "-0123456789", szStrip, 0, "-%d", d.m_nValue};
    if (d.m_bCrit) {
      look.szPicture = "ui/common_x_new/battlecrit.png";
      look.szStrip = "ui/number_x_new/battlenum5.png";
    }
    if (m_nRace != 0 && wrand(10) > 5) nSide = -1;
  } else {
    // A healing of -40 is drawn as "+40". The negation cannot overflow, since makeDamageEffect
    // replaced the lowest int when it queued the value.
    look = {nullptr, "+0123456789", "ui/number_x_new/battlenum2.png", 0, "+%d", -d.m_nValue};
    nSide = -1;
  }

  // A number whose picture or label cannot be made is dropped.
  engine::Sprite* pPicture = look.szPicture ? uiSprite(look.szPicture) : nullptr;
  if (look.szPicture != nullptr && pPicture == nullptr) return;
  QZEffectLabel* pLabel = nullptr;
  if (look.szGlyphs != nullptr) {
    // The longest text is a sign and ten digits, 11 characters and the terminator, so 16 bytes
    // hold any int formatted here.
    char szText[16];
    snprintf(szText, sizeof szText, look.szFormat, look.nValue);
    pLabel = QZEffectLabel::create(szText, look.szGlyphs, look.szStrip, look.fMissingAdvance);
    if (pLabel == nullptr) return;
  }
  engine::Node* pShown = pLabel;
  if (pPicture != nullptr) {
    pShown = pPicture;
    if (pLabel != nullptr) {
      // The label hangs on the picture and moves with it. It starts at the picture's right edge,
      // centred in height: a picture of 40 by 20 puts it at (40, 10).
      const engine::Size& size = pPicture->getContentSize();
      pPicture->setAnchorPoint(engine::Point(0, 0));
      pLabel->setAnchorPoint(engine::Point(0, 0.5f));
      pLabel->setPosition(engine::Point(size.width, size.height / 2));
      pPicture->addChild(pLabel);
    }
  }
  pShown->setPosition(engine::Point(0, anchor.y));
  float fHeight = 70;
  engine::Point move(float(nSide * 80), 30);
  if (m_nRace == 0) {
    fHeight = 75;
    move = engine::Point(float(nSide * 70), 40);
  }
  // The number is in the air for 0.45 seconds and rests for 0.5, so onDamageEffectBack is called
  // after about 0.95 seconds.
  pShown->runAction(engine::Sequence::create(
      engine::JumpBy::create(0.45f, move, fHeight, 1), engine::DelayTime::create(0.5f),
      engine::CallFuncN::create(this, callfuncN_selector(BaseActor::onDamageEffectBack)), nullptr));
  addChild(pShown, 100);
}

// ---- death and revival ----

// Both tell the scripts, whose handler may let go of the actor.
void BaseActor::die() {
  // Keeps the actor alive until the method returns, because members are still used after the
  // event.
  CombatHold<BaseActor> self(this);
  m_bDied = true;
  // After ChangeHP has brought HP to 0 this is skipped. A direct call with HP left goes through
  // changeHealth, which does not revive on 0 although m_bDied is already set.
  if (m_nHP > 0) changeHealth(0);
  if (m_nMainActor || s_pSelectedActor == this)
    engine::NotificationCenter::sharedNotificationCenter()->postNotification("ACTOR_DIE", this);
  sendDataEvent(17);
  setProgressBarVisible(false);
}

void BaseActor::relive() {
  CombatHold<BaseActor> self(this);
  m_bDied = false;
  removeMessage(20006);
  postActionMessage(20004, 0, 0, getDirection());
  sendDataEvent(18);
  setProgressBarVisible(true);
}

void BaseActor::setProgressBarVisible(bool bVisible) {
  if (m_pHPBar == nullptr) return;
  m_pHPBar->setVisible(bVisible);
  // The bar is filled again from the current HP and maximum each time it is shown.
  if (bVisible) {
    m_pHPBar->setProgress(float(m_nHP), float(m_nMaxHP));
    m_pHPBar->updataLabel();
  }
  // The name stands above a visible bar, so its height depends on what was just set.
  onUpdateNameOffset();
}

// ---- jump ----

void BaseActor::jumpTo(int x, int y, bool bParabola, int nSteps, int nValue) {
  m_nJumpTargetX = x;
  m_nJumpTargetY = y;
  const float fx = float(std::abs(x - getCurrentX())) / kThird;
  const float fy = float(std::abs(y - getCurrentY())) / kThird;
  // Three steps a cell along the longer axis. For 4 cells across and 1 down, fx is 12 and fy 3,
  // which gives 12 steps.
  uint32_t nJumpSteps = uint32_t(fx > fy ? fx : fy);
  // The points are counted before nSteps cuts the steps, so a capped jump stays as finely divided:
  // 12 steps give 24 points even if nSteps is 5.
  uint32_t nPoints = 2 * nJumpSteps;
  if (nJumpSteps > uint32_t(nSteps)) nJumpSteps = uint32_t(nSteps);
  if (nJumpSteps == 0) nJumpSteps = 1;
  if (nPoints < 8) nPoints = 8;
  m_nJumpSteps = int(nJumpSteps);
  m_dwJumpStartTime = getTime();
  engine::Point target = GameMap::shareInstance()->cellToPixel(x, y);
  const engine::Point& from = getPosition();
  uint32_t nDuration;
  if (bParabola) {
    float fHeight = float(std::abs(getCurrentX() - x) * 6 + lrand48() % 20);
    // The cap shortens the flight: 5 steps last 500, and over 24 points that makes an interval of
    // 20 after integer division.
    nDuration = nJumpSteps * 100;
    m_vJumpPoints = QZMathUtils::makeParabolaPoints(from.x, from.y, target.x, target.y,
                                                    int(nJumpSteps), int(nPoints), fHeight);
  } else {
    // The curved variant takes its duration from nValue, with 500 for 0, and ends 50 above the
    // target cell's pixel position.
    nDuration = nValue != 0 ? uint32_t(nValue) : 500;
    target.y += 50;
    m_vJumpPoints =
        QZMathUtils::makeBezierPoints(from, target, engine::Point(from.x, target.y), int(nPoints));
  }
  m_dwJumpInterval = nDuration / nPoints;
  m_nJumpShown = 0;
  // The destination cell is taken at take-off, while the current cell follows in onEndJump.
  setDestXY(uint16_t(x), uint16_t(y));
  if (m_pBodyShadow) m_pBodyShadow->setVisible(false);
}

void BaseActor::onRunJump() {
  // A jump too short for its points has no steps: it lands at once.
  if (m_dwJumpInterval == 0) {
    endJump();
    return;
  }
  // The step comes from elapsed time, not from counting calls, so a slow tick skips points instead
  // of lengthening the jump: 130 elapsed at an interval of 20 is step 6.
  const uint32_t nStep = (getTime() - m_dwJumpStartTime) / m_dwJumpInterval;
  if (int64_t(nStep) == m_nJumpShown) return;
  if (nStep < m_vJumpPoints.size()) {
    m_nJumpShown = int(nStep);
    updateJumpOffset(m_vJumpPoints[nStep]);
  } else {
    endJump();
  }
}

// Undoes what jumpTo set up: the shadow returns, the points go, and the current cell becomes the
// target.
void BaseActor::onEndJump() {
  if (m_pBodyShadow) m_pBodyShadow->setVisible(true);
  m_vJumpPoints.clear();
  setCurrentXY(m_nJumpTargetX, m_nJumpTargetY);
}

// ---- sprint ----

int BaseActor::onRunSprint() {
  if (m_vSprintDirs.empty()) {
    setMoveSpeed(m_dwSavedMoveSpeed);
    onEndSprint();
    m_bSprinting = false;
    return 255;
  }
  const int nDir = m_vSprintDirs.front();
  m_vSprintDirs.erase(m_vSprintDirs.begin());
  // Counts from the destination cell, so successive steps join up even if the current cell lags
  // behind.
  engine::Point next =
      QZMathUtils::calcForwardPosition(engine::Point(float(m_wDestX), float(m_wDestY)), nDir, 1);
  // The body keeps facing m_nSprintDir, whatever direction this single step takes.
  setAction(m_bAltAction ? ACT_SPRINT2 : ACT_SPRINT, m_nSprintDir);
  moveTo(int(next.x), int(next.y), 0);
  return nDir;
}

void BaseActor::onEndSprint() {
  endMove();
}

// ---- knock-back ----

bool BaseActor::CanJumpTo(int x, int y) const {
  return GameMap::shareInstance()->isMoveable(x, y);
}

// Finds how far the actor can be pushed and reports it; the actor's own cells are not changed
// here. False means no cell was gained, or a negative direction.
bool BaseActor::BeatBack(int nDirection, int nCells, bool bRapid) {
  if (nDirection < 0) return false;
  if (nCells < 0) nCells = -nCells;
  // A singing actor would stop its spell here (the skill subsystem).
  const int sx = m_wDestX, sy = m_wDestY;
  int ex = sx, ey = sy;
  for (int i = 0; i < nCells; ++i) {
    int nx = ex, ny = ey;
    QZMathUtils::NewPosition(nx, ny, nDirection, 1);
    // Stops at the first blocked cell, so nobody is pushed through a wall: with 3 cells asked and
    // the third blocked, the push ends on the second. A position that does not change also ends
    // the search.
    if ((nx == ex && ny == ey) || !CanJumpTo(nx, ny)) break;
    ex = nx;
    ey = ny;
  }
  if (ex == sx && ey == sy) return false;
  if (s_pfnWorldMessage != nullptr) {
    QZStreamBuffer* b = QZStreamBuffer::alloc_buffer(0);
    if (b == nullptr) {
      log().error(" ... BaseActor::BeatBack without a buffer");
      return true;
    }
    *b << static_cast<unsigned long long>(m_qwServerRecog) << uint16_t(sx) << uint16_t(sy)
       << uint16_t(ex) << uint16_t(ey) << uint8_t(nDirection);
    s_pfnWorldMessage(bRapid ? 30 : 50, b);
    // The buffer is released as soon as the handler returns.
    b->release();
  }
  QZFire::CollideAt(ex, ey, this);
  return true;
}
