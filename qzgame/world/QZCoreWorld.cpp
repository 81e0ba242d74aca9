/*
 * Advances the world clock and ticks everything on the map once a frame, over lists that this
 * class retains. tickFrame walks snapshots of those lists (Walk), so a ticked object may change a
 * list while it is being walked. Actors leave in two stages: a disappeared one goes off the scene
 * map and onto the removed list, then dropRemovedActors takes it out of the actor list and the
 * index together. The removed list is only added to here; the derived registry empties it once
 * tickFrame returns. The clock, the slow-play state and the main player are static, so they belong
 * to the class and not to one instance.
 */
#include "qzgame/world/QZCoreWorld.h"

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/effect/BaseMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/MapItemObject.h"
#include "qzgame/world/QZFire.h"
#include "qzgame/world/QZGameClock.h"

uint32_t QZCoreWorld::s_nWorldTime = 0;
uint32_t QZCoreWorld::s_nLastTick = 0;
float QZCoreWorld::s_fSlowRate = 1.0f;
uint32_t QZCoreWorld::s_nSlowEndTime = 0;
BaseActor* QZCoreWorld::s_MainPlayer = nullptr;

namespace {

engine::Array* newList() {
  engine::Array* p = engine::Array::create();
  p->retain();
  return p;
}

}  // namespace

QZCoreWorld::QZCoreWorld()
    : m_pActors(newList()),
      m_pRemovedActors(newList()),
      m_pMagicEffects(newList()),
      m_pDropPackets(newList()),
      m_pIgnoreTargets(newList()),
      m_pSpecialEntities(newList()),
      m_pFires(newList()),
      m_nHumanCount(0) {
  // Both start from the same reading, so the first tick adds just the time passed since
  // construction.
  s_nWorldTime = qzAppTime();
  s_nLastTick = s_nWorldTime;
}

QZCoreWorld::~QZCoreWorld() {
  // The index holds references of its own to the actors, so emptying the lists alone would not let
  // them go.
  m_ActorIndex.clear();
  engine::Array* lists[] = {m_pActors,        m_pRemovedActors,   m_pMagicEffects, m_pDropPackets,
                            m_pIgnoreTargets, m_pSpecialEntities, m_pFires};
  for (engine::Array* p : lists) {
    p->removeAllObjects();
    p->release();
  }
}

uint32_t QZCoreWorld::getWorldTime() {
  return s_nWorldTime;
}

// The end is on the application clock, which the rate does not touch: 2000 ms at rate 0.5 lasts
// 2000 ms of application time and gives about 1000 ms of world time. A second call replaces both
// values.
void QZCoreWorld::doStartSlowPlay(float fRate, uint32_t nDuration) {
  s_nSlowEndTime = qzAppTime() + nDuration;
  s_fSlowRate = fRate;
}

void QZCoreWorld::setMainPlayer(BaseActor* pPlayer) {
  if (pPlayer == s_MainPlayer) return;
  // The new player is retained and stored before the old one is released, so code run by that
  // release already finds the new player.
  if (pPlayer != nullptr) pPlayer->retain();
  BaseActor* pOld = s_MainPlayer;
  s_MainPlayer = pPlayer;
  if (pOld != nullptr) pOld->release();
}

QZCoreWorld::Walk::Walk(QZCoreWorld& world, engine::Array* pList) : m_World(world) {
  // A nested walk takes a vector of its own from the store, or starts with an empty one when the
  // store has run out.
  if (!m_World.m_vWalkStore.empty()) {
    m_vItems.swap(m_World.m_vWalkStore.back());
    m_World.m_vWalkStore.pop_back();
  }
  m_vItems.assign(pList->begin(), pList->end());
  for (engine::Object* p : m_vItems) p->retain();
}

void QZCoreWorld::Walk::release() {
  // No capacity means already released (or nothing ever stored), so the destructor after an
  // explicit release() does nothing.
  if (m_vItems.capacity() == 0) return;
  // Taken out before the releases: a release that ends an object may run
  // code that walks again.
  std::vector<engine::Object*> items;
  items.swap(m_vItems);
  for (engine::Object* p : items) p->release();
  items.clear();
  m_World.m_vWalkStore.push_back(std::move(items));  // keep the storage
}

void QZCoreWorld::addActor(BaseActor* pActor) {
  if (pActor == nullptr) return;
  m_pActors->addObject(pActor);
  m_ActorIndex.add(pActor);
}

void QZCoreWorld::rebuildActorIndex() {
  QZSingleton<QZLog>::get_instance().error(
      " ... QZCoreWorld: the actor list changed past the registry (%u actors, %u indexed); "
      "its index is built again",
      m_pActors->count(), unsigned(m_ActorIndex.size()));
  m_ActorIndex.clear();
  for (engine::Object* p : *m_pActors) m_ActorIndex.add(static_cast<BaseActor*>(p));
}

// Leaves the scene map alone: tickFrame takes the actor off it beforehand, while createMainActor
// keeps it there.
void QZCoreWorld::removeActor(BaseActor* pActor) {
  m_ActorIndex.remove(pActor);
  m_pActors->removeObject(pActor);
}

