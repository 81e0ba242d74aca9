// Player characters: construction, actions, ready stance and packages. The
// records, states and look updates are in HumanState.cpp, the labels and
// team rules in HumanLabels.cpp.
#include "qzgame/actor/Human.h"

#include "common/base/QZSingleton.h"
#include "platform/render/Sprite.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/overlay/CNameLabel.h"
#include "qzgame/player/LocalPlayer.h"

namespace {

enum ModelZ { kZMount = 0, kZBody = 1, kZWeapon = 2, kZWing = 3, kZWeaponEffect = 4 };

QZEventDispatcher& bus() {
  return QZSingleton<QZEventDispatcher>::get_instance();
}

// The pointer is borrowed: a caller that keeps the package has to retain it, as installPackage
// does. It may be null, which setHorseIndex and onSetBodyMovieIndex check for.
MDPFrameCache* movie(const char* szPackage, int nId) {
  return QZSingleton<QZResourceManager>::get_instance().getMDPMovie(szPackage, nId);
}

// Expects an action already translated by tranStateAction, hence the horse, swim and carrier
// numbers. The two sprints are left out because onSetAction gives them their own frames and time.
bool isMoveAction(int nAction) {
  switch (nAction) {
    case ACT_WALK:
    case ACT_RUN:
    case ACT_HORSE_RUN:
    case ACT_HORSE_STAND_RUN:
    case ACT_SWIM_MOVE:
    case ACT_CARRIER_MOVE:
      return true;
    default:
      return false;
  }
}

// The shared interval of a command's frames: 0 for an empty command, never
// negative.
uint32_t frameInterval(int64_t nTime, int nCount) {
  // The zero count is caught before the division below. That division drops the remainder: 500 ms
  // over 6 frames gives 83 ms a frame.
  if (nCount <= 0 || nTime <= 0) return 0;
  return uint32_t(nTime / nCount);
}

// With bKeep the frame index is not rewound, so an animation already running in this range goes on
// from where it is.
void playRange(MDPAnimation* pLayer, int nStart, int nCount, uint32_t dwInterval, bool bKeep) {
  pLayer->setFrameRange(nStart, nCount);
  pLayer->setInterval(dwInterval);
  if (!bKeep) pLayer->setFrameIndex(nStart);
}

}  // namespace

Human* Human::createHuman(uint64_t qwServerId) {
  return initAutoreleased(new Human(qwServerId));
}

// Leaves the object without layers or labels; init creates them, so a Human is usable only after
// init has returned true.
Human::Human(uint64_t qwServerId)
    : BaseActor(qwServerId),
      m_pWeaponAnima(nullptr),
      m_nWeaponShadow(0),
      m_nJob(0),
      m_nCircel(0),
      m_nWeapon(0),
      m_nWing(0),
      m_nHorse(0),
      m_nHorseLevel(0),
      m_nHorseID(0),
      m_dExpiryTime(0),
      m_pWeaponPackage(nullptr),
      m_pWingPackage(nullptr),
      m_pHorsePackage(nullptr),
      m_pWingAnima(nullptr),
      m_pWingNode(nullptr),
      m_pHorseAnima(nullptr),
      m_pBodyEffect(nullptr),
      m_pWeaponEffect(nullptr),
      m_pWingEffect(nullptr),
      m_pHorseEffect(nullptr),
      m_nBodyEffectType(0),
      m_nBodyEffectID(0),
      m_nWeaponEffectID(0),
      m_nWingEffectID(0),
      m_nSocialMask(0),
      m_nTeamID(0),
      m_nTitle(0),
      m_nVipFlag(0),
      m_nZhenYin(0),
      m_nMountType(0),
      m_nRideMountType(0),
      m_nReadyEndTime(0),
      m_bOnHorse(false),
      m_bSwimming(false),
      m_bStalling(false),
      m_bFastBattling(false),
      m_bPractice(false),
      m_bSwimmingKiss(false),
      m_bLandKiss(false),
      m_bDongFang(false),
      m_bCorpsBattle(false),
      m_bCarrier(false),
      m_bPassengger(false),
      m_bOwnPet(false),
      m_pGuildLabel(nullptr),
      m_pGuildIcon(nullptr),
      m_pTitleIcon(nullptr),
      m_nGuildColor(0) {}

