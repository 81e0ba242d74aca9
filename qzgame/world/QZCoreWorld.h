#pragma once
// The frame half of the world registry: the lists of what lives on the
// current map (apart from the map itself and the main player), world time
// with slow play, and the order in which one frame ticks them. The game's
// registry (QZGameWorld) fills the lookups, creation and message handlers.
//
// World time follows the application time times the slow-play rate (1.0
// outside slow play); the map, the actors and the effects run on it.
//
// Tick order of onTick (now = application time):
//   1. world time advances; t = world time
//   2. scene map tick (camera, shake, zoom)
//   3. actors in list order: a disappeared one leaves the scene map and
//      goes to the removed list (the game registry reports and drops it;
//      a counted shown player is counted out),
//      every other gets tick(t)
//   4. the main player
//   5. scene effects: finished ones leave, the others tick
//   6. map items, then burning cells: disappeared ones leave, others tick
// Each walk goes over its own retained copy taken when its step starts, so
// what a tick adds or removes cannot break it, nor can a walk started from
// a script called during it; newcomers tick from the next frame. Main
// thread only.
//
// The actor list changes only through the registry (addActor, removeActor,
// the tick's removals), which keeps the actor index (QZActorIndex: by id,
// by cell, by block) beside it; actors tell it of their cell changes
// through BaseActor's cell handler, which the game registry sets. A list
// changed past the registry (a script adding to the list it was given) is
// noticed by its length, and the index built again from it, at the start
// of every tick, at every use of the index but the lookups by id and by
// cell, and at those lookups when the index finds nothing: an actor added
// past the registry comes after every indexed entry, so it cannot change
// what the index finds. The index holds the actors it has, so an actor
// taken out of the list past the registry stays valid until then.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/engine/Array.h"
#include "qzcore/core/ITicker.h"
#include "qzgame/world/QZActorIndex.h"

namespace engine {
class Array;
class Object;
}  // namespace engine

class BaseActor;
class QZFire;
class QZStreamBuffer;

class QZCoreWorld : public ITicker {
 public:
  QZCoreWorld();
  virtual ~QZCoreWorld();
  QZCoreWorld(const QZCoreWorld&) = delete;
  QZCoreWorld& operator=(const QZCoreWorld&) = delete;

  void onTick(uint32_t now) override;
  virtual uint32_t getWorldTime();
  virtual BaseActor* findActor(unsigned long long qwId) = 0;
  virtual BaseActor* findActorByXY(uint16_t x, uint16_t y) = 0;
  virtual BaseActor* createEntityByConfig(int nMonsterId, int x, int y) = 0;
  virtual engine::Array* getAllActors() = 0;
  virtual int GetLiveMonsterCount() = 0;
  virtual void getVisibleList(int x, int y, engine::Array* pOut, int nLeft, int nRight, int nTop,
                              int nBottom) = 0;
  // Non-zero when handled (the scripts then do not see the message).
  virtual int onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) = 0;
  virtual void addSceneEffect(unsigned long long qwActorId, uint8_t btKind, uint16_t wEffectId,
                              uint16_t x, uint16_t y, uint32_t dwParam, uint8_t btSource) = 0;
  virtual int getMonsterCountByID(int nId) = 0;
  virtual bool getPosMovable(int x, int y) = 0;

  // Slow play: world time runs at fRate until the application time passes
  // now + nDuration.
  static void doStartSlowPlay(float fRate, uint32_t nDuration);
  static float getSlowRate() { return s_fSlowRate; }
  static uint32_t getSlowEndTime() { return s_nSlowEndTime; }

  // The main player: held (retained) by the world, the one place every
  // reader takes it from (LocalPlayer's main player is this one). Setting
  // the current player again changes nothing; null lets it go.
  static BaseActor* getMainPlayer() { return s_MainPlayer; }
  static void setMainPlayer(BaseActor* pPlayer);

  // The registered actors in list order; read only (change it through
  // addActor and removeActor, so the index follows).
  engine::Array* getActors() const { return m_pActors; }
  // Appends an actor made elsewhere to the list and the index
  // (createActor does it for the actors it makes).
  void addActor(BaseActor* pActor);
  // The actor index. A list changed past the registry (a script adding to
  // the list it was given) has another length than the index: the index
  // is then built again from the list first.
  const QZActorIndex& getActorIndex() { return actorIndex(); }
  engine::Array* getMagicEffects() const { return m_pMagicEffects; }
  engine::Array* getDropPackets() const { return m_pDropPackets; }
  engine::Array* getIgnoreTargets() const { return m_pIgnoreTargets; }
  engine::Array* getSpecialEntities() const { return m_pSpecialEntities; }
  engine::Array* getFires() const { return m_pFires; }
  // The first burning cell at (x, y), else null.
  QZFire* getFireByXY(int x, int y) const;
  // Keeps the fire and puts it on the scene map's object layer.
  void addFireEntity(QZFire* pFire);
  int getHumanCount() const { return m_nHumanCount; }

 protected:
  // Steps 1 to 6 of the tick order; the game registry's onTick adds its
  // own steps after them.
  void tickFrame(uint32_t now);
  // One walk: a retained snapshot of the array, its own, released by
  // release() or at the end of its scope. Walks nest freely; their storage
  // is kept by the world for the next walks.
  class Walk {
   public:
    Walk(QZCoreWorld& world, engine::Array* pList);
    ~Walk() { release(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    std::vector<engine::Object*>::const_iterator begin() const { return m_vItems.begin(); }
    std::vector<engine::Object*>::const_iterator end() const { return m_vItems.end(); }
    void release();

   private:
    QZCoreWorld& m_World;
    std::vector<engine::Object*> m_vItems;
  };
  QZActorIndex& actorIndex() {
    if (listChangedPast()) rebuildActorIndex();
    return m_ActorIndex;
  }
  bool listChangedPast() const { return m_ActorIndex.size() != m_pActors->count(); }
  // The index as it stands, unchecked: for the lookups' finds only (see
  // the top).
  const QZActorIndex& indexAsItStands() const { return m_ActorIndex; }
  void rebuildActorIndex();
  // Takes the actor's first entry out of the list and the index.
  void removeActor(BaseActor* pActor);
  // Step 3's end: the removed actors' first entries leave the list.
  void dropRemovedActors();

  engine::Array* m_pActors;
  engine::Array* m_pRemovedActors;
  engine::Array* m_pMagicEffects;
  engine::Array* m_pDropPackets;
  engine::Array* m_pIgnoreTargets;
  engine::Array* m_pSpecialEntities;
  engine::Array* m_pFires;
  int m_nHumanCount;
  std::vector<std::vector<engine::Object*>> m_vWalkStore;  // storage of ended walks
  QZActorIndex m_ActorIndex;
  std::unordered_set<engine::Object*> m_sRemoved;  // m_pRemovedActors during step 3

  static uint32_t s_nWorldTime;
  static uint32_t s_nLastTick;
  static float s_fSlowRate;
  static uint32_t s_nSlowEndTime;
  static BaseActor* s_MainPlayer;
};
