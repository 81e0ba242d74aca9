#pragma once
// Every fighting, animated object on the map (player characters, monsters,
// NPCs, transfer points, plants): a map object that moves between cells,
// with identity and look, combat attributes, HP and MP, two message queues
// and a list of delayed entity messages, attack, jump and sprint sequences,
// a damage-number queue, buffs, the per-actor combat systems, a name label
// and an HP/MP bar.
//
// Everything an actor does happens on its own tick (onTick, called by the
// world once per frame with the world time): handlers, the local player and
// the combat simulation post ActorMessages (postActionMessage,
// postActorMessage) or QZEntityMsgs (_PostEntityMsg) and never change the
// animation directly. The subclasses play actions in onSetAction, which
// stores the action and direction and sets the next action time.
//
// Node tree built by init (children of the actor node unless said):
//   shadow "ui/common_x_new/ActorShadow0.png" (z 0), loading placeholder
//   "ui/common_x_new/LoadingDefaultBody.png" (anchor (0.5, 0)), body root
//   (z 1) with the body animation, name label at (0, 40) (z 2), HP/MP bar at
//   (-30, 120) (z 3). A UI frame missing from the atlases leaves its sprite
//   out.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "qzgame/actor/ActorMessage.h"
#include "qzgame/actor/CTimer.h"
#include "qzgame/map/MapMoveObject.h"

namespace engine {
class Array;
class Sprite;
}  // namespace engine

class BaseMagicEffect;
class CBuffSystem;
class CMovementSystem;
class CNameLabel;
class CSkillFlagSystem;
class CSkillSubSystem;
class DSLData;
class MDPAnimation;
class MDPFrameCache;
class QZAnimalAI;
class QZDynamicBuff;
class QZEntityMsg;
class QZProgressHPMPBar;
class QZStreamBuffer;
class QZUserSkill;
struct CharDescription;
struct EVENT;
struct QZActorProperty;

class BaseActor : public MapMoveObject {
 public:
  // One floating number waiting to be shown.
  struct tagDamageData {
    tagDamageData(int nValue, bool bFlag1, bool bFlag2, int nValue2, bool bExp, bool bCrit);
    ~tagDamageData() {}
    int32_t m_nValue;   // HP change: damage > 0, healing < 0, miss 0; or experience
    int32_t m_nValue2;  // MP gain, shown instead when non-zero (unless m_bExp)
    bool m_bFlag1;
    bool m_bFlag2;
    bool m_bExp;
    bool m_bCrit;
  };

  static constexpr int32_t kUnknownMaxHp = 200000000;  // no maximum from the server yet
  static constexpr uint32_t kRenewInterval = 5000;
  static constexpr int kStateBits = 29;  // state bits 0-28

  // Constructs with the server id and runs init; autoreleased, or null.
  static BaseActor* createActor(uint64_t qwServerId);
  // Runs init on a new actor of any kind: autoreleased when it succeeds,
  // destroyed (and null) when it fails.
  template <typename T>
  static T* initAutoreleased(T* pActor) {
    if (!pActor->init()) {
      pActor->release();
      return nullptr;
    }
    pActor->autorelease();
    return pActor;
  }
  BaseActor();
  explicit BaseActor(uint64_t qwServerId);
  ~BaseActor() override;

  // ---- engine sprite ----
  bool init() override;
  // Moves the ground effects along with the node.
  void setPosition(const engine::Point& point) override;
  using engine::Node::setPosition;

  // ---- map object ----
  void setNewXY(int x, int y) override;
  // The destination cell (inline: the enemy searches read it for every
  // actor of the map).
  void GetPosition(int& x, int& y) const final {
    x = m_wDestX;
    y = m_wDestY;
  }
  void onTick(uint32_t nNow) override;
  void onSetCurrentXY(int x, int y) override;
  bool onIsTouchSelf(engine::Touch* pTouch) override;
  void onMoveTo(int x, int y, uint32_t nDuration) override;
  void onDisappear() override;