// The three handlers were registered with this object as their user data. They must be gone before
// the memory is, or the next load event would call into a deleted character. The releases further
// down balance the retains made in init and installPackage.
Human::~Human() {
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &Human::onLoadWeaponMovieComplete,
                               this);
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &Human::onLoadWingMovieComplete,
                               this);
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), &Human::onLoadHorseMovieComplete,
                               this);
  if (m_pWingNode) m_pWingNode->removeAllChildrenWithCleanup(true);
  engine::safeRelease(m_pWingNode);
  engine::safeRelease(m_pHorseAnima);
  engine::safeRelease(m_pWeaponPackage);
  engine::safeRelease(m_pWingPackage);
  engine::safeRelease(m_pHorsePackage);
}

bool Human::init() {
  m_pGuildLabel = CNameLabel::create("", "SimSun", 16, 0.5f);
  m_pGuildIcon = engine::Sprite::create();
  if (!m_pGuildLabel || !m_pGuildIcon) return false;
  m_pGuildLabel->setColor(engine::Color3B(143, 33, 220));
  m_pGuildLabel->setAnchorPoint(engine::Point(0.5f, 0.5f));
  m_pGuildLabel->setPosition(engine::Point(0, 60));
  m_pGuildIcon->setScale(0.65f);
  if (!BaseActor::init()) return false;
  addChild(m_pGuildLabel, 3);
  addChild(m_pGuildIcon, 4);
  m_bActionBodyMovies = false;

  m_pWeaponAnima = MDPAnimation::create();
  m_pWingNode = engine::Sprite::create();
  m_pWingAnima = MDPAnimation::create();
  m_pHorseAnima = MDPAnimation::create();
  if (!m_pWeaponAnima || !m_pWingNode || !m_pWingAnima || !m_pHorseAnima) return false;
  // The wing holder and the mount layer get a reference of their own besides the one their parent
  // takes, and the destructor gives it back.
  m_pWingNode->retain();
  m_pHorseAnima->retain();
  m_pBodyRoot->reorderChild(m_pBodyAnima, kZBody);
  m_pBodyAnima->setSpecialFrameEnable(true);
  m_pWeaponAnima->setAnchorPoint(engine::Point(0, 1));
  m_pWeaponAnima->setSpecialFrameEnable(true);
  m_pBodyRoot->addChild(m_pWeaponAnima, kZWeapon);
  m_pWingNode->setContentSize(engine::Size(0, 0));
  m_pWingNode->setAnchorPoint(engine::Point(0, 1));
  m_pWingAnima->setAnchorPoint(engine::Point(0, 1));
  m_pWingAnima->setSpecialFrameEnable(true);
  // The wing sits inside a holder node, so rideHorse can set the holder's height without touching
  // the animation layer itself.
  m_pWingNode->addChild(m_pWingAnima);
  m_pBodyRoot->addChild(m_pWingNode, kZWing);
  m_pHorseAnima->setAnchorPoint(engine::Point(0, 1));
  m_pBodyRoot->addChild(m_pHorseAnima, kZMount);
  return true;
}

MDPFrameCache* Human::onGetBodyMovieByDirectory(int nId) {
  return movie("human/model", nId);
}

