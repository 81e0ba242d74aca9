// Player characters: the character states, the look updates and the
// server's description and property records.
#include <cstring>

#include "common/base/QZSingleton.h"
#include "common/log/QZLog.h"
#include "platform/render/Sprite.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzcore/mdp/ActionCommand.h"
#include "qzcore/mdp/qzMDPAnimation.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/GameActions.h"
#include "qzgame/actor/Human.h"
#include "qzgame/actor/QZActorProperty.h"

// Unpacks m_dwState into the flags that the other methods test, so it must run after m_dwState
// changes and before updateActorState. The raw bits may combine swimming with a kiss; afterwards
// m_bSwimming is never set together with either kiss flag.
void Human::decodeState() {
  auto bit = [this](int n) { return ((m_dwState >> n) & 1u) != 0; };
  m_bStalling = bit(kStateStalling);
  m_bSwimming = bit(kStateSwimming);
  m_bSwimmingKiss = bit(kStateSwimmingKiss);
  m_bFastBattling = bit(kStateFastBattling);
  m_bLandKiss = bit(kStateLandKiss);
  m_bCorpsBattle = bit(kStateCorpsBattle);
  m_bCarrier = bit(kStateCarrier);
  m_bPassengger = bit(kStatePassenger);
  m_bDongFang = bit(kStateDongFang);
  m_bOwnPet = bit(kStateOwnPet);
  if (m_bSwimmingKiss) m_bSwimming = false;
  if (m_bLandKiss && m_bSwimming) {  // a kiss in the water
    m_bSwimmingKiss = true;
    m_bSwimming = false;
    m_bLandKiss = false;
  }
  // m_bPractice is wider than its own bit: swimming, either kiss or m_bDongFang also sets it.
  // m_bCarrier does not, although it does hide the layers in layersAllowed.
  m_bPractice = bit(kStatePractice) || m_bSwimming || m_bSwimmingKiss || m_bLandKiss || m_bDongFang;
}

// Decides whether the effect layers may show; setBodyEffect and updateActorState both use it, so a
// new effect and an existing one follow the same rule.
bool Human::layersAllowed() const {
  return !m_bSwimming && !m_bSwimmingKiss && !m_bLandKiss && !m_bCarrier && !m_bDongFang;
}

void Human::setShadowState() {
  if (m_pBodyShadow == nullptr) return;
  // Riding hides the shadow but m_bCarrier does not, which is why this is not simply
  // layersAllowed.
  m_pBodyShadow->setVisible(!m_bSwimming && !m_bSwimmingKiss && !m_bLandKiss && !m_bDongFang &&
                            !m_bOnHorse);
}

void Human::updateActorState() {
  const bool bAllowed = layersAllowed();
  if (m_pBodyEffect) m_pBodyEffect->setVisible(bAllowed);
  if (m_pWingEffect) m_pWingEffect->setVisible(bAllowed);
  // The weapon effect has one more condition than the other two: it is hidden on a horse as well.
  if (m_pWeaponEffect) m_pWeaponEffect->setVisible(bAllowed && !m_bOnHorse);
  // A refresh is requested here just for idle, walk and run; during other actions the flag is left
  // as it was.
  if (m_nAction == ACT_IDLE || m_nAction == ACT_WALK || m_nAction == ACT_RUN)
    m_bRefreshPending = true;
  setShadowState();
}

// Type 0 removes the effect, type 1 loads the movie for nId, and another type is merely recorded.
// The same type and id return at once, so a caller that wants a reload must first change the
// stored id, as updateHumanMovie does.
void Human::setBodyEffect(int nType, int nId) {
  if (nType == m_nBodyEffectType && nId == m_nBodyEffectID) return;
  m_nBodyEffectType = nType;
  m_nBodyEffectID = nId;
  if (nType == 0) {
    if (m_pBodyEffect) m_pBodyEffect->removeFromParent();
    m_pBodyEffect = nullptr;
    return;
  }
  if (nType != 1) return;
  MDPFrameCache* pPackage =
      QZSingleton<QZResourceManager>::get_instance().getMDPMovie("human/body", nId);
  // An existing animation node is reused, so it keeps its position, layer and visibility. If no
  // movie is found, its frames are emptied and the node stays for the next effect.
  if (m_pBodyEffect) {
    if (pPackage)
      m_pBodyEffect->setAsyncMovie(pPackage);
    else
      m_pBodyEffect->setFrames(nullptr);
    return;
  }
  if (pPackage == nullptr) return;
  m_pBodyEffect = MDPAnimation::createWithMDPPacket(pPackage, true);
  if (m_pBodyEffect == nullptr) return;
  // The effect starts at the body's height, or at 0 while there is no body root.
  m_pBodyEffect->setPosition(engine::Point(0, m_pBodyRoot ? m_pBodyRoot->getPositionY() : 0));
  // A new node takes the current state at once, so an effect that arrives while swimming starts
  // hidden.
  m_pBodyEffect->setVisible(layersAllowed());
  addChild(m_pBodyEffect, 10);
}

