// Category 0: the dispatch by sub-id, and the messages of presence and
// movement (actors arriving, leaving, walking, turning, being placed; the
// map change).
#include <cstring>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/cbp/qzDslData.h"
#include "qzgame/actor/ActorMessage.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/CharDescription.h"
#include "qzgame/actor/QZActorProperty.h"
#include "qzgame/actor/QZTableNumber.h"
#include "qzgame/actor/Human.h"
#include "qzgame/combat/CombatHold.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/MapItemObject.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldBody.h"
#include "qzgame/world/QZGameClock.h"

using qzworld::field;
using qzworld::id64;

namespace {

bool raceIn(int nRace, std::initializer_list<int> races) {
  for (int r : races)
    if (r == nRace) return true;
  return false;
}

// Monster kinds: their appearance carries the monster fields.
bool carriesMonsterFields(int nRace) {
  // This list decides how doEntityAppear parses the body, not just what it shows: a race missing
  // here has its monster fields left unread, and one added wrongly takes other bytes for them.
  return raceIn(nRace, {1, 4, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22});
}

// A newly created actor of these races reads its buffs and effects.
bool carriesBuffs(int nRace) {
  // A subset of the monster races: 12, 13, 15, 17 and 22 carry the monster fields but have no
  // buffs or effects read.
  return raceIn(nRace, {1, 4, 14, 16, 18, 20, 21});
}

}  // namespace

int QZGameWorld::onNetMessage(uint16_t wSubId, const char* pData, int nLength) {
  // Null data or a negative length is treated as an empty body, so the message is still dispatched
  // by its sub-id.
  if (pData == nullptr || nLength < 0) nLength = 0;
  QZStreamBuffer* pBody = QZStreamBuffer::attach(const_cast<char*>(pData), nLength);
  if (pBody == nullptr) return 0;
  int nResult = onNetMessage(wSubId, pBody);
  // The stream lives only for this one dispatch. A handler must copy what it needs and must not
  // keep pBody.
  delete pBody;
  return nResult;
}

// A result of 0 doesn't mean that the id is unknown: 13, 16, 37, 69 and 70 are handled and still
// return 0, the same as the default case.
int QZGameWorld::onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr) return 0;
  switch (wSubId) {
    case 2:
      doEntityAppear(pBody);
      return 1;
    case 4:
      createOtherActor(pBody);
      return 1;
    case 5:
      doEntityDisappear(pBody);
      return 1;
    case 8:
      doSetMainActorPos(pBody);
      return 1;
    case 9:
      // Sub-ids 9 and 15 share one body layout and one handler; the flag alone tells walking from
      // running. 54 and 55 are paired in the same way through bReverse.
      doOtherEntityMove(pBody, false);
      return 1;
    case 13:
      doMapChange(pBody);
      return 0;
    case 14:
      doOtherActorTransport(pBody);
      return 1;
    case 15:
      doOtherEntityMove(pBody, true);
      return 1;
    case 16:
      doPrepareSkill(pBody);
      return 0;
    case 18:
      doActivateSkill(pBody);
      return 1;
    case 19:
      addActorEffect(pBody);
      return 1;
    case 23:
      doLeapAttack(pBody);
      return 1;
    case 24:
      doActionResult(pBody);
      return 1;
    case 25:
      doTurn(pBody);
      return 1;
    case 26:
      doNormalHit(pBody);
      return 1;
    case 27:
      doSpaceMove(pBody);
      return 1;
    case 29:
      catchAttackMissed(pBody);
      return 1;
    case 30:
      catchRapidMove(pBody);
      return 1;
    case 32:
      addSceneEffect(pBody);
      return 1;
    case 33:
      catchNPCQuestState(pBody);
      return 1;
    case 34:
      catchLostTarget(pBody);
      return 1;
    case 35:
      doActorDie(pBody);
      return 1;
    case 36:
      catchActorCollect(pBody);
      return 1;
    case 37:
      catchActorNameColorChange(pBody);
      return 0;
    case 39:
      removeActorEffect(pBody);
      return 1;
    case 40:
      changeShowName(pBody);
      return 1;
    case 42:
      catchScreenShake(pBody);
      return 1;
    case 50:
      doUnderAttackFly(pBody);
      return 1;
    case 54:
      doEntitySpecialMove(pBody, false);
      return 1;
    case 55:
      doEntitySpecialMove(pBody, true);
      return 1;
    case 53:
      doSpecialEntityAppear(pBody);
      return 1;
    case 56:
      doSetEntityPos(pBody);
      return 1;
    case 58: {
      // The sound id comes after 8 bytes that aren't used here; they are stepped over only when
      // the stream has something to read.
      if (pBody->is_read_able()) pBody->skip_data(8);
      const int nSound = field<int>(pBody);
      GameSounds::getInstance()->playEffectSound(nSound, 2);
      return 1;
    }
    case 69:
      doJustMove(pBody);
      return 0;
    case 73:
      doActorGuildInfo(pBody);
      return 1;
    case 70: {
      // Kinds 1 and 2 are passed on as the second argument of playEffectSound, and kind 3 goes to
      // playSound. With another kind both fields are read and nothing is played.
      const uint16_t wKind = field<unsigned short>(pBody);
      const uint16_t wSound = field<unsigned short>(pBody);
      if (wKind == 1 || wKind == 2)
        GameSounds::getInstance()->playEffectSound(wSound, wKind);
      else if (wKind == 3)
        GameSounds::getInstance()->playSound(wSound);
      return 0;
    }
    default:
      return 0;
  }
}

