/*
 * Builds and tears down a map actor and keeps its basic state: destination cell, facing, state
 * bits, selection and the ids of related actors. Construction only sets defaults and makes the
 * lists; init creates the nodes and has to succeed before the actor is used. Placing, moving and
 * syncing all lead to setDestXY followed by fadeCurrentPoint, so the cell handler and the body's
 * alpha follow the cell. The selection is one pointer shared by all actors, which is why both
 * leaving the world and destruction clear it. Target, owner and killer are held as server ids, not
 * pointers.
 */
#include "qzgame/actor/BaseActor.h"

#include <cmath>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/NotificationCenter.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzMathUtils.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/loader/QZUISpriteFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/QZEntityMsg.h"
#include "qzgame/combat/CBuffSystem.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/overlay/QZProgressHPMPBar.h"
#include "qzgame/world/QZGameClock.h"

BaseActor* BaseActor::s_pSelectedActor = nullptr;
uint64_t BaseActor::s_qwLastSelectRecog = 0;
int BaseActor::s_nRowsWithoutData = 0;

namespace {

// A sprite of a UI frame, or null when the frame is missing.
engine::Sprite* uiSprite(const char* szName) {
  engine::SpriteFrame* pFrame = QZUISpriteFrameCache::getInstance()->spriteFrameByName(szName);
  return pFrame ? engine::Sprite::createWithSpriteFrame(pFrame) : nullptr;
}

}  // namespace

BaseActor::tagDamageData::tagDamageData(int nValue, bool bFlag1, bool bFlag2, int nValue2,
                                        bool bExp, bool bCrit)
    : m_nValue(nValue),
      m_nValue2(nValue2),
      m_bFlag1(bFlag1),
      m_bFlag2(bFlag2),
      m_bExp(bExp),
      m_bCrit(bCrit) {}

BaseActor* BaseActor::createActor(uint64_t qwServerId) {
  return initAutoreleased(new BaseActor(qwServerId));
}

BaseActor::BaseActor() : BaseActor(0) {}