  // ---- its own operations ----
  virtual int getcircel() { return 0; }
  virtual int getJob() { return 0; }
  // Called after the state bits change.
  virtual void updateActorState() {}
  virtual void ChangeHP(int nDelta, BaseActor* pAttacker, bool bFlag);
  virtual void setNameShow(bool bShow);
  virtual void setShowModel(bool bShow);
  // Modulo 8 (-1 is 7); a new direction restarts a continuous move in it and
  // sets the current action again.
  virtual void setDirection(int nDirection);
  virtual void OnAttacked(BaseActor* pAttacker);
  virtual void OnAttackOther(BaseActor* pActor) { (void)pActor; }
  // Ticks the body animation.
  virtual void onUpdateAnimation(uint32_t nNow);
  virtual void onUpdataAI(uint32_t nNow);
  // Ends a running move (with the idle action), then places the actor.
  virtual void onSyncCurrentXY(int x, int y);
  // Steps to the next sprint cell; 255 (and the sprint ended) when the list
  // is empty, else the direction taken.
  virtual int onRunSprint();
  virtual void onEndSprint();
  // Clears the deadline of a skill preparation.
  virtual void onBreakSkillPreparative() { m_dwPrepareEndTime = 0; }
  virtual void healthSpellChanged(int nDelta, bool bFlag);
  virtual void doMakeDamageEffect();
  virtual bool isHealthChangeShowEffect() { return false; }
  virtual void onSetBodyMovieIndex(int nBody);
  virtual MDPFrameCache* onGetBodyMovieByDirectory(int nId);
  virtual void onCheckNeedLoadBodyAction();
  virtual void onRefreshAction();
  virtual void onSetToIdleAction();
  // Plays the action; the base does nothing.
  virtual void onSetAction(int nAction, int nDirection);
  // Removes a finished damage-number node from its parent.
  virtual void onDamageEffectBack(engine::Node* pNode);
  virtual void onDispatchActorMsg(ActorMessage* pMsg);
  virtual void onChangeDescription(const CharDescription& desc);
  virtual void onChangePropertys(const QZActorProperty& prop);
  // Sets the body animation's opacity.
  virtual void onFadeSurface(int nAlpha);
  virtual void onSpiliterNameStr(const std::string& szName);
  virtual void delayForNameChanged();
  virtual void onRunJump();
  virtual void onEndJump();
  // Sets the actor node's position.
  virtual void onUpdateJumpOffset(const engine::Point& point);
  // Adds the buff, or merges it into a held one of the same type and group
  // (false then: the buff itself is not kept).
  virtual bool addBuff(QZDynamicBuff* pBuff);
  virtual void removeBuff(int nType, int nGroup);
  virtual void removeTypedBuff(int nType);
  virtual void buffAdded(QZDynamicBuff* pBuff);
  virtual void buffDeleted(QZDynamicBuff* pBuff);
  // Key buffs (type 170) fade the actor to 125 and keep cell changes from
  // resetting its alpha.
  virtual void onChangeKeyBuffCount(QZDynamicBuff* pBuff, int nDelta);
  virtual bool onIfSendBuffEvent(QZDynamicBuff* pBuff);
  virtual void onUpdateNameOffset();

  // ---- attributes ----
  uint32_t getId() const { return m_nId; }
  MDPAnimation* getBodyAnima() const { return m_pBodyAnima; }
  engine::Sprite* getBodyShadow() const { return m_pBodyShadow; }
  int getAction() const { return m_nAction; }
  uint32_t getNextActionTime() const { return m_dwNextActionTime; }
  uint16_t getDestX() const { return m_wDestX; }
  void setDestX(uint16_t x) { setDestXY(x, m_wDestY); }
  // The one writer of the destination cell: a change tells the cell handler.
  void setDestXY(uint16_t x, uint16_t y);
  uint16_t getDestY() const { return m_wDestY; }
  uint32_t getState() const { return m_dwState; }
  int getBody() const { return m_nBody; }
  int getRace() const { return m_nRace; }
  int getLevel() const { return m_nLevel; }
  int getGender() const { return m_nGender; }
  int getMonPosition() const { return m_nMonPosition; }
  int getDamageType() const { return m_nDamageType; }
  uint32_t getBodyColor() const { return m_dwBodyColor; }
  uint32_t getNameColor() const { return m_dwNameColor; }
  int getMainActor() const { return m_nMainActor; }
  // Overridden by the local player (its local-logic flag).
  virtual bool getAIType() const { return m_bAIType; }
  void setAIType(bool b) { m_bAIType = b; }