// Serves new and already known actors. The body has a common head, then a part that depends on the
// race, then buffs and effects. Two records are filled on the way: desc describes the actor for
// its creation or refresh, and prop holds the properties sent afterwards with message 10000.
void QZGameWorld::doEntityAppear(QZStreamBuffer* pBody) {
  const int nRace = field<unsigned char>(pBody);
  const unsigned long long qwId = id64(pBody);
  BaseActor* pActor = findActor(qwId);
  CharDescription desc;
  QZActorProperty prop;
  desc.nRace = nRace;
  desc.setName(qzworld::text(pBody).c_str());
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint32_t dwModel = field<unsigned int>(pBody);
  prop.modelId = dwModel;
  prop.dir = field<unsigned char>(pBody);
  bool bConfig = false;
  if (carriesMonsterFields(nRace)) {
    const uint32_t dwConfig = field<unsigned int>(pBody);
    // A config id of 0 means none: prop.id keeps its initial value, and applyMonsterLook later
    // gets 0 and skips the table.
    if (dwConfig != 0) {
      prop.id = dwConfig;
      bConfig = true;
    }
    prop.level = field<unsigned char>(pBody);
    desc.nLevel = int32_t(prop.level);
    prop.curHp = field<unsigned int>(pBody);
    prop.curMp = field<unsigned int>(pBody);
    prop.maxHp = field<unsigned int>(pBody);
    prop.maxMp = field<unsigned int>(pBody);
    prop.moveSpeed = field<unsigned short>(pBody);
    desc.nMoveSpeed = int32_t(prop.moveSpeed);
    prop.attackSpeed = field<unsigned short>(pBody);
    desc.nHitSpeed = int32_t(prop.attackSpeed);
    prop.state = field<unsigned int>(pBody);
    desc.nFuncState1 = prop.state;
    prop.color = field<unsigned int>(pBody);
    (void)field<unsigned int>(pBody);  // reserved
    desc.nNameColor = field<unsigned int>(pBody);
    desc.nWing = field<unsigned char>(pBody);
    desc.nBody = int32_t(dwModel);
  } else if (nRace == 2) {
    // Race 2 has just two extra bytes. For races in neither branch nothing more is read, and
    // desc.nBody stays as it was constructed.
    desc.nFunc = field<unsigned char>(pBody);
    desc.nWing = field<unsigned char>(pBody);
    desc.nBody = int32_t(dwModel);
  }

  // Kept in a flag because pActor is overwritten by the creation below, while the last step still
  // has to know which case it was.
  const bool bNew = pActor == nullptr;
  if (bNew) {
    pActor = createActor(qwId, x, y, desc, true);
    if (pActor == nullptr) return;
  } else {
    // desc and prop are locals passed by address, so the receiver must be done with them when
    // doActorMsg returns. A queued message could not carry them.
    pActor->doActorMsg(42, 0, 0, 0, &desc);
    pActor->setCurrentXY(x, y);
  }
  pActor->doActorMsg(10000, 0, 0, 0, &prop);
  applyMonsterLook(pActor, bConfig ? int(prop.id) : 0);
  // Must follow applyMonsterLook, which sets the same bar for monsters. For race 21 the scene type
  // has the last word: hidden in type 0, shown in the others.
  if (nRace == 21) pActor->setProgressBarVisible(GameMap::shareInstance()->getSceneType() != 0);
  // For a known actor the buffs and effects at the end of the body are left unread, so its present
  // ones aren't touched from here.
  if (bNew && carriesBuffs(nRace)) {
    // The buff count is read as the argument, just before readActorBuff takes the entries; the
    // effects come directly after them, so the two calls can't change places.
    readActorBuff(pActor, pBody, field<unsigned char>(pBody));
    readActorEffects(pActor, pBody);
  }
}