// Node pointers stay null until init, while the four lists at the end exist from here on, each
// with one reference that the destructor gives back.
BaseActor::BaseActor(uint64_t qwServerId)
    : m_nId(0),
      m_pBodyAnima(nullptr),
      m_pBodyShadow(nullptr),
      m_nAction(0),
      m_dwNextActionTime(0),
      m_wDestX(0),
      m_wDestY(0),
      m_dwState(0),
      m_nBody(0),
      m_nRace(0),
      m_nLevel(0),
      m_nGender(0),
      m_nMonPosition(0),
      m_nDamageType(0),
      m_dwBodyColor(0),
      m_dwNameColor(0x185AAD),
      m_nMainActor(0),
      m_bAIType(false),
      m_nMinPhysicalAtta(0),
      m_nMaxPhysicalAtta(0),
      m_nMinMagicAtta(0),
      m_nMaxMagicAtta(0),
      m_nMinWizardAtta(0),
      m_nMaxWizardAtta(0),
      m_nMinHysicalDefence(0),
      m_nMaxHysicalDefence(0),
      m_nMinMagicDefence(0),
      m_nMaxMagicDefence(0),
      m_nHitrate(0),
      m_nDogerate(0),
      m_fMagicHitRate(0),
      m_fMagicDogerate(0),
      m_fToxicDogerate(0),
      m_fHpRenew(0),
      m_fMpRenew(0),
      m_fToxicRenew(0),
      m_nLuck(0),
      m_nCurse(0),
      m_nAttackInterval(0),
      m_nMoveInterval(0),
      m_nCrit(0),
      m_nTenacity(0),
      m_fCritValue(0),
      m_fDamagePower(0),
      m_fDeductDamagePower(0),
      m_nDelActorValue(0),
      m_nDelActorRate(0),
      m_nBattlePower(0),
      m_dwContinuousChop(0),
      m_dwLastChopTick(0),
      m_nSelfAttackAppend(0),
      m_fDamgeAbsorbRate(0),
      m_fDamageReboundPower(0),
      m_nCurrAttackSpeed(720),
      m_bCurrActOneDir(false),
      m_nMonsterActID(0),
      m_pNameLabel(nullptr),
      m_vDefaultAttack{SkillAction(0, 0)},
      m_qwServerRecog(qwServerId),
      m_pBodyRoot(nullptr),
      m_pPlaceholder(nullptr),
      m_pHPBar(nullptr),
      m_pBodyMovie(nullptr),
      m_nFace(0),
      m_nHP(0),
      m_nMaxHP(kUnknownMaxHp),
      m_nMP(0),
      m_nMaxMP(0),
      m_nHitSpeed(720),
      m_nHitPause(0),
      m_dwPrepareEndTime(0),
      m_nKeyBuffCount(0),
      m_nSprintDir(0),
      m_nAttackIndex(0),
      m_dwSavedMoveSpeed(0),
      m_dwNameChangeTime(0),
      m_dwNextDamageTime(0),
      m_dwJumpStartTime(0),
      m_nJumpSteps(0),
      m_dwJumpInterval(0),
      m_nJumpShown(0),
      m_nJumpTargetX(0),
      m_nJumpTargetY(0),
      m_bDied(false),
      m_bRefreshPending(false),
      m_bAltAction(false),
      m_bSprinting(false),
      m_bActionBodyMovies(true),
      m_bShowModel(false),
      m_dwBodyColorEndTime(0),
      m_bEnemy(false),
      m_bHumanCounted(false),
      m_qwTarget(0),
      m_qwOwner(0),
      m_dwNextAIThinkTime(0),
      m_qwKiller(0),
      m_bPurgePending(false),
      m_pEntityMsgs(nullptr),
      m_pBuffSystem(nullptr),
      m_pMoveSystem(nullptr),
      m_pSkillSystem(nullptr),
      m_pSkillFlagSystem(nullptr),
      m_pAI(nullptr),
      m_pMonsterConfig(nullptr),
      m_renewTimer(kRenewInterval, true),
      m_dwFadeTime(0),
      m_pBuffs(new engine::Array()),
      m_pAttachedEffects(new engine::Array()),
      m_pChopEffects(new engine::Array()),
      m_pGroundEffects(new engine::Array()) {}