  int getMinPhysicalAtta() const { return m_nMinPhysicalAtta; }
  void setMinPhysicalAtta(int n) { m_nMinPhysicalAtta = n; }
  int getMaxPhysicalAtta() const { return m_nMaxPhysicalAtta; }
  void setMaxPhysicalAtta(int n) { m_nMaxPhysicalAtta = n; }
  int getMinMagicAtta() const { return m_nMinMagicAtta; }
  void setMinMagicAtta(int n) { m_nMinMagicAtta = n; }
  int getMaxMagicAtta() const { return m_nMaxMagicAtta; }
  void setMaxMagicAtta(int n) { m_nMaxMagicAtta = n; }
  int getMinWizardAtta() const { return m_nMinWizardAtta; }
  void setMinWizardAtta(int n) { m_nMinWizardAtta = n; }
  int getMaxWizardAtta() const { return m_nMaxWizardAtta; }
  void setMaxWizardAtta(int n) { m_nMaxWizardAtta = n; }
  int getMinHysicalDefence() const { return m_nMinHysicalDefence; }
  void setMinHysicalDefence(int n) { m_nMinHysicalDefence = n; }
  int getMaxHysicalDefence() const { return m_nMaxHysicalDefence; }
  void setMaxHysicalDefence(int n) { m_nMaxHysicalDefence = n; }
  int getMinMagicDefence() const { return m_nMinMagicDefence; }
  void setMinMagicDefence(int n) { m_nMinMagicDefence = n; }
  int getMaxMagicDefence() const { return m_nMaxMagicDefence; }
  void setMaxMagicDefence(int n) { m_nMaxMagicDefence = n; }
  int getHitrate() const { return m_nHitrate; }
  void setHitrate(int n) { m_nHitrate = n; }
  int getDogerate() const { return m_nDogerate; }
  void setDogerate(int n) { m_nDogerate = n; }
  float getMagicHitRate() const { return m_fMagicHitRate; }
  void setMagicHitRate(float f) { m_fMagicHitRate = f; }
  float getMagicDogerate() const { return m_fMagicDogerate; }
  void setMagicDogerate(float f) { m_fMagicDogerate = f; }
  float getToxicDogerate() const { return m_fToxicDogerate; }
  void setToxicDogerate(float f) { m_fToxicDogerate = f; }
  float getHpRenew() const { return m_fHpRenew; }
  void setHpRenew(float f) { m_fHpRenew = f; }
  float getMpRenew() const { return m_fMpRenew; }
  void setMpRenew(float f) { m_fMpRenew = f; }
  float getToxicRenew() const { return m_fToxicRenew; }
  void setToxicRenew(float f) { m_fToxicRenew = f; }
  int getLuck() const { return m_nLuck; }
  void setLuck(int n) { m_nLuck = n; }
  int getCurse() const { return m_nCurse; }
  void setCurse(int n) { m_nCurse = n; }
  int getAttackInterval() const { return m_nAttackInterval; }
  void setAttackInterval(int n) { m_nAttackInterval = n; }
  int getMoveInterval() const { return m_nMoveInterval; }
  void setMoveInterval(int n) { m_nMoveInterval = n; }
  int getCrit() const { return m_nCrit; }
  void setCrit(int n) { m_nCrit = n; }
  int getTenacity() const { return m_nTenacity; }
  void setTenacity(int n) { m_nTenacity = n; }
  float getCritValue() const { return m_fCritValue; }
  void setCritValue(float f) { m_fCritValue = f; }
  float getDamagePower() const { return m_fDamagePower; }
  void setDamagePower(float f) { m_fDamagePower = f; }
  float getDeductDamagePower() const { return m_fDeductDamagePower; }
  void setDeductDamagePower(float f) { m_fDeductDamagePower = f; }
  int getDelActorValue() const { return m_nDelActorValue; }
  void setDelActorValue(int n) { m_nDelActorValue = n; }
  int getDelActorRate() const { return m_nDelActorRate; }
  void setDelActorRate(int n) { m_nDelActorRate = n; }
  int getBattlePower() const { return m_nBattlePower; }
  void setBattlePower(int n) { m_nBattlePower = n; }
  uint32_t getContinuousChop() const { return m_dwContinuousChop; }
  // Overridden by the local player (it tells the scripts).
  virtual void setContinuousChop(uint32_t n) { m_dwContinuousChop = n; }
  uint32_t getLastChopTick() const { return m_dwLastChopTick; }
  void setLastChopTick(uint32_t n) { m_dwLastChopTick = n; }
  int getSelfAttackAppend() const { return m_nSelfAttackAppend; }
  void setSelfAttackAppend(int n) { m_nSelfAttackAppend = n; }
  float getDamgeAbsorbRate() const { return m_fDamgeAbsorbRate; }
  void setDamgeAbsorbRate(float f) { m_fDamgeAbsorbRate = f; }
  float getDamageReboundPower() const { return m_fDamageReboundPower; }
  void setDamageReboundPower(float f) { m_fDamageReboundPower = f; }
  int getCurrAttackSpeed() const { return m_nCurrAttackSpeed; }
  bool getCurrActOneDir() const { return m_bCurrActOneDir; }
  int getMonsterActID() const { return m_nMonsterActID; }
  void setMonsterActID(int n) { m_nMonsterActID = n; }
  bool getEnemy() const { return m_bEnemy; }
  // Overridden by the local player (the selected actor's id).
  virtual uint64_t getTarget() const { return m_qwTarget; }
  uint64_t getOnwerRecog() const { return m_qwOwner; }
  uint32_t getNextAIThinkTime() const { return m_dwNextAIThinkTime; }
  uint64_t getKillHandler() const { return m_qwKiller; }