// The order of the tests is the priority of the states. Riding changes just idle, walk and run, so
// an attack on horseback keeps its number. The kiss and DongFang states replace whatever was asked
// for, and swimming and carrying turn each non-moving action into their idle. For example ACT_RUN
// (2) becomes 32 on a mount of type 2 and 30 on one of type 1.
void Human::tranStateAction(int& nAction) const {
  const bool bMove = nAction == ACT_WALK || nAction == ACT_RUN;
  if (m_bOnHorse) {
    const bool bStand = m_nMountType == 2 || m_nMountType == 4;
    if (nAction == ACT_IDLE) nAction = bStand ? ACT_HORSE_STAND_IDLE : ACT_HORSE_IDLE;
    if (bMove) nAction = bStand ? ACT_HORSE_STAND_RUN : ACT_HORSE_RUN;
  } else if (m_bSwimmingKiss) {
    nAction = ACT_SWIMMING_KISS;
  } else if (m_bLandKiss) {
    nAction = ACT_LAND_KISS;
  } else if (m_bDongFang) {
    nAction = ACT_DONG_FANG;
  } else if (m_bSwimming) {
    nAction = bMove ? ACT_SWIM_MOVE : ACT_SWIM_IDLE;
  } else if (m_bCarrier) {
    nAction = bMove ? ACT_CARRIER_MOVE : ACT_CARRIER_IDLE;
  }
}

