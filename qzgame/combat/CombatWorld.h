#pragma once
// What the combat simulation asks of the world registry: an actor by server
// id, the actors standing on a cell, every actor of the map, and the world's
// handler of category-0 messages that the synthetic casts, hits and dodges
// go to. They are answered by the application's world registry
// (QZCoreApp::getGameWorld); a test may stand its own world in (set).
// Without a world every lookup finds nothing and every message is dropped,
// so the combat code never needs to ask whether one exists.
#include <cstdint>
#include <vector>

#include "qzgame/world/QZActorIndex.h"

class BaseActor;
class QZStreamBuffer;
namespace engine {
class Array;
}

class ICombatWorld {
 public:
  virtual ~ICombatWorld() {}
  virtual BaseActor* findActor(uint64_t qwId) = 0;
  // Appends the actors standing on the cell, the main player first.
  virtual void getVisibleList(int x, int y, engine::Array* pOut) = 0;
  // Appends every actor of the map (the main player included).
  virtual void getAllActors(engine::Array* pOut) = 0;
  // The body after the category and sub-id bytes; non-zero when handled.
  virtual int onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) = 0;
  // A monster of the configuration on the cell, or null.
  virtual BaseActor* createEntityByConfig(int nMonsterId, int x, int y) {
    (void)nMonsterId;
    (void)x;
    (void)y;
    return nullptr;
  }
};

namespace CombatWorld {

// Not owned; null goes back to the application's registry.
void set(ICombatWorld* pWorld);

BaseActor* findActor(uint64_t qwId);
// Empties the array, then appends the actors on the cell.
void getVisibleList(int x, int y, engine::Array* pOut);
void getAllActors(engine::Array* pOut);
// The actors of getAllActors, in its order, without copying the registry's
// list: the list to walk (the registry's own; for a test world pScratch,
// emptied and filled from it; else pScratch emptied), then *ppLast when it
// is not null (the main player). For walks that add or remove no actor.
engine::Array* getAllActorsInPlace(engine::Array* pScratch, BaseActor** ppLast);
// The registry's actors (the main player aside) whose cell lies in the box
// (bounds inclusive), appended with their places in its list in no
// particular order, from the registry's actor index. False, and nothing
// appended, for a test world or a box too wide for the index: walk
// getAllActorsInPlace instead.
bool getActorsInBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                    std::vector<QZActorIndex::Slot>& out);
BaseActor* createEntityByConfig(int nMonsterId, int x, int y);
// Hands the body to the world and gives the buffer back to its pool.
int sendWorldMessage(uint16_t wSubId, QZStreamBuffer* pBody);

}  // namespace CombatWorld