  // ---- selection ----
  static BaseActor* getSelectedActor() { return s_pSelectedActor; }
  static uint64_t getLastSelectRecog() { return s_qwLastSelectRecog; }
  // An actor that has disappeared counts as null; a change pushes the core
  // event QZ_SELECT_ACTOR_CHANGE.
  static void setSelectedActor(BaseActor* pActor);

  // ---- cells, directions, state ----
  void syncCurrentXY(int x, int y) { onSyncCurrentXY(x, y); }
  // 180 on a hidden cell, 255 elsewhere, unless key buffs are on.
  void fadeCurrentPoint(int x, int y);
  // Euclidean distance from the destination cell, truncated.
  int GetDistance(int x, int y) const;
  int GetTargetDir(BaseActor* pActor) const;
  void Face2Target(BaseActor* pActor) { setDirection(GetTargetDir(pActor)); }
  bool HasState(int nBit) const;
  bool AddState(int nBit);
  bool RemoveState(int nBit);

  bool isDied() const { return m_bDied; }
  int getHP() const { return m_nHP; }
  int getMaxHP() const { return m_nMaxHP; }
  int getMP() const { return m_nMP; }
  int getMaxMP() const { return m_nMaxMP; }
  int getHitSpeed() const { return m_nHitSpeed; }
  int getFace() const { return m_nFace; }
  uint64_t getServerRecog() const { return m_qwServerRecog; }
  DSLData* getMonsterConfig() const { return m_pMonsterConfig; }
  // The "monster" row the server names (no combat systems are made).
  void setMonsterConfig(DSLData* pRow);
  // How many actors hold a configuration row that is set but holds no data
  // (every lookup in it logs), as the rows were when they were set.
  static int getRowsWithoutData() { return s_nRowsWithoutData; }
  CSkillSubSystem* getSkillSystem() const { return m_pSkillSystem; }
  CSkillFlagSystem* getSkillFlagSystem() const { return m_pSkillFlagSystem; }
  CBuffSystem* getBuffSystem() const { return m_pBuffSystem; }
  CMovementSystem* getMoveSystem() const { return m_pMoveSystem; }
  QZAnimalAI* GetAI() const { return m_pAI; }
  // Idle or lying dead.
  bool isIdle() const { return m_nAction == 0 || m_nAction == 22; }
  bool isJumping() const { return !m_vJumpPoints.empty(); }
  bool getShowModel() const { return m_bShowModel; }
  std::string getCharName() const { return m_szCharName; }
  std::string getMasterName() const { return m_szMasterName; }
  bool isSlaveActor() const { return !m_szMasterName.empty(); }
  engine::Array* getAppendStatusList() const { return m_pBuffs; }
  unsigned getAppendStatusCount() const;
  QZUserSkill* getSkillById(int nId);
  void addSkill(QZUserSkill* pSkill);
  void setTarget(BaseActor* pActor);
  void setOnwer(BaseActor* pActor);
  void setEnemy(bool b) { m_bEnemy = b; }
  // Whether the world registry counts this player among its shown players
  // (set when counted in, cleared when counted out).
  bool isHumanCounted() const { return m_bHumanCounted; }
  void setHumanCounted(bool b) { m_bHumanCounted = b; }
  void OnKilledByEntity(BaseActor* pActor);
  // World time of the application (0 without one).
  static uint32_t getTime();

