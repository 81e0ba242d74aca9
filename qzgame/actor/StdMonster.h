#pragma once
// A fighting creature whose race has no class of its own. All its actions
// come from one body movie ("monster" entry of its body) and the monster
// rows of the action tables; it flashes red when hurt, faces up only when
// of race 18, and is drawn in five facings (races 4 and 20) or two, the
// left-hand facings mirrored.
#include <cstdint>
#include <string>

#include "qzgame/actor/BaseActor.h"

class ActionCommand;

class StdMonster : public BaseActor {
 public:
  static constexpr uint32_t kNameColor = 0xDDF0EF;
  static constexpr uint32_t kFlashColor = 0xFF0000;
  static constexpr uint32_t kFlashTime = 100;

  // Constructs with the server id and runs init; autoreleased, or null.
  static StdMonster* createMonster(uint64_t qwServerId);
  explicit StdMonster(uint64_t qwServerId);
  ~StdMonster() override;

  // The base init, per-frame body intervals and a 14-point name.
  bool init() override;
  bool onIsTouchSelf(engine::Touch* pTouch) override;
  // A loss while alive plays the hit reaction (monsters not at position
  // 4) and flashes monsters and queens red for 100 ms.
  void ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) override;
  // Hiding is refused for monsters; a hidden queen stays visible when it
  // belongs to the main player.
  void setShowModel(bool bShow) override;
  // Race 18 always faces up.
  void setDirection(int nDirection) override;
  // Only a monster that belongs to the main player shows its health
  // changes.
  bool isHealthChangeShowEffect() override;
  void onSetBodyMovieIndex(int nBody) override;
  void onSetAction(int nAction, int nDirection) override;
  void onSpiliterNameStr(const std::string& szName) override;

 protected:
  // Belongs to the main player (a summoned actor of its character).
  bool ownedByMainPlayer() const;
  void flash();
  // Plays the command in the sprite row: frame range, interval, mirror and
  // next action time by the action's rules; a queen's walk spreads the cell
  // time over its frames and its death takes the general rule.
  void playCommand(int nAction, const ActionCommand& cmd, int nRow, bool bQueen);
  // Called when an attack action is set.
  virtual void onAttackActionSet() {}
};