void Human::setWeaponEffect(int nType, int nId) {
  (void)nType;
  (void)nId;
}

void Human::setWingEffect(int nType, int nId) {
  (void)nType;
  (void)nId;
}

void Human::setHorseEffect(bool bShow) {
  (void)bShow;
}

// Applies the look fields that onChangePropertys has stored: effects first, then the horse and
// riding, then the body action.
void Human::updateHumanMovie() {
  m_bDied = ((m_dwState >> kStateDead) & 1u) != 0;
  // A pending effect id is taken (cleared) and shown, none removes the effect.
  auto show = [this](int32_t& nPending, void (Human::*pfnSet)(int, int)) {
    const int nId = nPending;
    // Clearing before the call matters for the body effect, because nPending is the same field
    // that setBodyEffect compares. With id 3 pending it becomes 0, so (1, 3) differs from the
    // stored pair, the movie is loaded and 3 is stored again.
    if (nId > 0) nPending = 0;
    (this->*pfnSet)(nId > 0 ? 1 : 0, nId > 0 ? nId : 0);
  };
  show(m_nBodyEffectID, &Human::setBodyEffect);
  show(m_nWeaponEffectID, &Human::setWeaponEffect);
  show(m_nWingEffectID, &Human::setWingEffect);
  setHorseIndex(m_nHorse);
  rideHorse(m_nHorse > 0, true);
  onCheckNeedLoadBodyAction();
  m_bRefreshPending = true;
}

// Applies just the fields that are set. Look changes are collected in bLook, so a record with a
// new body, weapon and wing runs updateHumanMovie once, after all of them are stored. The state
// comes last, since its riding and layer decisions use the values stored before it.
void Human::onChangePropertys(const QZActorProperty& prop) {
  using P = QZActorProperty;
  // A copy is needed because modelId is blanked below and the caller's record is const.
  QZActorProperty p = prop;
  bool bLook = false;
  if (P::isSet(p.modelId)) {
    // The low 16 bits hold the body and the high 16 bits its effect: 0x00030012 gives body 18 and
    // effect 3. Weapon and swing are packed the same way.
    m_nBody = int(p.modelId & 0xFFFFu);
    m_nBodyEffectID = int(p.modelId >> 16);
    p.modelId = P::kUnsetUnsigned;  // applied here, not again by the base
    bLook = true;
  }
  if (P::isSet(p.weapon)) {
    // The cast to unsigned makes the shift bring in zeros, so a value with the top bit set cannot
    // produce a negative effect id.
    m_nWeapon = int(uint32_t(p.weapon) & 0xFFFFu);
    m_nWeaponEffectID = int(uint32_t(p.weapon) >> 16);
    bLook = true;
  }
  if (P::isSet(p.swing)) {
    m_nWing = int(uint32_t(p.swing) & 0xFFFFu);
    m_nWingEffectID = int(uint32_t(p.swing) >> 16);
    bLook = true;
  }
  if (P::isSet(p.rideLevel)) {
    m_nHorseLevel = int(p.rideLevel);
    bLook = true;
  }
  if (P::isSet(p.rideId)) {
    m_nHorseID = int(p.rideId);
    bLook = true;
  }
  if (P::isSet(p.socialMask)) m_nSocialMask = int(p.socialMask);
  if (P::isSet(p.teamId)) {
    m_nTeamID = int(p.teamId);
    // Applies the stored choice again under the new team: with models hidden, someone who joins
    // the local player's team appears and someone who leaves it disappears.
    setShowModel(m_bShowModel);
  }
  if (P::isSet(p.circle)) {
    m_nCircel = int(p.circle);
    nameChanged();
  }
  if (P::isSet(p.zhenYin)) m_nZhenYin = p.zhenYin;
  if (P::isSet(p.mountAppearance)) {
    m_nHorse = p.mountAppearance;
    bLook = true;
  }
  if (P::isSet(p.mountType)) {
    m_nMountType = p.mountType;
    bLook = true;
  }
  if (P::isSet(p.expiryTime)) m_dExpiryTime = double(p.expiryTime);
  if (P::isSet(p.vipFlag)) m_nVipFlag = int(p.vipFlag);
  if (P::isSet(p.curNewTitle)) setTitle(int(p.curNewTitle));
  if (bLook) updateHumanMovie();
  BaseActor::onChangePropertys(p);
  if (P::isSet(p.state)) {
    m_dwState = p.state;
    // Saved before decodeState overwrites it, because the comparison below needs the old value.
    const bool bWasPractising = m_bPractice;
    decodeState();
    if (m_bPractice != bWasPractising) {  // the layers follow the new practice state
      setWeaponIndex(m_nWeapon);
      setWingIndex(m_nWing);
      setHorseIndex(m_nHorse);
    }
    // These are the same five flags that layersAllowed tests, so a state added to one must be
    // considered for the other.
    rideHorse(HasState(kStateRide) && !m_bSwimming && !m_bSwimmingKiss && !m_bLandKiss &&
                  !m_bCarrier && !m_bDongFang,
              true);
    updateActorState();
  }
}