  CNameLabel* getNameLabel() const { return m_pNameLabel; }
  QZProgressHPMPBar* getHPBar() const { return m_pHPBar; }
  engine::Sprite* getBodyRoot() const { return m_pBodyRoot; }
  engine::Sprite* getPlaceholder() const { return m_pPlaceholder; }

  // ---- messages ----
  void postActionMessage(int nType, int p1, int p2, int p3, engine::Object* pObject1 = nullptr,
                         engine::Object* pObject2 = nullptr, engine::Object* pObject3 = nullptr);
  void postActionMessage(int nType, int p1, int p2, int p3, const SpecialMoveInfo& move);
  void postActorMessage(int nType, int p1, int p2, int p3, engine::Object* pObject1 = nullptr,
                        engine::Object* pObject2 = nullptr, engine::Object* pObject3 = nullptr);
  void dispatchActorMsg(ActorMessage* pMsg) { onDispatchActorMsg(pMsg); }
  // Applied at once: type 42 a description, type 10000 properties; the
  // pointer forms serve the scripts and check the type (other types do
  // nothing, a null record is logged).
  void doActorMsg(int nType, int p1, int p2, int p3, const CharDescription* pDesc);
  void doActorMsg(int nType, int p1, int p2, int p3, const QZActorProperty* pProp);
  // Erases every action-queue message of the type without carrying it out,
  // releasing its objects; how many went.
  int removeMessage(int nType);
  size_t getActionQueueSize() const { return m_qActionMsgs.size(); }
  size_t getActorQueueSize() const { return m_qActorMsgs.size(); }

  // A delay (m_dwDueTime) becomes an absolute world time; the message is
  // marked posted and kept (retained) until it is done and purged.
  void _PostEntityMsg(QZEntityMsg* pMsg);
  void ClearDelayDelEntityMsg();
  void ProcessEntityMsg(QZEntityMsg* pMsg);
  engine::Array* getEntityMsgs() const { return m_pEntityMsgs; }

  void updateAnimation(uint32_t nNow) { onUpdateAnimation(nNow); }
  void setToIdleAction() { onSetToIdleAction(); }
  void refreshAction() { onRefreshAction(); }
  void setAction(int nAction, int nDirection) { onSetAction(nAction, nDirection); }
  // Puts the steps before the queued ones and plays the first.
  void hit(const std::vector<SkillAction>& steps, uint8_t btDirection);
  bool doNextAttackAction();
  size_t getAttackQueueSize() const { return m_vAttackQueue.size(); }