bool BaseActor::init() {
  if (!engine::Sprite::init()) return false;
  m_pBodyShadow = uiSprite("ui/common_x_new/ActorShadow0.png");
  if (m_pBodyShadow) {
    m_pBodyShadow->retain();
    m_pBodyShadow->setPosition(engine::Point(0, 0));
    addChild(m_pBodyShadow, 0);
  }
  // Shown while the body movie is missing or loading.
  m_pPlaceholder = uiSprite("ui/common_x_new/LoadingDefaultBody.png");
  if (m_pPlaceholder) {
    m_pPlaceholder->retain();
    m_pPlaceholder->setAnchorPoint(engine::Point(0.5f, 0));
    m_pPlaceholder->setPosition(engine::Point(0, 0));
    addChild(m_pPlaceholder);
  }
  // Only the body root gets a reference of its own. The animation is held by the body root's child
  // list, the label and bar by the actor's, so taking one of them off its parent can leave its
  // member pointer dangling.
  m_pBodyRoot = engine::Sprite::create();
  m_pBodyAnima = MDPAnimation::create();
  m_pNameLabel = CNameLabel::create("", "SimSun", 16, 0.5f);
  // The bar picture is chosen once, here, so a subclass for the main actor has to set m_nMainActor
  // before init runs.
  m_pHPBar = QZProgressHPMPBar::create(
      "ui/common_x_new/actorborder.png",
      m_nMainActor ? "ui/common_x_new/actorbar.png" : "ui/common_x_new/monsterbar.png",
      "ui/common_x_new/actorbar1.png", false);
  // Shadow and placeholder may be missing, but these four are required. On failure
  // initAutoreleased releases the actor, and the destructor gives back the shadow and placeholder
  // retained above.
  if (!m_pBodyRoot || !m_pBodyAnima || !m_pNameLabel || !m_pHPBar) return false;
  m_pBodyRoot->retain();
  m_pBodyRoot->setContentSize(engine::Size(0, 0));
  m_pBodyRoot->setAnchorPoint(engine::Point(0, 1));
  m_pBodyRoot->setPosition(engine::Point(0, 0));
  addChild(m_pBodyRoot, 1);
  m_pBodyAnima->setAnchorPoint(engine::Point(0, 1));
  m_pBodyAnima->setPosition(engine::Point(0, 0));
  m_pBodyRoot->addChild(m_pBodyAnima);
  m_pNameLabel->setAnchorPoint(engine::Point(0.5f, 0.5f));
  m_pNameLabel->setPosition(engine::Point(0, 40));
  addChild(m_pNameLabel, 2);
  m_pHPBar->setPosition(engine::Point(-30, 120));
  addChild(m_pHPBar, 3);
  setAnchorPoint(engine::Point(0, 1));

  // Attributes in this group that a subclass constructor has set are lost here; such values belong
  // after init.
  m_nMinPhysicalAtta = m_nMaxPhysicalAtta = m_nMinMagicAtta = m_nMaxMagicAtta = 0;
  m_nMinWizardAtta = m_nMaxWizardAtta = m_nMinHysicalDefence = m_nMaxHysicalDefence = 0;
  m_nMinMagicDefence = m_nMaxMagicDefence = m_nHitrate = m_nDogerate = 0;
  m_fMagicHitRate = m_fMagicDogerate = m_fToxicDogerate = m_fHpRenew = m_fMpRenew = 0;
  m_fToxicRenew = 0;
  m_nLuck = m_nCurse = m_nAttackInterval = m_nMoveInterval = m_nCrit = m_nTenacity = 0;
  m_fCritValue = m_fDamagePower = m_fDeductDamagePower = 0;
  if (m_pEntityMsgs == nullptr) m_pEntityMsgs = new engine::Array();
  setProgressBarVisible(false);
  return true;
}

BaseActor::~BaseActor() {
  setMonsterConfig(nullptr);
  // Goes through the setter so that listeners hear of the change as well as the shared pointer
  // being cleared.
  if (s_pSelectedActor == this) setSelectedActor(nullptr);
  // The registration carries this actor as user data, so a movie that finishes loading later would
  // otherwise call into freed memory.
  QZSingleton<QZEventDispatcher>::get_instance().unregisterEventHandler(
      uint32_t(QZ_MDP_LOAD_COMPLETE), &BaseActor::onBodyMovieLoaded, this);
  engine::safeRelease(m_pBuffs);
  m_vDefaultAttack.clear();
  m_vJumpPoints.clear();
  m_vAttackQueue.clear();
  m_qDamageData.clear();
  // Emptying the body root drops the tree's hold on the body animation, so m_pBodyAnima must not
  // be used from here on.
  if (m_pBodyRoot) m_pBodyRoot->removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pBodyRoot);
  engine::safeRelease(m_pChopEffects);
  engine::safeRelease(m_pAttachedEffects);
  engine::safeRelease(m_pPlaceholder);
  engine::safeRelease(m_pBodyMovie);
  engine::safeRelease(m_pBodyShadow);
  // Undelivered messages still own their objects. Clearing the vectors alone would leak them,
  // because the message destructor releases nothing.
  for (ActorMessage& m : m_qActionMsgs) m.destory();
  for (ActorMessage& m : m_qActorMsgs) m.destory();
  m_qActionMsgs.clear();
  m_qActorMsgs.clear();
  // Ground effects hang on a map layer and not under this node, so removing the actor's children
  // would leave them on the map. The list still holds them during the loop and is released
  // afterwards.
  if (m_pGroundEffects) {
    for (engine::Object* o : *m_pGroundEffects) {
      engine::Node* pNode = dynamic_cast<engine::Node*>(o);
      if (pNode) pNode->removeFromParent();
    }
  }
  engine::safeRelease(m_pGroundEffects);
  engine::safeRelease(m_pEntityMsgs);
  deleteSystems();
  engine::NotificationCenter::sharedNotificationCenter()->removeAllObservers(this);
  // Floating numbers still flying stop with the actor (their actions call
  // back into it).
  removeAllChildrenWithCleanup(true);
}

