// What the screen shows of the world: touch selection, other players'
// models, names, the visibility window around the main player, and spell
// effects on the map and on actors.
#include <cstdlib>

#include "platform/engine/Array.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/core/qzResourceManager.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/effect/CycleMagicEffect.h"
#include "qzgame/effect/FlyMagicEffect.h"
#include "qzgame/effect/OrienMagicEffect.h"
#include "qzgame/map/GameMap.h"
#include "qzgame/world/QZGameWorld.h"

namespace {

// With no application object to ask, effects count as switched on.
bool showSkillEffect() {
  return g_pCoreApp == nullptr || g_pCoreApp->getShowSkillEffect();
}

}  // namespace

// A touched NPC wins over everything else, because the actor list is searched for one before the
// map's children are looked at. The second search passes over the main player and rejects dead or
// unselectable actors, while an NPC needs only the hit test.
BaseActor* QZGameWorld::isTouchActor(engine::Touch* pTouch) {
  if (pTouch == nullptr) return nullptr;
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (pActor->isNPC() && pActor->isTouchSelf(pTouch)) return pActor;
  }
  engine::Array* pChildren = GameMap::shareInstance()->getObjectChildren();
  if (pChildren == nullptr) return nullptr;
  // Backwards, so where actors overlap the later child is taken. The unsigned index is tested
  // before it is decremented, so an empty array ends the loop at once.
  for (unsigned i = pChildren->count(); i-- > 0;) {
    BaseActor* pActor = dynamic_cast<BaseActor*>(pChildren->objectAtIndex(i));
    // The map can hold nodes that are not actors, or actors this world does not index; neither may
    // be returned.
    if (pActor == nullptr || pActor == getMainPlayer() || !actorIndex().contains(pActor)) continue;
    if (pActor->isSelectAble() && !pActor->isDied() && pActor->isTouchSelf(pTouch)) return pActor;
  }
  return nullptr;
}

void QZGameWorld::setShowModel(bool bShow) {
  if (bShow == s_bShowModel) return;
  s_bShowModel = bShow;
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    if (!pActor->isNPC() && !pActor->isMonster()) pActor->setShowModel(bShow);
  }
}

void QZGameWorld::setActorNameShow(bool bShow) {
  for (engine::Object* p : *m_pActors) static_cast<BaseActor*>(p)->setNameShow(bShow);
}

// Example with a map width of 1000 and a half width of 200: at px 50 the result is 200 + 150 =
// 350, so the window ends at 400, the far edge of a view pinned to 0. At px 950 it is 200 + |1000
// - 950 - 200| = 350 again, reaching back to 600. The window stays symmetric around the player;
// the extra reach on the near side falls outside the map.
void QZGameWorld::viewHalfSize(int px, int py, int& hw, int& hh) const {
  GameMap* pMap = GameMap::shareInstance();
  const int nWidth = pMap->getMapWidth(), nHeight = pMap->getMapHeight();
  hw = pMap->getViewHalfWidth();
  hh = pMap->getViewHalfHeight();
  // Near an edge the view cannot centre on the player: it reaches further
  // to the other side.
  if (px < hw)
    hw += hw - px;
  else if (px > nWidth - hw)
    hw += std::abs(nWidth - px - hw);
  if (py < hh)
    hh += hh - py;
  else if (py > nHeight - hh)
    hh += std::abs(nHeight - py - hh);
}

// Both limits are strict: with hw 350, a distance of 349 is inside and 350 is outside.
bool QZGameWorld::inViewWindow(int px, int py, int x, int y, int hw, int hh) {
  return std::abs(py - y) < hh && std::abs(px - x) < hw;
}

void QZGameWorld::checkEnetityVisible() {
  if (getMainPlayer() == nullptr) return;
  const int px = getMainPlayer()->getDestX(), py = getMainPlayer()->getDestY();
  int hw = 0, hh = 0;
  viewHalfSize(px, py, hw, hh);
  for (engine::Object* p : *m_pActors) {
    BaseActor* pActor = static_cast<BaseActor*>(p);
    // An actor whose model is switched off keeps the visibility it has.
    if (!pActor->getShowModel()) continue;
    pActor->setVisible(inViewWindow(px, py, pActor->getDestX(), pActor->getDestY(), hw, hh));
  }
}