  // ---- health, damage display and motion ----
  // Property changes (HP 7, MP 8) go to the application as the server's
  // property messages would: category 0, sub-id 100 (main actor) or 6 with
  // the actor's id, count 1, the property and its 32-bit value.
  void ChangeMP(int nDelta);
  // HP from outside (property records, death); only stored while no
  // maximum is known.
  void changeHealth(int nHp);
  void die();
  void relive();
  // Queues a floating number (at most 11 wait); shown one per 30 ms by the
  // tick.
  void makeDamageEffect(int nValue, bool bFlag1, bool bFlag2, int nValue2, bool bExp, bool bCrit);
  size_t getDamageQueueSize() const { return m_qDamageData.size(); }
  void setProgressBarVisible(bool bVisible);
  // Jumps to the cell: along a parabola (steps of a third of a cell, at
  // most nSteps, 100 ms each) or a curve lasting nValue ms (500 when 0).
  void jumpTo(int x, int y, bool bParabola, int nSteps, int nValue);
  void runJump() { onRunJump(); }
  void endJump() { onEndJump(); }
  void updateJumpOffset(const engine::Point& point) { onUpdateJumpOffset(point); }
  uint32_t getJumpInterval() const { return m_dwJumpInterval; }
  int getJumpSteps() const { return m_nJumpSteps; }
  size_t getJumpPointCount() const { return m_vJumpPoints.size(); }
  void runSprint() { onRunSprint(); }
  void endSprint() { onEndSprint(); }
  // Knock-back by up to nCells cells in the direction, stopping before the
  // first cell it cannot jump to; false when no step is possible.
  bool BeatBack(int nDirection, int nCells, bool bRapid);
  bool CanJumpTo(int x, int y) const;
  // Where the knock-back's world message goes (the world registry's
  // category-0 handler: sub-id, body after the two bytes); unset, nothing
  // is sent.
  typedef int (*WorldMessageHandler)(uint16_t wSubId, QZStreamBuffer* pBody);
  static void setWorldMessageHandler(WorldMessageHandler pfnHandler);
  // Told after an actor's destination cell changed (the world registry's
  // cell index); unset, nobody is.
  typedef void (*CellHandler)(BaseActor* pActor);
  static void setCellHandler(CellHandler pfnHandler);
  // Told before one of an actor's combat systems (skills, skill flags,
  // buffs, movement, AI) goes: replaced by a new configuration, ended with
  // the AI or deleted with the actor; the script bindings invalidate the
  // values they handed out for it. Unset, nobody is told.
  typedef void (*SystemGoneHandler)(const BaseActor* pOwner, const void* pSystem);
  static void setSystemGoneHandler(SystemGoneHandler pfnHandler);

  // ---- look ----
  // Splits "name\\master" into the character and master names.
  void spiliterNameStr(const std::string& szName) { onSpiliterNameStr(szName); }
  // The label's text: empty for transfer points (race 9), "name(master)" for
  // race 4 with a master, else the character name.
  std::string getShowName() const;
  // Refreshes the label 500 ms on (once per deadline), unless other players'
  // names are switched off and this is another player character.
  void nameChanged();
  void setNameVisible(bool bVisible);
  void fadeSurface(int nAlpha) { onFadeSurface(nAlpha); }
  // 0xRRGGBB, 0 meaning untinted (white).
  void setBodyColor(uint32_t dwColor);
  void setBodyScale(float fScale);
  // The body animation plays the movie's frames; a movie still loading
  // shows the placeholder until its core event 1, then the current action
  // is set again on the next tick. Retained; null shows the placeholder.
  void setBodyMovie(MDPFrameCache* pMovie);
  MDPFrameCache* getBodyMovie() const { return m_pBodyMovie; }
  void updateActorMovie() { onSetBodyMovieIndex(m_nBody); }
  // Attaches a skill effect by attach mode: 1 a chop effect on the body
  // root, 2 and 4 a timed effect and 6 a cycle effect on the actor, 5 a
  // cycle effect on the map's under-object layer that follows the actor.
  // The effect for modes 2, 4, 5 and 6; null for mode 1, other modes and
  // an invisible actor.
  BaseMagicEffect* addSkillEffect(MDPFrameCache* pCache, uint16_t wEffectId, uint8_t btMode,
                                  uint32_t dwParam);
  // The same with the "skilleffect" package's movie of the id; null also
  // when skill effects are switched off or the package has no such entry.
  BaseMagicEffect* addSkillEffectByID(int nEffectId, int nMode, int nParam);
  // Stops every attached and ground effect of the id; how many.
  int removeSkillEffectByID(int nEffectId);
  bool IsExistEffectByID(int nEffectId) const;
  // Advances attached, ground and chop effects and removes finished ones.
  void updateEffects(uint32_t nNow);
  // Floating chat text: the script function QZFloatMsg.show(text).
  void doSayMessage(int nKind, const char* szText, int nValue1, int nValue2, int nValue3);
  engine::Array* getAttachedEffects() const { return m_pAttachedEffects; }
  engine::Array* getChopEffects() const { return m_pChopEffects; }
  engine::Array* getGroundEffects() const { return m_pGroundEffects; }
  uint32_t getNameChangeTime() const { return m_dwNameChangeTime; }