void QZGameWorld::applyMonsterLook(BaseActor* pActor, int nConfigId) {
  if (!pActor->isMonster()) return;
  if (nConfigId != 0) {
    DSLData* pRow = monsterRow(nConfigId);
    // Without a table row the config, scale and action id stay as they are, but the bar and name
    // settings below still apply.
    if (pRow != nullptr) {
      pActor->setMonsterConfig(pRow);
      // The table gives the size in percent: 150 becomes a scale of 1.5.
      pActor->setBodyScale(float(pRow->getNumber("modelsize") / 100.0));
      pActor->setMonsterActID(qzTruncInt(pRow->getNumber("actionid")));
    }
  }
  const int nRace = pActor->getRace();
  // The bar is hidden for monsters at position 4 and for races 15 and 22, and shown for other
  // monsters. It depends on the config only as far as getMonPosition does, so this comes after
  // setMonsterConfig.
  pActor->setProgressBarVisible(!(pActor->getMonPosition() == 4 || nRace == 15 || nRace == 22));
  pActor->setNameShow(false);
}

void QZGameWorld::readActorEffects(BaseActor* pActor, QZStreamBuffer* pBody) {
  // The count is one byte, so at most 255 entries follow, each of 7 bytes: kind, effect and
  // parameter.
  const int nCount = field<unsigned char>(pBody);
  for (int i = 0; i < nCount; ++i) {
    const uint8_t btKind = field<unsigned char>(pBody);
    const uint16_t wEffect = field<unsigned short>(pBody);
    const uint32_t dwParam = field<unsigned int>(pBody);
    // The entries name no source actor, hence the null.
    addEffectToActor(btKind, wEffect, dwParam, pActor, nullptr);
  }
}

void QZGameWorld::createOtherActor(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  if (BaseActor* pKnown = findActor(qwId)) {
    // doEntityDisappear posts 20005 for an actor that leaves. When the same id comes back before
    // that message is handled, it is withdrawn here so that the actor isn't taken away after it
    // has reappeared. The rest of the body is ignored for a known actor.
    pKnown->removeMessage(20005);
    pKnown->appear();
    return;
  }
  // At the limit the newcomer is dropped without being created, and its body stays unread.
  if (m_nHumanCount >= getMaxHuman()) return;
  // The place is taken before the actor is created and given back below if creation fails, so
  // m_nHumanCount must change in both spots together.
  ++m_nHumanCount;
  CharDescription desc;
  QZActorProperty prop;
  desc.setName(qzworld::text(pBody).c_str());
  const bool bPlaceAtOnce = field<unsigned char>(pBody) != 0;
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  prop.modelId = field<unsigned int>(pBody);
  // The same 32-bit value goes to both records: as it is into prop, and through the packed setter
  // into desc. Weapon and wing are treated alike further down.
  desc.setPackedBody(prop.modelId);
  prop.curHp = field<unsigned int>(pBody);
  prop.curMp = field<unsigned int>(pBody);
  prop.maxHp = field<unsigned int>(pBody);
  prop.maxMp = field<unsigned int>(pBody);
  prop.moveSpeed = field<unsigned short>(pBody);
  desc.nMoveSpeed = int32_t(prop.moveSpeed);
  prop.sex = field<unsigned char>(pBody);
  desc.nGender = prop.sex;
  prop.job = field<unsigned char>(pBody);
  desc.nJob = prop.job;
  prop.level = field<unsigned char>(pBody);
  desc.nLevel = int32_t(prop.level);
  prop.circle = field<unsigned int>(pBody);
  const uint32_t dwWeapon = field<unsigned int>(pBody);
  prop.weapon = int32_t(dwWeapon);
  desc.setPackedWeapon(dwWeapon);
  const uint32_t dwMount = field<unsigned int>(pBody);
  prop.mountAppearance = int32_t(dwMount);
  desc.nHorse = int32_t(dwMount);
  const uint32_t dwWing = field<unsigned int>(pBody);
  prop.swing = int32_t(dwWing);
  desc.setPackedWing(dwWing);
  (void)field<unsigned int>(pBody);  // reserved
  (void)field<unsigned int>(pBody);  // reserved
  prop.socialMask = field<unsigned int>(pBody);
  prop.faceIcon = field<unsigned short>(pBody);
  desc.nFace = int32_t(prop.faceIcon);
  prop.attackSpeed = field<unsigned short>(pBody);
  desc.nHitSpeed = int32_t(prop.attackSpeed);
  const uint8_t btDir = field<unsigned char>(pBody);
  prop.dir = btDir;
  desc.nDir = btDir;
  prop.state = field<unsigned int>(pBody);
  desc.nFuncState1 = prop.state;
  prop.curTitle = field<unsigned char>(pBody);
  prop.vipFlag = field<unsigned int>(pBody);
  prop.teamId = field<unsigned int>(pBody);
  prop.zhenYin = field<unsigned char>(pBody);
  prop.curNewTitle = field<unsigned int>(pBody);
  prop.rideLevel = field<unsigned int>(pBody);
  prop.rideId = field<unsigned int>(pBody);
  desc.nNameColor = field<unsigned int>(pBody);
  prop.color = field<unsigned int>(pBody);
  prop.mountType = int32_t(field<unsigned int>(pBody));
  desc.nBattlePower = int32_t(field<unsigned int>(pBody));
  // The body carries no race; 0 is what doActorGuildInfo and the target search test for to
  // recognise a human.
  desc.nRace = 0;
  desc.nHitPause = 300;

  BaseActor* pActor = createActor(qwId, x, y, desc, true);
  if (pActor == nullptr) {
    --m_nHumanCount;
    return;
  }
  // Marks the actor as one of those in m_nHumanCount. It is set only after creation succeeded,
  // matching the count kept above.
  pActor->setHumanCounted(true);
  // The same action that doSpaceMove posts, here with the cell the actor was just created on.
  if (bPlaceAtOnce) pActor->postActionMessage(801, x, y, btDir);
  pActor->doActorMsg(10000, 0, 0, 0, &prop);
  if (GameMap::shareInstance()->getSceneType() == 16) pActor->setProgressBarVisible(true);
  // The effects are the tail of the body, so they can be read only after all the fields above, and
  // only once there is an actor to attach them to.
  readActorEffects(pActor, pBody);
}