// Turns an action and a direction into one frame range and interval, which body, weapon and weapon
// effect share so that they stay in step. The requested action goes into m_nAction, while nState
// carries the translated one that picks the command and is handed to the base class.
void Human::onSetAction(int nAction, int nDirection) {
  if (nAction < 0) nAction = 0;
  // Brings any direction into 0 to 7, negative ones too: -1 gives 7 and 9 gives 1.
  nDirection = ((nDirection % 8) + 8) % 8;
  m_nAction = nAction;
  m_nDirection = nDirection;
  // Directions 5, 6 and 7 fold onto 3, 2 and 1, as they are the mirrored views. Folded 0 and 1 use
  // row 0, and 2 to 4 use row 1. Direction 7 thus plays row 0 mirrored, and direction 6 row 1
  // mirrored.
  const int nFolded = nDirection > 4 ? 8 - nDirection : nDirection;
  const int nRow = nFolded <= 1 ? 0 : 1;
  int nState = nAction;
  tranStateAction(nState);
  // May exchange packages, so it has to come after m_nAction is stored, which the swimming body
  // depends on, and before the frame ranges are set on the layers.
  onCheckNeedLoadBodyAction();

  const ActionCommand* pCmd = GameActions::getHumanAction(nState, m_nJob);
  if (pCmd == nullptr) {  // no human rows: the animation stays as it is
    BaseActor::onSetAction(nState, nDirection);
    return;
  }
  // The second row follows directly after the first. A command starting at 40 with 6 frames plays
  // from 40 in row 0 and from 46 in row 1; a one-direction command stays at 40 in both.
  int nStart = pCmd->nFrameStart + (pCmd->bOneDir ? 0 : pCmd->nFrameCount * nRow);
  int nCount = pCmd->nFrameCount;
  int64_t nTime = pCmd->nActionTime;
  int64_t nPerCell = 0;
  bool bKeep = false;
  bool bDismount = true;
  if (isMoveAction(nState)) {
    // The frames are spread over the full move speed, but the action time is half of it. With a
    // speed of 600 and 6 frames, the interval is 100 ms and the next action time lies 300 ms
    // ahead.
    nPerCell = getMoveSpeed();
    nTime = getMoveSpeed() / 2;
    // If the body already plays this range, the cycle continues; otherwise each new step would
    // restart the walk at its first frame.
    bKeep = m_pBodyAnima != nullptr && m_pBodyAnima->getFrameStart() == nStart;
    bDismount = false;
  } else {
    switch (nState) {
      case ACT_LEAP:
      case ACT_HIT1:
      case ACT_HIT2:
      case ACT_HIT3:
      case ACT_HIT4:
      case ACT_HIT5:
      case ACT_HIT6:
      case ACT_HIT7:
      case ACT_HIT8:
        m_nCurrAttackSpeed = pCmd->nActionTime;
        m_bCurrActOneDir = pCmd->bOneDir;
        break;
      // A single still frame with no duration of its own. How long the stance lasts is governed by
      // m_nReadyEndTime, not by the action time.
      case ACT_READY:
        nTime = 0;
        nCount = 1;
        break;
      // These play the command unchanged but, unlike the default case, still take the character
      // off its mount.
      case ACT_COLLECT:
      case ACT_DIE:
      case ACT_READY2:
        break;
      case ACT_DEAD:
        // Holds the last frame of the range: start 40 with 6 frames gives frame 45.
        nStart = nStart + nCount - 1;
        nCount = 1;
        break;
      case ACT_SPRINT:
        nTime = getMoveSpeed();
        // ACT_SPRINT plays the fourth to sixth frame of the row, ACT_SPRINT2 the first three, both
        // over one move time.
        nStart += 3;
        nCount = 3;
        break;
      case ACT_SPRINT2:
        nTime = getMoveSpeed();
        nCount = 3;
        break;
      default:  // ACT_STRUCK and the rest keep the mount
        bDismount = false;
        break;
    }
    // Dismounting can exchange the body, weapon, wing and mount packages, so it is done before the
    // ranges are applied to the layers below.
    if (bDismount && m_bOnHorse) rideHorse(false, true);
    // Being struck does not interrupt a move in progress; the other actions that reach this
    // branch, idle included, do.
    if (nState != ACT_STRUCK && getNewMoveing()) stopNewMove();
  }

  const uint32_t dwInterval = frameInterval(nPerCell != 0 ? nPerCell : nTime, nCount);
  if (m_pBodyAnima) playRange(m_pBodyAnima, nStart, nCount, dwInterval, bKeep);
  if (m_pWeaponAnima && m_pWeaponAnima->getFrameCount() > 0)
    playRange(m_pWeaponAnima, nStart, nCount, dwInterval, bKeep);
  if (m_pWeaponEffect) playRange(m_pWeaponEffect, nStart, nCount, dwInterval, bKeep);
  if (m_pHorseAnima && m_pHorseAnima->getFrameCount() > 0) {
    // The mount's frames are counted from 0 in its own package, so nFrameStart is not added: with
    // 8 frames, row 1 starts at 8.
    m_pHorseAnima->setFrameRange(nRow * pCmd->nFrameCount, pCmd->nFrameCount);
    m_pHorseAnima->setInterval(dwInterval);
    if (!bKeep) m_pHorseAnima->setFrameIndex(m_pHorseAnima->getFrameStart());
    switchDirIndex();
  } else if (m_pWeaponAnima && m_pWeaponAnima->getFrameCount() > 0) {
    switchDirIndex();
  }
  if (m_pBodyRoot) m_pBodyRoot->setScaleX(nDirection >= 5 ? -1.0f : 1.0f);

  // Idle and dead set no next action time. The main player's run under local logic, while a new
  // move is under way, leaves the earlier time standing as well.
  if (m_nAction != ACT_IDLE && m_nAction != ACT_DEAD) {
    const bool bLocalRun =
        m_nMainActor && nState == ACT_RUN && LocalPlayer::getLocalLogic() && getNewMoveing();
    if (!bLocalRun) m_dwNextActionTime = getTime() + uint32_t(nTime < 0 ? 0 : nTime);
  }
  BaseActor::onSetAction(nState, nDirection);
}

// Sets the same fixed order again whatever the direction. The weapon effect is checked for its
// parent first, because a node can only be reordered under the parent that holds it.
void Human::switchDirIndex() {
  if (!m_pBodyRoot) return;
  if (m_pHorseAnima) m_pBodyRoot->reorderChild(m_pHorseAnima, kZMount);
  if (m_pBodyAnima) m_pBodyRoot->reorderChild(m_pBodyAnima, kZBody);
  if (m_pWeaponAnima) m_pBodyRoot->reorderChild(m_pWeaponAnima, kZWeapon);
  if (m_pWingNode) m_pBodyRoot->reorderChild(m_pWingNode, kZWing);
  if (m_pWeaponEffect && m_pWeaponEffect->getParent() == m_pBodyRoot)
    m_pBodyRoot->reorderChild(m_pWeaponEffect, kZWeaponEffect);
}