// Must apply the same test as the loop in checkEnetityVisible, or an actor could change visibility
// at the next full pass without having moved.
void QZGameWorld::checkActorVisible(BaseActor* pActor) {
  if (getMainPlayer() == nullptr || pActor == nullptr || !pActor->getShowModel()) return;
  const int px = getMainPlayer()->getDestX(), py = getMainPlayer()->getDestY();
  int hw = 0, hh = 0;
  viewHalfSize(px, py, hw, hh);
  pActor->setVisible(inViewWindow(px, py, pActor->getDestX(), pActor->getDestY(), hw, hh));
}

MDPFrameCache* QZGameWorld::effectFrames(uint16_t wEffectId, bool bClientData) const {
  return QZSingleton<QZResourceManager>::get_instance().getMDPMovie(
      bClientData ? "clientdata/effect" : "skilleffect", wEffectId);
}

void QZGameWorld::showSceneEffect(engine::Node* pEffect, bool bUnder) {
  GameMap* pMap = GameMap::shareInstance();
  if (bUnder)
    pMap->addUnderObject(pEffect);
  else
    pMap->addAboveObject(pEffect);
  m_pMagicEffects->addObject(pEffect);
}

void QZGameWorld::addSceneEffect(unsigned long long qwActorId, uint8_t btKind, uint16_t wEffectId,
                                 uint16_t x, uint16_t y, uint32_t dwParam, uint8_t btSource) {
  if (!showSkillEffect()) return;
  MDPFrameCache* pFrames = effectFrames(wEffectId, btSource != 0);
  if (pFrames == nullptr) return;
  BaseActor* pActor = nullptr;
  // Id 0 means an effect without an actor. A non-zero id must lead to a visible actor, otherwise
  // even the kinds that use only x and y are dropped.
  if (qwActorId != 0) {
    pActor = findActor(qwActorId);
    if (pActor == nullptr || !pActor->isVisible()) return;
  }
  BaseMagicEffect* pEffect = nullptr;
  switch (btKind) {
    case 1:
    case 3:
      if (pActor != nullptr)
        pEffect = FlyMagicEffect::createMagicEffect(pFrames, pActor->getDestX(), pActor->getDestY(),
                                                    x, y, dwParam);
      break;
    case 5:
    case 6:
      pEffect = CycleMagicEffect::createCycleEffect(wEffectId, pFrames, x, y, dwParam);
      break;
    case 7:
      if (pActor != nullptr) {
        // Directions 5 to 7 share the pictures of 3 to 1 (8 - 5 = 3, 8 - 7 = 1), flipped by the
        // negative x scale; 0 to 4 are used as they are.
        const int d = pActor->getDirection();
        pEffect = OrienMagicEffect::createOrienEffect(wEffectId, pFrames, x, y, dwParam,
                                                      uint8_t(d < 5 ? d : 8 - d));
        if (pEffect != nullptr && d >= 5) pEffect->setScaleX(-1.0f);
      }
      break;
    case 2:
    case 4:
    case 8:
      pEffect = BaseMagicEffect::createWithEffect(wEffectId, pFrames, x, y, dwParam);
      break;
    default:
      break;
  }
  if (pEffect == nullptr || pEffect->getEndTime() == 0) return;
  showSceneEffect(pEffect, btKind == 8);
}

void QZGameWorld::addEffectToActor(uint8_t btKind, uint16_t wEffectId, uint32_t dwParam,
                                   BaseActor* pTarget, BaseActor* pSource) {
  if (!showSkillEffect() || pTarget == nullptr || !pTarget->isVisible()) return;
  if (pSource != nullptr && !pSource->isVisible()) return;
  MDPFrameCache* pFrames = effectFrames(wEffectId, false);
  if (pFrames == nullptr) return;
  // Only kind 3 flies between the two actors, with a fixed 320 in place of dwParam. The other
  // kinds are attached to the target, and a source matters to them only in the visibility check
  // above.
  if (btKind != 3) {
    pTarget->addSkillEffect(pFrames, wEffectId, btKind, dwParam);
    return;
  }
  if (pSource == nullptr) return;
  FlyMagicEffect* pFly =
      FlyMagicEffect::createMagicEffect(pFrames, pSource->getDestX(), pSource->getDestY(),
                                        pTarget->getDestX(), pTarget->getDestY(), 320);
  if (pFly != nullptr && pFly->getEndTime() != 0) showSceneEffect(pFly, false);
}