  // ---- configuration, races and attack rules ----
  // Race tests (a named set also needs race 22 or below).
  bool isActor() const { return m_nRace == 0; }  // player character
  bool isNPC() const { return m_nRace == 2; }
  bool isMonster() const;
  bool isAnimal() const;
  bool isNonLive() const;
  bool isNonAnimal() const;
  bool isAttackImmune() const;
  bool isAllDirMonster() const;  // drawn in all directions
  bool isSelectAble() const;
  // Stores the row (a "monster" row, may be null), creates the combat
  // systems, sets the enemy flag and applies the row's values, the AI last.
  void initConfig(DSLData* pConfig);
  // The AI of row nAI of the "ai" table; 0 or less keeps the current one.
  void initAI(int nAI);
  void DestroyAi();
  // Who may attack whom; the last two arguments are not used here.
  bool CanAttack(BaseActor* pTarget, BaseActor* pOther = nullptr, bool bFlag = false);
  // A value of the physical (1), magic (2) or wizard (3) attack range,
  // leaning to its ends by luck against curse; 0 for any other type. A
  // range whose maximum lies below its minimum draws nothing (roll 0).
  int GetAttackValue(int nType, bool bAverage);
  QZDynamicBuff* getBuffByType(int nType) const;
  QZDynamicBuff* getBuff(int nType, int nGroup) const;
  int getKeyBuffCount() const { return m_nKeyBuffCount; }
  // The script data event id with the actor (and the buff) as light user
  // data, through "QZDataEventDispatcher_dispatchEvent".
  void sendDataEvent(int nEvent, QZDynamicBuff* pBuff = nullptr);
  // callGlobalLuaFunction with the actor core's own log text (" ... error11
  // in callLuaFunction ..."); an unknown letter is logged, the result 0.
  static int callGlobalLuaFunction_(const char* szFunction, const char* szSignature, ...);
  void changeDescription(const CharDescription& desc) { onChangeDescription(desc); }
  // Applies a copy of the record, holding the actor: the scripts told of
  // the new state or of a revival may delete the record or let go of it.
  void changePropertys(const QZActorProperty& prop);
  void OnEntityDeath();

  // For tests: the regeneration values are read again from "globalconfig".
  static void resetRenewConfigForTest();

 protected:
  // Pops the first message of the queue, dispatches it and releases its
  // objects.
  void dispatchFront(std::vector<ActorMessage>& queue);
  void regenerate(uint32_t nNow);
  // Hooks of the combat systems and the world registry.
  // Gives the actor an empty set of skill flags (the configuration of
  // client-simulated actors and the local player's init call it): made on
  // the first call and emptied in place on later ones, so nothing that
  // holds the set is left dangling.
  void createSkillFlagSystem();
  // Gives the actor a new, empty skill subsystem bound to it; one it had is
  // freed once the casts under way on it have returned.
  void createSkillSubSystem();
  // The buff list (made once, kept on later calls) and the movement system.
  void createBuffSystem();
  void createMoveSystem();
  void systemsTimeCheckBefore(uint32_t nNow);
  void systemsTimeCheckAfter(uint32_t nNow);
  void deleteSystems();
  // Tells the system-gone handler (nothing for null).
  void systemGone(const void* pSystem) const;
  void sendPropertyChange(uint8_t btProperty, int nValue);
  void processSkillResultMsg(QZEntityMsg* pMsg);
  void processEffectReportMsg(QZEntityMsg* pMsg);
  void processSceneEffectMsg(QZEntityMsg* pMsg);
  void processActRangeMsg(QZEntityMsg* pMsg);
  static void onBodyMovieLoaded(const EVENT* pEvent, void* pUserData);

  // identity
  uint32_t m_nId;
  MDPAnimation* m_pBodyAnima;
  engine::Sprite* m_pBodyShadow;
  int m_nAction;
  uint32_t m_dwNextActionTime;

 private:
  // Written through setDestXY only: the world's cell index follows it.
  uint16_t m_wDestX;
  uint16_t m_wDestY;