void QZGameWorld::doEntityDisappear(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  BaseActor* pActor = findActor(qwId);
  // The main player is never told to disappear by this message. Its id, like an id that no actor
  // has, is tried among the special entities instead.
  if (pActor != nullptr && pActor != getMainPlayer())
    pActor->postActionMessage(20005, 0, 0, 0);
  else
    doSpecialEntityDisappear(qwId);
}

void QZGameWorld::doOtherEntityMove(QZStreamBuffer* pBody, bool bRun) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  pActor->postActionMessage(bRun ? 20010 : 20002, x, y, btDir);
  // The visibility check is made only when there is a main player and the actor's model is
  // currently shown.
  if (getMainPlayer() != nullptr && pActor->getShowModel()) checkActorVisible(pActor);
}

void QZGameWorld::doMapChange(QZStreamBuffer* pBody) {
  char szName[GameMap::kMapFileSize] = {0};
  char szFile[GameMap::kMapFileSize] = {0};
  // The buffers start zeroed and one byte less than their size is copied, so a name that is too
  // long is cut and still ends with a zero.
  std::strncpy(szName, qzworld::text(pBody).c_str(), sizeof(szName) - 1);
  std::strncpy(szFile, qzworld::text(pBody).c_str(), sizeof(szFile) - 1);
  const uint16_t wScene = field<unsigned short>(pBody);
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  (void)field<unsigned char>(pBody);  // reserved
  const uint8_t btFlag = field<unsigned char>(pBody);

  // The old map's actors, effects, events, drops and special entities are cleared before the
  // player is moved and the new map shown, so that none of them carries over.
  clearActors();
  clearMagicEffects();
  clearMapEvents();
  clearDropItemPackets();
  clearSpecialEntity();
  GameMap* pMap = GameMap::shareInstance();
  if (BaseActor* pPlayer = getMainPlayer()) {
    // Told that its path ended, the scripts may let go of the player: it is
    // placed on the new map only while it is still the main one.
    CombatHold<BaseActor> held(pPlayer);
    mainPlayerLeavesMap(pPlayer);
    if (pPlayer == getMainPlayer()) {
      // Compared before showMap is called, while the map still holds the previous file name. The
      // same file only needs the current cell changed; another file goes through setNewXY.
      if (std::strcmp(szFile, pMap->getMapFile()) == 0)
        pPlayer->setCurrentXY(x, y);
      else
        pPlayer->setNewXY(x, y);
      // The body has no direction for the player, so it keeps the one it has.
      pPlayer->postActionMessage(20017, 0, 0, pPlayer->getDirection());
    }
  }
  // Runs even without a main player, or when the scripts have let go of it: the map changes in
  // every case.
  pMap->showMap(wScene, szFile, szName, x, y, btFlag);
  // Puts the next clearing off by a fixed delay counted from now.
  m_nNextClearTime = qzAppTime() + kClearAfterMapChange;
}