// Without a body layer the action is passed on unchanged and no hold time is set. Otherwise, with
// a hit pause of 200 at time 1000, ACT_PREPARE holds until 1300 and another action until 1200. A
// negative pause counts as 0.
void Human::setToReadyAction(int nAction) {
  if (m_pBodyAnima == nullptr) {
    setAction(nAction, getDirection());
    return;
  }
  const uint32_t dwPause = uint32_t(m_nHitPause < 0 ? 0 : m_nHitPause);
  if (nAction == ACT_PREPARE) {
    m_nReadyEndTime = getTime() + dwPause + 100;
    setAction(ACT_PREPARE_READY, getDirection());
  } else {
    m_nReadyEndTime = getTime() + dwPause;
    setAction(ACT_READY, getDirection());
  }
}

// A running prepare time comes first, then the ready stance, then the base class's idle.
void Human::onSetToIdleAction() {
  const uint32_t dwNow = getTime();
  if (m_dwPrepareEndTime != 0 && dwNow < m_dwPrepareEndTime) {
    setAction(ACT_PREPARE, getDirection());
    return;
  }
  if (m_nReadyEndTime == 0) {
    BaseActor::onSetToIdleAction();
    return;
  }
  // The call that finds the stance expired just clears the time; the change to idle happens on the
  // next call.
  if (dwNow >= m_nReadyEndTime) m_nReadyEndTime = 0;
  // else the ready stance goes on
}

// Sets the current action again, for instance after a package has arrived, while trying not to
// prolong it. The times and the frame are saved first because setting the action overwrites them.
void Human::onRefreshAction() {
  const int nFrame = m_pBodyAnima ? m_pBodyAnima->getFrameIndex() : 0;
  const uint32_t dwNext = m_dwNextActionTime;
  const uint32_t dwReadyEnd = m_nReadyEndTime;
  setAction(m_nAction, getDirection());
  // A lower frame means the animation was rewound. The old end time is then put back, so that the
  // refresh does not lengthen the action.
  if (m_pBodyAnima && m_pBodyAnima->getFrameIndex() < nFrame) m_dwNextActionTime = dwNext;
  if (!m_bPractice && m_pBodyAnima) {
    const int nBodyFrame = m_pBodyAnima->getFrameIndex();
    // Brings the other layers to the body's frame, since one with newly installed frames may be
    // elsewhere. The wing is not aligned while riding.
    if (m_pWeaponAnima) m_pWeaponAnima->setFrameIndex(nBodyFrame);
    if (m_pWingAnima && !m_bOnHorse) m_pWingAnima->setFrameIndex(nBodyFrame);
    if (m_pWeaponEffect) m_pWeaponEffect->setFrameIndex(nBodyFrame);
  }
  if (dwReadyEnd != 0) {
    setToReadyAction(m_nAction);
    // setToReadyAction has just started a fresh hold; the saved end replaces it, so repeated
    // refreshes cannot extend the stance.
    m_nReadyEndTime = dwReadyEnd;
  }
}

// ---- packages ----

void Human::setWeaponIndex(int nWeapon) {
  // An index of 0 or less, a package that cannot be had and practice all end in a null package,
  // which empties the layer.
  MDPFrameCache* pPackage = nWeapon > 0 ? movie("weapon", nWeapon) : nullptr;
  if (m_bPractice) pPackage = nullptr;
  setWeaponMovie(pPackage);
}

void Human::setWingIndex(int nWing) {
  MDPFrameCache* pPackage = nWing > 0 ? movie("swing", nWing) : nullptr;
  if (m_bPractice) pPackage = nullptr;
  setWingMovie(pPackage);
}

