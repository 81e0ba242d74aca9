#pragma once
// The player character the user controls: a Human marked as the main actor.
// Exactly one instance is the main player at a time (setMainPlayer); the
// world's holder (QZCoreWorld::getMainPlayer) keeps it retained. The
// process-wide local-logic flag says whether
// combat runs in the client's combat simulation instead of on the server.
// The class options are bytes the scripts read and write.
//
// Control loop: whenever the current action has played out
// (onSetToIdleAction) the player decides (think) and acts on itself
// (doNextAction): a cell step, an attack, a cast, a preparation or a
// collect, each with its client message unless local logic is on. Steps do
// not wait; after an attack, a cast or a collect the next decision waits for
// the server's answer (actionAccepted / actionRefused) or kAnswerWaitMs of
// ticks. A refusal puts the player back on the last confirmed cell.
//
// Paths: leaveFor plans a path with GameMap::getPath (to a map link first
// when the target is on another map) and the idle player follows it node by
// node, cutting corners, re-planning when pushed off it; the server's map
// change suspends a path across maps and resumeFindPath continues it on the
// new map. Data event 1 reports a path started, 2 every path end.
//
// Skills the player keeps (requested, prepared, awaiting the answer, the
// next action's, the default, the fight and normal lists) are retained while
// kept; the prepared target is kept by id and looked up again when cast.
#include <cstdint>
#include <string>
#include <vector>

#include "qzgame/actor/Human.h"
#include "qzgame/player/PlayerRecords.h"