 protected:
  uint32_t m_dwState;
  int m_nBody;
  int m_nRace;
  int m_nLevel;
  int m_nGender;
  int m_nMonPosition;
  int m_nDamageType;
  uint32_t m_dwBodyColor;
  uint32_t m_dwNameColor;
  int m_nMainActor;
  bool m_bAIType;
  // combat attributes
  int m_nMinPhysicalAtta, m_nMaxPhysicalAtta, m_nMinMagicAtta, m_nMaxMagicAtta;
  int m_nMinWizardAtta, m_nMaxWizardAtta, m_nMinHysicalDefence, m_nMaxHysicalDefence;
  int m_nMinMagicDefence, m_nMaxMagicDefence, m_nHitrate, m_nDogerate;
  float m_fMagicHitRate, m_fMagicDogerate, m_fToxicDogerate, m_fHpRenew, m_fMpRenew, m_fToxicRenew;
  int m_nLuck, m_nCurse, m_nAttackInterval, m_nMoveInterval, m_nCrit, m_nTenacity;
  float m_fCritValue, m_fDamagePower, m_fDeductDamagePower;
  int m_nDelActorValue, m_nDelActorRate, m_nBattlePower;
  uint32_t m_dwContinuousChop, m_dwLastChopTick;
  int m_nSelfAttackAppend;
  float m_fDamgeAbsorbRate, m_fDamageReboundPower;
  int m_nCurrAttackSpeed;
  bool m_bCurrActOneDir;
  int m_nMonsterActID;
  // names
  std::string m_szCharName;
  std::string m_szMasterName;
  CNameLabel* m_pNameLabel;
  // sequences
  std::vector<SkillAction> m_vAttackQueue;
  std::vector<SkillAction> m_vDefaultAttack;
  std::deque<tagDamageData> m_qDamageData;
  std::vector<engine::Point> m_vJumpPoints;
  std::vector<uint8_t> m_vSprintDirs;
  uint64_t m_qwServerRecog;
  // nodes
  engine::Sprite* m_pBodyRoot;
  engine::Sprite* m_pPlaceholder;
  QZProgressHPMPBar* m_pHPBar;
  MDPFrameCache* m_pBodyMovie;
  int m_nFace;
  // life
  int m_nHP, m_nMaxHP, m_nMP, m_nMaxMP, m_nHitSpeed, m_nHitPause;
  // timers
  uint32_t m_dwPrepareEndTime;
  int m_nKeyBuffCount;
  int m_nSprintDir;
  size_t m_nAttackIndex;
  uint32_t m_dwSavedMoveSpeed;
  uint32_t m_dwNameChangeTime;
  uint32_t m_dwNextDamageTime;
  uint32_t m_dwJumpStartTime;
  int m_nJumpSteps;
  uint32_t m_dwJumpInterval;
  int m_nJumpShown;
  int m_nJumpTargetX, m_nJumpTargetY;
  // flags
  bool m_bDied;
  bool m_bRefreshPending;
  bool m_bAltAction;
  bool m_bSprinting;
  bool m_bActionBodyMovies;
  bool m_bShowModel;
  uint32_t m_dwBodyColorEndTime;
  // relations
  bool m_bEnemy;
  bool m_bHumanCounted;
  uint64_t m_qwTarget;
  uint64_t m_qwOwner;
  uint32_t m_dwNextAIThinkTime;
  uint64_t m_qwKiller;
  // entity messages
  bool m_bPurgePending;
  engine::Array* m_pEntityMsgs;
  // systems (created by the configuration of client-simulated actors)
  CBuffSystem* m_pBuffSystem;
  CMovementSystem* m_pMoveSystem;
  CSkillSubSystem* m_pSkillSystem;
  CSkillFlagSystem* m_pSkillFlagSystem;
  QZAnimalAI* m_pAI;
  DSLData* m_pMonsterConfig;
  CTimer m_renewTimer;
  // queues, first in first out: a queue holds a few messages at a time, and a
  // vector keeps its storage, so steady posting allocates nothing
  std::vector<ActorMessage> m_qActionMsgs;
  std::vector<ActorMessage> m_qActorMsgs;
  uint32_t m_dwFadeTime;
  // effects
  engine::Array* m_pBuffs;
  engine::Array* m_pAttachedEffects;
  engine::Array* m_pChopEffects;
  engine::Array* m_pGroundEffects;

  static BaseActor* s_pSelectedActor;
  static uint64_t s_qwLastSelectRecog;
  static int s_nRowsWithoutData;
};