void Human::setHorseIndex(int nHorse) {
  if (nHorse <= 0) {
    setHorsePackage(nullptr);
    return;
  }
  MDPFrameCache* pPackage = movie("mount/model", nHorse);
  if (pPackage == nullptr) return;  // keeps the mount it has
  // The mount is installed only while m_bOnHorse is set, so rideHorse has to set that flag before
  // it calls this method.
  if (m_bOnHorse && !m_bPractice) {
    setHorsePackage(pPackage);
    m_bRefreshPending = true;
  } else {
    setHorsePackage(nullptr);
  }
}

// pCurrent refers to the member of the layer concerned, and pfnHandler must be the handler that
// reads this same member. The method takes a reference on the new package and gives up the one on
// the old. A null package empties the layer and waits for nothing.
void Human::installPackage(MDPFrameCache*& pCurrent, MDPFrameCache* pPackage, MDPAnimation* pLayer,
                           void (*pfnHandler)(const EVENT*, void*)) {
  if (pPackage == pCurrent) return;
  if (pPackage) pPackage->retain();
  if (pCurrent) {
    // Ends a wait that the old package may have left open.
    bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), pfnHandler, this);
    pCurrent->release();
  }
  pCurrent = pPackage;
  if (pLayer == nullptr) return;
  if (pPackage && pPackage->getLoadComplete()) {
    pLayer->setFrames(pPackage->getFrames());
  } else {
    pLayer->setFrames(nullptr);
    if (pPackage) {
      // Removing the handler before adding it keeps a single registration per layer, however often
      // packages change while loading.
      bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), pfnHandler, this);
      bus().registerEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), pfnHandler, this);
    }
  }
}

void Human::setWeaponMovie(MDPFrameCache* pPackage) {
  // onCheckNeedLoadBodyAction comes through here with each action, mostly with the package already
  // shown; leaving early spares the reordering.
  if (pPackage == m_pWeaponPackage) return;
  installPackage(m_pWeaponPackage, pPackage, m_pWeaponAnima, &Human::onLoadWeaponMovieComplete);
  switchDirIndex();
}

void Human::setWingMovie(MDPFrameCache* pPackage) {
  if (pPackage == m_pWingPackage) return;
  installPackage(m_pWingPackage, pPackage, m_pWingAnima, &Human::onLoadWingMovieComplete);
  switchDirIndex();
}

void Human::setHorsePackage(MDPFrameCache* pPackage) {
  installPackage(m_pHorsePackage, pPackage, m_pHorseAnima, &Human::onLoadHorseMovieComplete);
}

void Human::packageLoaded(Human* pHuman, MDPFrameCache* pPackage, MDPAnimation* pLayer,
                          void (*pfnHandler)(const EVENT*, void*)) {
  // The event also arrives for packages of others. The handler therefore looks at its own package
  // and stays registered until that one is complete.
  if (pPackage == nullptr || !pPackage->getLoadComplete()) return;
  if (pLayer) pLayer->setFrames(pPackage->getFrames());
  bus().unregisterEventHandler(uint32_t(QZ_MDP_LOAD_COMPLETE), pfnHandler, pHuman);
  // New frames have no range for the current action yet, so a refresh is requested to set it.
  pHuman->m_bRefreshPending = true;
}

void Human::onLoadWeaponMovieComplete(const EVENT* pEvent, void* pUserData) {
  (void)pEvent;
  Human* p = static_cast<Human*>(pUserData);
  packageLoaded(p, p->m_pWeaponPackage, p->m_pWeaponAnima, &Human::onLoadWeaponMovieComplete);
}

void Human::onLoadWingMovieComplete(const EVENT* pEvent, void* pUserData) {
  (void)pEvent;
  Human* p = static_cast<Human*>(pUserData);
  packageLoaded(p, p->m_pWingPackage, p->m_pWingAnima, &Human::onLoadWingMovieComplete);
}

void Human::onLoadHorseMovieComplete(const EVENT* pEvent, void* pUserData) {
  (void)pEvent;
  Human* p = static_cast<Human*>(pUserData);
  packageLoaded(p, p->m_pHorsePackage, p->m_pHorseAnima, &Human::onLoadHorseMovieComplete);
}