// Choosing an actor that has disappeared clears the current selection, and choosing the same one
// again pushes no event. The last id outlives a deselection: after selecting id 5 and then null,
// getSelectedActor() gives null and getLastSelectRecog() still gives 5.
void BaseActor::setSelectedActor(BaseActor* pActor) {
  if (pActor != nullptr && pActor->isDisappeared()) pActor = nullptr;
  if (pActor == s_pSelectedActor) return;
  s_pSelectedActor = pActor;
  if (pActor != nullptr) s_qwLastSelectRecog = pActor->getServerRecog();
  QZSingleton<QZEventDispatcher>::get_instance().pushEvent(uint32_t(QZ_SELECT_ACTOR_CHANGE));
}

void BaseActor::setPosition(const engine::Point& point) {
  MapMoveObject::setPosition(point);
  if (m_pGroundEffects == nullptr) return;
  for (engine::Object* o : *m_pGroundEffects) {
    engine::Node* pNode = dynamic_cast<engine::Node*>(o);
    if (pNode) pNode->setPosition(point);
  }
}

// A call with the current cell returns early and leaves destination and alpha as they are;
// syncCurrentXY has no such test and sets both again.
void BaseActor::setNewXY(int x, int y) {
  if (x == getCurrentX() && y == getCurrentY()) return;
  MapDisplayObject::setNewXY(x, y);
  setDestXY(uint16_t(x), uint16_t(y));
  fadeCurrentPoint(x, y);
}

void BaseActor::onSetCurrentXY(int x, int y) {
  MapMoveObject::onSetCurrentXY(x, y);
  setDestXY(uint16_t(x), uint16_t(y));
  fadeCurrentPoint(x, y);
}

// The destination changes as soon as the move is ordered, without waiting for nDuration.
// GetPosition, GetDistance and GetTargetDir therefore already work from the cell the actor is
// heading for, and the alpha is that of the new cell too.
void BaseActor::onMoveTo(int x, int y, uint32_t nDuration) {
  MapMoveObject::onMoveTo(x, y, nDuration);
  setDestXY(uint16_t(x), uint16_t(y));
  fadeCurrentPoint(x, y);
}

// Only a moving actor is put back to idle (action 0). One that stands and attacks keeps its action
// and is just placed.
void BaseActor::onSyncCurrentXY(int x, int y) {
  if (moving()) {
    endMove();
    setAction(0, getDirection());
  }
  onSetCurrentXY(x, y);
}

void BaseActor::onDisappear() {
  if (s_pSelectedActor == this) setSelectedActor(nullptr);
  // Buffs hold their givers: two actors that buffed each other leave the
  // world free of each other.
  if (m_pBuffSystem != nullptr) m_pBuffSystem->ReleaseGivers();
  MapMoveObject::onDisappear();
}

void BaseActor::fadeCurrentPoint(int x, int y) {
  if (m_nKeyBuffCount > 0) return;
  bool bHidden = GameMap::shareInstance()->isHidden(engine::Point(float(x), float(y)));
  fadeSurface(bHidden ? 180 : 255);
}

