// Categories 4 (buffs), 5 (skill outcomes), 15 (dropped items) and 35 (a
// server-driven move of the main player).
#include <cstdint>

#include "common/log/QZLog.h"
#include "platform/engine/ActionCombinations.h"
#include "platform/engine/ActionIntervals.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzGameSounds.h"
#include "qzcore/core/qzLuaFunction.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/actor/QZDynamicBuff.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/player/LocalPlayer.h"
#include "qzgame/world/MapDropItemPacket.h"
#include "qzgame/world/QZMsgSender.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/world/QZGameWorld.h"
#include "qzgame/world/QZWorldBody.h"
#include "qzgame/world/QZGameClock.h"

using qzworld::field;
using qzworld::id64;

namespace {

// A dropped item leaves the ground: its animation stops, it leaves the
// scene map and the world's list.
void dropItemLeaves(engine::Array* pList, MapDropItemPacket* pItem) {
  pItem->stopAllActions();
  pItem->removeFromParent();
  // The list entry goes last, so the bare pointer is not used again once the list has let go of
  // the item.
  pList->removeObject(pItem);
}

}  // namespace

// Each buff is built straight from the stream, so the records must lie back to back and pBody must
// already stand on the first one. A count of 0 posts nothing.
void QZGameWorld::readActorBuff(BaseActor* pActor, QZStreamBuffer* pBody, int nCount) {
  if (pActor == nullptr || pBody == nullptr) return;
  for (int i = 0; i < nCount; ++i) {
    // The message holds the new buff's one reference until the actor takes it.
    QZDynamicBuff* pBuff = new QZDynamicBuff(pBody);
    pActor->postActorMessage(1, 0, 0, 0, pBuff);
  }
}

int QZGameWorld::catchBuffMsg(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr) return 1;
  // Sub-id 4 carries no actor id and is meant for the main player. Reading an id there would
  // swallow the count and the start of the records.
  BaseActor* pActor = wSubId == 4 ? getMainPlayer() : findActor(id64(pBody));
  if (pActor == nullptr) return 1;
  switch (wSubId) {
    case 1:
      readActorBuff(pActor, pBody, 1);
      break;
    case 2: {
      // Both bytes are read into locals first, because C++ leaves the order in which call
      // arguments are evaluated open and the two could otherwise swap.
      const uint8_t btType = field<unsigned char>(pBody);
      const uint8_t btGroup = field<unsigned char>(pBody);
      pActor->postActorMessage(2, btType, btGroup, 0);
      break;
    }
    case 3:
      pActor->postActorMessage(3, field<unsigned char>(pBody), 0, 0);
      break;
    case 4:
      // The count is one byte, so a message brings at most 255 records.
      readActorBuff(pActor, pBody, field<unsigned char>(pBody));
      break;
    default:
      break;
  }
  return 1;
}

int QZGameWorld::catchSkillMsg(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr) return 0;
  switch (wSubId) {
    case 6:
      if (getMainPlayer() != nullptr) getMainPlayer()->postActorMessage(63, 0, 0, 0);
      // The scripts get event 12 even when there is no main player to post to.
      callGlobalLuaFunction("QZDataEventDispatcher_dispatchEvent", "i>", 12);
      return 1;
    case 7: {
      // All fields are read in body order before the lookup. An unknown actor still answers 1, but
      // then no sound is played either.
      const unsigned long long qwId = id64(pBody);
      const int nFirst = field<int>(pBody);
      const int nSecond = field<int>(pBody);
      const int nSound = field<int>(pBody);
      BaseActor* pActor = findActor(qwId);
      if (pActor == nullptr) return 1;
      // Negating the lowest int would overflow: it stays the lowest.
      const int nA = nSecond == INT32_MIN ? INT32_MIN : -nSecond;
      // The second value is posted with its sign turned, so 30 arrives as -30, while the first
      // goes unchanged in the last argument.
      pActor->postActorMessage(61, nA, 0, nFirst);
      if (nSound != 0) GameSounds::getInstance()->playEffectSound(nSound, 2);
      return 1;
    }
    default:
      return 0;
  }
}