// Sets job-specific frame times on the body, weapon, wing and weapon effect animations. Missing
// configuration leaves the times unchanged without a log line, while a job outside the table is
// logged.
void Human::applyJobFrameIntervals() {
  QZCBPReader* pReader = QZGameDataProvider::shareInstance()->getDataProvider(CBP_ACTIONCONFIG);
  DSLData* pRoot = pReader ? pReader->getDSLData() : nullptr;
  DSLData* pRows = pRoot ? pRoot->getArrayData("human") : nullptr;
  if (pRows == nullptr) return;
  const int nRows = int(pRows->getArraySize());
  // Jobs count from 1 and rows from 0, so job 1 reads row 0 and job nRows reads the last row.
  if (m_nJob < 1 || m_nJob > nRows) {
    QZSingleton<QZLog>::get_instance().error(" ... !!!! job err: %d", m_nJob);
    return;
  }
  // The row's own "frameInterval" pairs, read as a command's are.
  const ActionCommand row(pRows->getObjectByIndex(m_nJob - 1));
  // The list is flat: {2, 120, 5, 80} sets frame 2 to 120 and frame 5 to 80. The i + 1 test
  // ignores a last value without a partner.
  for (size_t i = 0; i + 1 < row.vFrameInterval.size(); i += 2) {
    const int nFrame = row.vFrameInterval[i], nMs = row.vFrameInterval[i + 1];
    for (MDPAnimation* p : {m_pWeaponAnima, m_pBodyAnima, m_pWingAnima, m_pWeaponEffect})
      if (p) p->setFrameInterval(nFrame, nMs);
  }
}

void Human::onChangeDescription(const CharDescription& desc) {
  // The extra byte holds the terminator, as szName in the record need not contain one.
  char szName[sizeof desc.szName + 1];
  memcpy(szName, desc.szName, sizeof desc.szName);
  szName[sizeof desc.szName] = '\0';  // a record filled to the end still ends
  spiliterNameStr(szName);
  nameChanged();

  // Kept from before the overwrite, because a new gender or job needs the body movie set again
  // even when the body number is the same.
  const int nOldGender = m_nGender, nOldJob = m_nJob;
  m_nRace = desc.nRace;
  m_nJob = desc.nJob;
  m_nGender = desc.nGender;
  m_nLevel = desc.nLevel;
  m_nFace = desc.nFace;
  // A negative speed becomes 0 first; cast directly to unsigned, -1 would turn into 4294967295.
  setMoveSpeed(uint32_t(desc.nMoveSpeed < 0 ? 0 : desc.nMoveSpeed));
  m_nHitSpeed = desc.nHitSpeed;
  m_nHitPause = desc.nHitPause;
  m_dwState = desc.nFuncState1;
  m_nBattlePower = desc.nBattlePower;
  if (m_nRace == 0) applyJobFrameIntervals();

  // In a practice state the weapon and horse are forced to 0 whatever the record says, and a body
  // of 0 keeps the present one. Otherwise each part is set again only when it differs, which
  // avoids needless reloads.
  if (m_bPractice) {
    if (desc.nBody != 0) m_nBody = desc.nBody;
    onSetBodyMovieIndex(m_nBody);
    m_nWeapon = 0;
    m_nHorse = 0;
    setWeaponIndex(0);
    setHorseIndex(0);
  } else {
    if (desc.nBody != m_nBody || m_nGender != nOldGender || m_nJob != nOldJob) {
      m_nBody = desc.nBody;
      onSetBodyMovieIndex(m_nBody);
    }
    if (desc.nWeapon != m_nWeapon) {
      m_nWeapon = desc.nWeapon;
      setWeaponIndex(m_nWeapon);
    }
    if (desc.nHorse != m_nHorse) {
      m_nHorse = desc.nHorse;
      setHorseIndex(m_nHorse);
    }
  }
  // 0 is the default colour; the main player's record (-1) makes it white.
  const uint32_t dwColor = desc.nNameColor == 0 ? kDefaultNameColor : desc.nNameColor & 0xFFFFFFu;
  if (dwColor != m_dwNameColor) m_dwNameColor = dwColor;
  setWeaponEffect(desc.nWeaponInlayEffType, desc.nWeaponInlayEffID);
  setBodyEffect(desc.nDressInlayEffType, desc.nDressInlayEffID);
  setWingEffect(desc.nBootsInlayEffType, desc.nBootsInlayEffID);
}
