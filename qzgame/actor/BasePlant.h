#pragma once
// A collectable plant: an actor that stands still, always faces up (direction
// 0, never mirrored), shows no HP bar and plays one of two fixed commands
// from its "monster" package: idle (frames 0-2 over 1200 ms) for every
// action but dying (frames 3-5 over 1312 ms) and dead (frame 5 held).
#include <cstdint>

#include "qzgame/actor/BaseActor.h"

class BasePlant : public BaseActor {
 public:
  // Constructs with the server id and runs init; autoreleased, or null.
  static BasePlant* createPlant(uint64_t qwServerId);
  // One package for all actions.
  explicit BasePlant(uint64_t qwServerId);
  ~BasePlant() override;

  // The base init, then the HP bar hidden.
  bool init() override;
  // Entry n of the package "monster".
  MDPFrameCache* onGetBodyMovieByDirectory(int nId) override;
  // Stores the action with direction 0 and plays its command; an action
  // other than idle and dead holds the actor for the command's time.
  void onSetAction(int nAction, int nDirection) override;
};