class ASPathNode;
class QZUserSkill;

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
  // A change of the flag clears this player's buffs first; setting the
  // value it has changes nothing.
  void setLocalLogic(bool bLocal);

  // ---- the server's answers (LocalPlayerAnswers.cpp; the world registry calls them) ----
  // The last requested action was accepted: the wait ends, a skill awaiting
  // the answer gets its cooldown (or loses it without success).
  void actionAccepted(int nAction, uint32_t dwValue, bool bSuccess);
  // Refused: back on the last confirmed cell, the wait, the ready hold and
  // the attack steps ended, idle in the current direction; a skill awaiting
  // the answer or being prepared is given up.
  void actionRefused();
  // A running continuous move stops (idle in its direction); the next
  // action, pad moving, passive attacking and the attack target are
  // dropped, and a chase path ends.
  void stopAction();
  int getConfirmedX() const { return m_nConfirmedX; }
  int getConfirmedY() const { return m_nConfirmedY; }
  void endCellMove() { endMove(); }

  static constexpr uint32_t kAnswerWaitMs = 3000;
  static constexpr uint32_t kWaitingMark = 0xFFFFFFFFu;  // a cooldown awaiting the server

  int getPassiveDirection() const { return m_nPassiveDir; }
  uint32_t getWaitDeadline() const { return m_dwWaitDeadline; }
  // Names of the monsters automatic fighting goes for.
  std::vector<std::string>& getMonsterNames() { return m_vMonsterNames; }

  // ---- engine and map object ----
  // A delayed pad start dies with the player's place in the scene.
  void cleanup() override;
  // The camera follows the sprite pixel by pixel.
  void setPosition(const engine::Point& point) override;
  using engine::Node::setPosition;
  void setNewXY(int x, int y) override;
  void onTick(uint32_t nNow) override;
  void onSetCurrentXY(int x, int y) override;
  void setMoveSpeed(uint32_t nSpeed) override;
  void updateActorState() override;
  void ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag) override;
  // The server's position correction: a running step ends, the cell becomes
  // the last confirmed one and an active path is suspended around it.
  void onSyncCurrentXY(int x, int y) override;
  int onRunSprint() override;
  void onEndSprint() override;
  void onBreakSkillPreparative() override;
  void onSetToIdleAction() override;
  void onChangePropertys(const QZActorProperty& prop) override;
  void onEndJump() override;
  void onUpdateJumpOffset(const engine::Point& point) override;
  // Buffs of type 163 also count as deny-attack states.
  void onChangeKeyBuffCount(QZDynamicBuff* pBuff, int nDelta) override;
  // The player's own forms of these actor accessors: its AI type is the
  // local-logic flag, a chop count change tells the scripts (data event 21),
  // its target is the selected actor's id (0 when none).
  bool getAIType() const override { return getLocalLogic(); }
  void setContinuousChop(uint32_t n) override;
  uint64_t getTarget() const override;
  virtual int getAttackMode() { return m_nAttackMode; }
  void setAttackMode(int nMode) { m_nAttackMode = nMode; }

  // ---- walking (LocalPlayerWalk.cpp) ----
  // A step of nSteps cells (0 counts as 1, but only the own cell is tested
  // against the border) fitted to the cells; 0 when blocked, off the map,
  // held by state bit 8 or the direction is outside 0..7.
  int doMove(int nSteps, int nDir);
  int confimMoveAction(MoveAction& move);
  bool canMoveForward(int nDir, int nSteps);
  // A step onto the first moveable neighbour from the facing on.
  int isMovable();
  void turnTo(int nDir);
  // The direction pad: 0..7 held (moving starts 0.1 s later), -1 released;
  // anything else is refused with a log line.
  void startPassiveMoving(int nDir);
  void doStartPassiveMove(float fDelay);
  void rawSetNextAction(int nType, uint32_t nParam);
  const MoveAction& getMoveAction() const { return m_MoveAction; }

  // ---- paths (LocalPlayerWalk.cpp) ----
  // Refused (0) while stalling, fast-battling, swimming-kissing or riding
  // as a passenger; else stops, drops the current path and plans.
  int leaveFor(int x, int y, PathEndAction& endAction, const char* szMapName);
  // The same refusals, then plans without stopping (the fight's chase).
  int internalPathTo(int x, int y, PathEndAction& endAction, const char* szMapName);
  int pathTo(int x, int y, PathEndAction& endAction, const char* szMapName);
  bool getUnderPath() const { return m_bUnderPath; }
  bool isPathSuspended() const { return m_bPathSuspended; }
  bool isAcrossPath() const;
  void abortFindPath();
  void suspendFindPath();
  void resumeFindPath();
  bool moveOnPath();
  int moveToNextPathPoint();
  // The node to step to next (its index in nIndex), re-planning from the
  // current cell when none neighbours it; null when there is none.
  ASPathNode* recoveryNextPathPoint(int& nIndex);
  void targetLocationArrived();
  engine::Array* getPath() const { return m_pPath; }
  int getPathTargetX() const { return m_nPathTargetX; }
  int getPathTargetY() const { return m_nPathTargetY; }
  const std::string& getTargetMapName() const { return m_strTargetMap; }
  const PathEndAction& getPathEndAction() const { return m_EndAction; }

  // ---- control loop (LocalPlayerControl.cpp) ----
  void think();
  int doNextAction();
  void onActorDieBack(engine::Object* pActor);
  int getNextActionType() const { return m_nNextActionType; }

  // ---- targets and automatic fighting (LocalPlayerTargets.cpp) ----
  bool isAttackTarget(BaseActor* pActor);
  BaseActor* setAttackTarget(BaseActor* pActor, bool bStop);
  bool getAttackTargetFlag() const { return m_bAttackTarget; }
  void startAutoFight();
  void startautoFightWith(const std::string& strName);
  void stopAutoFight();
  bool isAutoFighting() const { return m_bAutoFighting; }
  void autoFight();
  void flanerieMove();
  void tryAttackActor(BaseActor* pActor);
  void doAttackTarget(int nDir, BaseActor* pActor, QZUserSkill* pSkill);
  int checkAroundActorCount(int n);

  // ---- skills (LocalPlayerSkills.cpp) ----
  QZUserSkill* getAttackSkill(bool bUnused = false);
  bool getSkillIsReady(QZUserSkill* pSkill);
  bool canUseSkill(QZUserSkill* pSkill, BaseActor* pActor, bool a, bool b);
  bool canNormHit() { return getJob() == 1; }
  void useSkill(QZUserSkill* pSkill, const engine::Point& point);
  void prepareSkill(int nDir, BaseActor* pActor, QZUserSkill* pSkill, const engine::Point& point);
  void skillPreparate();
  void setActionBySkill(int nDir, BaseActor* pActor, QZUserSkill* pSkill,
                        const engine::Point& point);
  void useSkillResult(bool bSuccess);
  void setDefaultSkill(QZUserSkill* pSkill);
  QZUserSkill* getDefaultSkill() const { return m_pDefaultSkill; }
  void addFightSkill(QZUserSkill* pSkill);
  int delFightSkill(int nSkillId);
  QZUserSkill* getFightSkill(int nSkillId) const;
  void addNormalSkill(QZUserSkill* pSkill);
  void startPassiveAttacking();
  void doPassiveAttacking();
  bool isPassiveAttacking() const { return m_bPassiveAttacking; }
  int getDenyAttackStateCount() const { return m_nDenyAttackStateCount; }
  bool isNotSpellSkill() const { return getSwimming() || getSwimmingKiss(); }
  QZUserSkill* getPrepareSkill() const { return m_pPrepareSkill; }
  QZUserSkill* getWaitingSkill() const { return m_pWaitingSkill; }
  uint32_t getCommonCdEnd() const { return m_dwCommonCdEnd; }
  const std::vector<QZUserSkill*>& getFightSkills() const { return m_vFightSkills; }
  const std::vector<QZUserSkill*>& getNormalSkills() const { return m_vNormalSkills; }

 protected:
  static bool validStepDirection(int nDir, const char* szWhere);
  // Retains the new skill and releases the old one.
  static void setSkillRef(QZUserSkill*& pSlot, QZUserSkill* pSkill);
  bool mayLeave() const;
  void startPath(int x, int y, const PathEndAction& endAction, engine::Array* pPath);
  void releasePath();
  void cancelPadStart();
  bool padStep();
  void followWithCamera(const engine::Point& point);
  bool castNextSkill(int nParamDir);
  // Think's step for a skill asked for by useSkill; true: the decision ends.
  bool thinkRequestedSkill();
  void releaseSkills();
  // The reach of a skill in cells (its spell distance, at least 1).
  static int skillReach(QZUserSkill* pSkill);
  // The races automatic fighting never picks.
  static const std::vector<int>& excludedRaces();

  // The sound of one step of the player's own.
  static constexpr int kStepSound = 17;

  static uint8_t s_btLocalLogic;
  static uint8_t s_btPassivePending;  // a delayed start of direction-pad moving

  int m_nAttackMode;
  int m_nPassiveDir;          // direction-pad direction, -1 none
  uint32_t m_dwWaitDeadline;  // waiting for the server's answer until then; 0 none
  int m_nConfirmedX = 0;      // the last cell the server confirmed
  int m_nConfirmedY = 0;
  std::vector<std::string> m_vMonsterNames;

  // moving
  MoveAction m_MoveAction;
  bool m_bUnderPath = false;
  bool m_bPathSuspended = false;
  bool m_bChasePath = false;
  engine::Array* m_pPath = nullptr;  // owned
  int m_nPathTargetX = 0, m_nPathTargetY = 0;
  std::string m_strTargetMap;
  int m_nFinalTargetX = 0, m_nFinalTargetY = 0;
  PathEndAction m_EndAction;
  std::string m_strSuspendMap;
  int m_nSuspendX = 0, m_nSuspendY = 0;
  bool m_bPassiveMoving = false;
  bool m_bPassiveFirstStep = false;
  bool m_bPadStartPending = false;  // this player's delayed pad start is scheduled

  // control loop
  int m_nNextActionType = 0;
  uint32_t m_nNextActionParam = 0;
  uint32_t m_dwTickTime = 0;
  unsigned long long m_qwHitTarget = 0;
  unsigned long long m_qwSkillTarget = 0;
  int m_nSkillTargetX = 0, m_nSkillTargetY = 0;
  QZUserSkill* m_pNextSkill = nullptr;
  QZUserSkill* m_pWaitingSkill = nullptr;
  int m_n163BuffCount = 0;
  int m_nDenyAttackStateCount = 0;
  bool m_bCooldownsApply = true;

  // fighting
  bool m_bAttackTarget = false;
  bool m_bAutoFighting = false;
  bool m_bPassiveAttacking = false;
  QZUserSkill* m_pRequestSkill = nullptr;
  engine::Point m_ptRequest;
  QZUserSkill* m_pPrepareSkill = nullptr;
  uint32_t m_dwPrepareEnd = 0;
  int m_nPrepareDir = 0;
  unsigned long long m_qwPrepareTarget = 0;  // by id: the actor may leave while singing
  engine::Point m_ptPrepare;
  std::vector<QZUserSkill*> m_vFightSkills;   // retained
  std::vector<QZUserSkill*> m_vNormalSkills;  // retained
  QZUserSkill* m_pDefaultSkill = nullptr;
  int m_nFightSkillIndex = 0;
  uint8_t m_btNormalIndex = 0;
  uint8_t m_btSavedNormalIndex = 0;
  uint32_t m_dwLastNormalSkillTime = 0;
  uint32_t m_dwCommonCdEnd = 0;
  bool m_bSkipSkill4 = false;
};
