#pragma once
// The player character the user controls: a Human marked as the main actor.
// Exactly one instance is the main player at a time (setMainPlayer); the
// world's holder (QZCoreWorld::getMainPlayer) keeps it retained. The process-wide local-logic flag
// says whether combat runs in the client's combat simulation instead of on the server. The class
// options are bytes the scripts read and write.
#include <cstdint>
#include <string>
#include <vector>

#include "qzgame/actor/Human.h"

class LocalPlayer : public Human {
 public:
  // Script options (initial values 1, 1, 1, 1, 1, 0, 0, 0, 0).
  static uint8_t AutoPick;  // pick up dropped items on arrival
  static uint8_t MagicLock;
  static uint8_t SKILL_CONFIG_DS_SZ;
  static uint8_t SKILL_CONFIG_DS_KD;
  static uint8_t SKILL_CONFIG_FS_KD;
  static uint8_t SKILL_CONFIG_DS_YS;
  static uint8_t SKILL_CONFIG_FS_KJ;
  static uint8_t SKILL_CONFIG_ZS_LH;
  static uint8_t SKILL_CONFIG_ZS_BY;

  // Constructs with the server id and runs init; autoreleased, or null.
  static LocalPlayer* createLocalPlayer(uint64_t qwServerId);
  // Marks the actor as the main actor.
  explicit LocalPlayer(uint64_t qwServerId);
  // Sets local logic off.
  ~LocalPlayer() override;

  // Human's init, then the player's own state (dead flag and wait deadline
  // cleared, the name list of automatic fighting, the skill flags).
  bool init() override;

  // The main player held by the world when it is a LocalPlayer, or null.
  // Setting clears the local-logic flag, takes the old player out of its
  // parent and hands the new one to the world's holder.
  static LocalPlayer* getMainPlayer();
  static void setMainPlayer(LocalPlayer* pPlayer);
  static bool getLocalLogic() { return s_btLocalLogic != 0; }
  void setLocalLogic(bool bLocal);

  // ---- the server's answers (the world registry calls them) ----
  // The last requested action was accepted: the wait ends.
  void actionAccepted(int nAction, uint32_t dwValue, bool bSuccess);
  // Refused: back on the last confirmed cell, the wait, the ready hold and
  // the attack steps ended, idle in the current direction.
  void actionRefused();
  // A running continuous move stops (idle in its direction); the pending
  // decisions of the control loop are dropped.
  void stopAction();
  // The server's cell: a running step ends, the player idles and stands
  // there; it becomes the last confirmed cell.
  void onSyncCurrentXY(int x, int y) override;
  int getConfirmedX() const { return m_nConfirmedX; }
  int getConfirmedY() const { return m_nConfirmedY; }
  // Paths: the player follows none yet, so none crosses maps and there is
  // nothing to suspend or abort.
  bool isAcrossPath() const { return false; }
  void suspendFindPath() {}
  void abortFindPath() {}
  void endCellMove() { endMove(); }

  virtual int getAttackMode() { return m_nAttackMode; }
  int getPassiveDirection() const { return m_nPassiveDir; }
  uint32_t getWaitDeadline() const { return m_dwWaitDeadline; }
  // Names of the monsters automatic fighting goes for.
  std::vector<std::string>& getMonsterNames() { return m_vMonsterNames; }

 protected:
  static uint8_t s_btLocalLogic;
  static uint8_t s_btPassivePending;  // a delayed start of direction-pad moving

  int m_nAttackMode;
  int m_nPassiveDir;          // direction-pad direction, -1 none
  uint32_t m_dwWaitDeadline;  // waiting for the server's answer until then; 0 none
  int m_nConfirmedX = 0;      // the last cell the server confirmed
  int m_nConfirmedY = 0;
  std::vector<std::string> m_vMonsterNames;
};