// Special states pick their movie by gender. For gender 1 the entries are 1 for the swimming kiss,
// 101 for the land kiss, 201 for DongFang, and 100 or 101 for swimming at rest or moving.
void Human::onSetBodyMovieIndex(int nBody) {
  if (nBody <= 0) return;
  MDPFrameCache* pMovie = nullptr;
  if (m_bSwimmingKiss) {
    pMovie = movie("human/kiss", m_nGender);
  } else if (m_bLandKiss) {
    pMovie = movie("human/kiss", m_nGender + 100);
  } else if (m_bSwimming) {
    int nState = m_nAction;
    tranStateAction(nState);
    pMovie = movie("human/swim", m_nGender * 100 + (nState == ACT_SWIM_IDLE ? 0 : 1));
  } else if (m_bDongFang) {
    pMovie = movie("human/kiss", m_nGender + 200);
  }
  // A special movie that cannot be had falls back to the normal body; if that is missing too, the
  // present body stays.
  if (pMovie == nullptr) pMovie = movie("human/model", nBody);
  if (pMovie) setBodyMovie(pMovie);
}

void Human::onCheckNeedLoadBodyAction() {
  // While riding, the weapon is left as rideHorse arranged it; the wing is checked in both cases.
  if (!m_bOnHorse) setWeaponIndex(m_nWeapon);
  setWingIndex(m_nWing);
  BaseActor::onCheckNeedLoadBodyAction();
}

void Human::rideHorse(bool bRide, bool bFlag) {
  (void)bFlag;
  // Compares the mount type as well, so a change to another kind of mount while riding passes
  // through again.
  if (bRide == m_bOnHorse && m_nMountType == m_nRideMountType) return;
  m_bOnHorse = bRide;
  m_nRideMountType = m_nMountType;
  if (bRide) {
    // On a standing mount the weapon is installed anew; for the other types the weapon layer is
    // not touched here.
    if (m_nMountType == 2 || m_nMountType == 4) {
      setWeaponIndex(m_nWeapon);
      if (m_pWingNode) m_pWingNode->setPositionY(0);
    }
    setHorseIndex(m_nHorse);
  } else {
    setWeaponIndex(m_nWeapon);
    setHorseIndex(0);
    if (m_pWingNode) m_pWingNode->setPositionY(0);
  }
  setWingIndex(m_nWing);
  onSetBodyMovieIndex(m_nBody);
  setShadowState();
  m_bRefreshPending = true;
  if (!moving()) setCurrentXY(getCurrentX(), getCurrentY());
}

void Human::onUpdateAnimation(uint32_t nNow) {
  BaseActor::onUpdateAnimation(nNow);
  if (m_pWeaponAnima) m_pWeaponAnima->tick(nNow);
  if (m_pBodyEffect) m_pBodyEffect->tick(nNow);
  if (m_pWeaponEffect) m_pWeaponEffect->tick(nNow);
  if (m_pWingAnima) m_pWingAnima->tick(nNow);
  // The mount's animation advances only while riding, unlike the other layers, which tick whenever
  // they exist.
  if (m_pHorseAnima && m_bOnHorse) m_pHorseAnima->tick(nNow);
  if (m_pHorseEffect) m_pHorseEffect->tick(nNow);
  if (m_pWingEffect) m_pWingEffect->tick(nNow);
}

void Human::onFadeSurface(int nAlpha) {
  BaseActor::onFadeSurface(nAlpha);
  // Clamped before the cast, because a byte would wrap: 300 would become 44 instead of 255.
  const uint8_t btAlpha = uint8_t(nAlpha < 0 ? 0 : nAlpha > 255 ? 255 : nAlpha);
  for (MDPAnimation* p : {m_pWeaponAnima, m_pWingAnima, m_pBodyEffect, m_pWeaponEffect,
                          m_pHorseEffect, m_pWingEffect, m_pHorseAnima})
    if (p) p->setOpacity(btAlpha);
}