// Clamped before the cast, since a bare uint8_t would wrap: 300 would become 44 and -1 would
// become 255. Shadow, name label and bar keep their own opacity.
void BaseActor::onFadeSurface(int nAlpha) {
  if (m_pBodyAnima) m_pBodyAnima->setOpacity(uint8_t(nAlpha < 0 ? 0 : nAlpha > 255 ? 255 : nAlpha));
}

void BaseActor::setDirection(int nDirection) {
  // The remainder keeps the sign in C++, hence the added 8: -1 gives -1, then 7, and 9 gives 1. An
  // unchanged direction returns below, so the running action is not restarted.
  int d = ((nDirection % 8) + 8) % 8;
  if (d == getDirection()) return;
  MapMoveObject::setDirection(d);  // a running continuous move turns with it
  setAction(m_nAction, d);
}

// Truncation makes a diagonal neighbour count as 1 cell away (1.41), and an offset of (2, 2) as 2
// (2.83).
int BaseActor::GetDistance(int x, int y) const {
  double dx = double(x) - m_wDestX, dy = double(y) - m_wDestY;
  return int(std::sqrt(dx * dx + dy * dy));
}

// With no target, or itself as the target, the actor keeps its present direction, so Face2Target
// needs no check by the caller. Both ends are destination cells.
int BaseActor::GetTargetDir(BaseActor* pActor) const {
  if (pActor == nullptr || pActor == this) return getDirection();
  return QZMathUtils::calcDirection(m_wDestX, m_wDestY, pActor->m_wDestX, pActor->m_wDestY);
}

// The range test comes before the shift, as shifting by a negative count or by 32 and more is
// undefined. Bits 29 to 31 would fit the word but are reported as not set.
bool BaseActor::HasState(int nBit) const {
  if (nBit < 0 || nBit >= kStateBits) return false;
  return (m_dwState >> nBit) & 1u;
}

// True means the bits really changed, and only then does updateActorState() run. From state 0,
// AddState(3) gives 8 and true; a second call returns false without the hook. RemoveState mirrors
// this.
bool BaseActor::AddState(int nBit) {
  if (nBit < 0 || nBit >= kStateBits || HasState(nBit)) return false;
  m_dwState |= 1u << nBit;
  updateActorState();
  return true;
}

bool BaseActor::RemoveState(int nBit) {
  if (nBit < 0 || nBit >= kStateBits || !HasState(nBit)) return false;
  m_dwState &= ~(1u << nBit);
  updateActorState();
  return true;
}

unsigned BaseActor::getAppendStatusCount() const {
  return m_pBuffs ? m_pBuffs->count() : 0;
}

// A null or dead actor clears the target. Holding the id means a target that leaves the world
// cannot dangle, but users have to look the actor up again.
void BaseActor::setTarget(BaseActor* pActor) {
  m_qwTarget = 0;
  if (pActor != nullptr && !pActor->isDied()) m_qwTarget = pActor->getServerRecog();
}

// Unlike a target, an owner may be dead.
void BaseActor::setOnwer(BaseActor* pActor) {
  m_qwOwner = 0;
  if (pActor != nullptr) m_qwOwner = pActor->getServerRecog();
}

// Null keeps the killer recorded earlier, where the two setters above would reset to 0.
void BaseActor::OnKilledByEntity(BaseActor* pActor) {
  if (pActor != nullptr) m_qwKiller = pActor->getServerRecog();
}

uint32_t BaseActor::getTime() {
  return qzWorldTime();
}

void BaseActor::onUpdateAnimation(uint32_t nNow) {
  if (m_pBodyAnima) m_pBodyAnima->tick(nNow);
}

void BaseActor::onSetAction(int nAction, int nDirection) {
  (void)nAction;
  (void)nDirection;
}

void BaseActor::onDamageEffectBack(engine::Node* pNode) {
  if (pNode) pNode->removeFromParent();
}

// Uses the overridden setPosition, so ground effects travel along with the jump.
void BaseActor::onUpdateJumpOffset(const engine::Point& point) {
  setPosition(point);
}