int QZGameWorld::catchTrafficMsg(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr || wSubId != 3 || getMainPlayer() == nullptr) return 0;
  const int x = field<int>(pBody);
  const int y = field<int>(pBody);
  const int nMode = field<int>(pBody);
  // Cells are 16-bit: a target past them is no place to move to.
  if (x < 0 || y < 0 || x > 0xFFFF || y > 0xFFFF) {
    // 65535 still passes, 65536 ends here: cut to 16 bits it would turn into cell 0.
    QZSingleton<QZLog>::get_instance().error(
        " ... QZGameWorld::catchTrafficMsg target %d %d is no cell", x, y);
    return 0;
  }
  getMainPlayer()->postActionMessage(20018, x, y, nMode);
  return 0;
}

int QZGameWorld::onDropMsg(uint16_t wSubId, QZStreamBuffer* pBody) {
  if (pBody == nullptr) return 0;
  if (wSubId == 10)
    doCreateDropPacket(pBody);
  else if (wSubId == 11)
    doDelPacket(pBody);
  return 0;
}

void QZGameWorld::doCreateDropPacket(QZStreamBuffer* pBody) {
  // The reads follow the body layout, so the reserved fields must be consumed too or every later
  // value would shift.
  const uint32_t dwId = field<unsigned int>(pBody);
  (void)field<unsigned short>(pBody);  // reserved
  const uint16_t x = field<unsigned short>(pBody);
  const uint16_t y = field<unsigned short>(pBody);
  const uint16_t wImage = field<unsigned short>(pBody);
  (void)field<unsigned char>(pBody);  // reserved
  // One item per id: a drop of an id on the ground already replaces it, so
  // its delete message leaves nothing behind.
  if (MapDropItemPacket* pKnown = getDropItemById(dwId)) dropItemLeaves(m_pDropPackets, pKnown);
  GameMap* pMap = GameMap::shareInstance();
  MapDropItemPacket* pItem =
      MapDropItemPacket::createDropItem(pMap->getSceneId(), dwId, x, y, "", wImage, nullptr);
  // The earlier item with this id is already gone by now, so a failed creation leaves none on the
  // ground.
  if (pItem == nullptr) {
    QZSingleton<QZLog>::get_instance().error(
        " ... QZGameWorld::doCreateDropPacket item %u not made", dwId);
    return;
  }
  // Falls from 50 points above its place, then bobs once.
  const engine::Point place = pItem->getPosition();
  // The resting place was saved before this shift. With a place at y 200 the item starts at 250,
  // lands on 200 after half a second, then dips to 195 and returns to 200, so the sequence ends
  // exactly where the item belongs.
  pItem->setPosition(engine::Point(place.x, place.y + 50));
  pItem->runAction(engine::Sequence::create(engine::JumpTo::create(0.5f, place, 50, 1),
                                            engine::MoveBy::create(0.5f, engine::Point(0, -5)),
                                            engine::MoveBy::create(0.5f, engine::Point(0, 5)),
                                            nullptr));
  // From here on a delete message or a second drop of the id can find the item.
  m_pDropPackets->addObject(pItem);
  pMap->addObject(pItem);
  autoPickUp(pItem);
}

void QZGameWorld::autoPickUp(MapDropItemPacket* pItem) {
  BaseActor* pPlayer = getMainPlayer();
  if (pPlayer == nullptr || LocalPlayer::getLocalLogic() || LocalPlayer::AutoPick == 0) return;
  // The cells must match exactly; an item on a neighbouring cell is not asked for.
  if (pItem->getCurrentX() != pPlayer->getDestX() || pItem->getCurrentY() != pPlayer->getDestY())
    return;
  QZMsgSender::sendPickupDropItem(pItem->getDropId());
  // The stamp keeps the pick-up lookups from offering the item again while the request is under
  // way: asked for at 50000, it stays skipped until 60000.
  pItem->setPickupTime(qzAppTime());
}

void QZGameWorld::doDelPacket(QZStreamBuffer* pBody) {
  // The id is read as 32 bits, the same width doCreateDropPacket uses. An id that matches nothing
  // changes nothing.
  MapDropItemPacket* pItem = getDropItemById(field<unsigned int>(pBody));
  if (pItem != nullptr) dropItemLeaves(m_pDropPackets, pItem);
}