void QZGameWorld::doOtherActorTransport(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  BaseActor* pActor = findActor(qwId);
  if (pActor == nullptr) return;
  // The position is set directly, so the message that follows carries only the direction, with 0,
  // 0 as its cell. It is the same action that doTurn posts.
  pActor->syncCurrentXY(x, y);
  pActor->postActionMessage(20001, 0, 0, btDir);
}

void QZGameWorld::doTurn(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  pActor->postActionMessage(20001, 0, 0, field<unsigned char>(pBody));
}

void QZGameWorld::doSpaceMove(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  pActor->postActionMessage(801, x, y, field<unsigned char>(pBody));
}

void QZGameWorld::doEntitySpecialMove(QZStreamBuffer* pBody, bool bReverse) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  // Signed, unlike the cells in doOtherEntityMove, so values below zero are possible.
  const int16_t x = field<short>(pBody);
  const int16_t y = field<short>(pBody);
  SpecialMoveInfo move;
  move.m_wSpeed = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  move.m_bReverse = bReverse;
  // The byte is inverted: 0 in the body turns the alternative action on, and other values turn it
  // off.
  move.m_bAltAction = field<unsigned char>(pBody) == 0;
  pActor->postActionMessage(20021, x, y, btDir, move);
}

void QZGameWorld::doSetEntityPos(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  BaseActor* pActor = findActor(qwId);
  if (pActor == nullptr) return;
  // Position and direction are set at once, without posting an action; doOtherActorTransport
  // differs in sending the direction as a message.
  pActor->syncCurrentXY(x, y);
  pActor->setDirection(btDir);
}

void QZGameWorld::doJustMove(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  if (pActor == nullptr) return;
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint16_t wDuration = field<unsigned short>(pBody);
  const uint8_t btDir = field<unsigned char>(pBody);
  (void)field<unsigned char>(pBody);  // reserved
  pActor->setDirection(btDir);
  // Moves the actor directly instead of posting an action, with the duration taken from the body.
  // The direction is set first.
  pActor->moveTo(x, y, wDuration);
}

void QZGameWorld::doSpecialEntityAppear(QZStreamBuffer* pBody) {
  const unsigned long long qwId = id64(pBody);
  const uint16_t wKind = field<unsigned short>(pBody);
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  MapSpecialObject* pItem = MapSpecialObject::createMapItem(qwId, x, y, wKind);
  if (pItem == nullptr) return;
  // The object is entered twice: in the world's own list, and in the map as one of its objects. If
  // creation gives null, neither gets an entry.
  m_pSpecialEntities->addObject(pItem);
  GameMap::shareInstance()->addObject(pItem);
}

void QZGameWorld::doSetMainActorPos(QZStreamBuffer* pBody) {
  LocalPlayer* pPlayer = LocalPlayer::getMainPlayer();
  // With local logic on, a position from the message must not override the player, so it is
  // ignored, as doActionResult does with its answers.
  if (pPlayer == nullptr || LocalPlayer::getLocalLogic()) return;
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  // Stopping a chase tells the scripts, which may let go of the player.
  CombatHold<LocalPlayer> held(pPlayer);
  pPlayer->stopAction();
  // Asked again because stopAction may have changed the main player; held keeps the object alive
  // for this comparison, but only a player still in charge is moved.
  if (pPlayer == LocalPlayer::getMainPlayer()) {
    pPlayer->syncCurrentXY(x, y);
    // The same call that doActionResult makes for a refusal, so a forced position also ends the
    // action as refused.
    pPlayer->actionRefused();
  }
}

void QZGameWorld::doActorGuildInfo(QZStreamBuffer* pBody) {
  BaseActor* pActor = findActor(id64(pBody));
  // The race is tested before the cast, so one null check below covers an unknown id, another race
  // and an object that isn't a Human.
  Human* pHuman =
      pActor != nullptr && pActor->getRace() == 0 ? dynamic_cast<Human*>(pActor) : nullptr;
  if (pHuman == nullptr) return;
  const uint8_t btState = field<unsigned char>(pBody);
  const uint32_t dwValue = field<unsigned int>(pBody);
  pHuman->setGuildInfo(btState, dwValue);
}