void QZCoreWorld::dropRemovedActors() {
  const unsigned nRemoved = m_pRemovedActors->count();
  if (nRemoved <= 8) {
    for (engine::Object* p : *m_pRemovedActors) removeActor(static_cast<BaseActor*>(p));
    return;
  }
  // Many at once (a map change clears every actor): one pass over the list
  // keeps the others in order. An actor listed twice loses its first entry.
  std::unordered_set<engine::Object*> pending(m_pRemovedActors->begin(), m_pRemovedActors->end());
  engine::Array* pKept = new engine::Array();
  pKept->reserve(m_pActors->count());
  for (engine::Object* p : *m_pActors) {
    // The erase succeeds once per actor: with A pending, the list A, B, A loses its first A and
    // keeps B, A. The index also drops the first entry, so the two stay in step.
    if (pending.erase(p) != 0)
      m_ActorIndex.remove(static_cast<BaseActor*>(p));
    else
      pKept->addObject(p);
  }
  // pKept holds the survivors while the list is emptied and refilled. The array object stays the
  // same, so pointers given out by getActors() remain good.
  m_pActors->removeAllObjects();
  m_pActors->addObjectsFromArray(pKept);
  pKept->release();
}

QZFire* QZCoreWorld::getFireByXY(int x, int y) const {
  for (engine::Object* p : *m_pFires) {
    QZFire* pFire = static_cast<QZFire*>(p);
    if (pFire->isDisappeared()) continue;  // gone out, removed on the next tick
    int fx = 0, fy = 0;
    pFire->GetPosition(fx, fy);
    if (fx == x && fy == y) return pFire;
  }
  return nullptr;
}

void QZCoreWorld::addFireEntity(QZFire* pFire) {
  if (pFire == nullptr) return;
  m_pFires->addObject(pFire);
  GameMap::shareInstance()->addObject(pFire);
}

void QZCoreWorld::onTick(uint32_t now) {
  tickFrame(now);
}

void QZCoreWorld::tickFrame(uint32_t now) {
  // The rate falls back before the elapsed time is scaled, so the frame that crosses the end runs
  // wholly at 1.0.
  if (now > s_nSlowEndTime) s_fSlowRate = 1.0f;
  // The unsigned difference stays right when the clock wraps. The scaled advance is cut to whole
  // units (17 at rate 0.5 gives 8), and a rate of zero or less stops world time instead of turning
  // it back.
  const uint32_t nElapsed = now - s_nLastTick;
  const float fAdvance = float(nElapsed) * s_fSlowRate;
  s_nWorldTime += fAdvance > 0.0f ? uint32_t(fAdvance) : 0u;
  s_nLastTick = now;
  const uint32_t t = s_nWorldTime;

  GameMap* pMap = GameMap::shareInstance();
  pMap->tick(t);
  actorIndex();  // a list changed past the registry since the last tick

  int nHumans = 0;
  m_sRemoved.clear();
  m_sRemoved.insert(m_pRemovedActors->begin(), m_pRemovedActors->end());
  Walk actors(*this, m_pActors);
  for (engine::Object* p : actors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->isDisappeared()) {
      // False when the actor is already on the removed list, for example through a second entry in
      // this walk; it is then not listed or counted out again.
      if (!m_sRemoved.insert(pActor).second) continue;
      pMap->removeObject(pActor);
      m_pRemovedActors->addObject(pActor);
      if (pActor->isHumanCounted()) {
        pActor->setHumanCounted(false);
        ++nHumans;
      }
    } else {
      pActor->tick(t);
    }
  }
  // Ended here so that the effects walk below can reuse its storage; the removed list still holds
  // the actors that are leaving.
  actors.release();
  m_sRemoved.clear();
  dropRemovedActors();
  m_nHumanCount -= nHumans;
  // A script run by a tick can call clearActors, which zeroes the count after some humans were
  // already added to nHumans.
  if (m_nHumanCount < 0) m_nHumanCount = 0;

  if (BaseActor* pPlayer = getMainPlayer()) {
    // Its tick may lead to setMainPlayer, which would drop the world's reference in the middle of
    // the call.
    pPlayer->retain();
    pPlayer->tick(t);
    pPlayer->release();
  }

  Walk effects(*this, m_pMagicEffects);
  for (engine::Object* p : effects) {
    BaseMagicEffect* pEffect = static_cast<BaseMagicEffect*>(p);
    if (pEffect->isFinished()) {
      pEffect->removeFromParent();
      m_pMagicEffects->removeObject(pEffect);
    } else {
      pEffect->tick(t);
    }
  }
  effects.release();

  engine::Array* ground[] = {m_pSpecialEntities, m_pFires};
  for (engine::Array* pList : ground) {
    // An object that disappears during its tick stays in the list until the next frame, so readers
    // of the list have to test isDisappeared(), as getFireByXY does.
    Walk objects(*this, pList);
    for (engine::Object* p : objects) {
      MapSpecialObject* pObject = static_cast<MapSpecialObject*>(p);
      if (pObject->isDisappeared()) {
        pObject->removeFromParent();
        pList->removeObject(pObject);
      } else {
        pObject->tick(t);
      }
    }
    objects.release();
  }
}
