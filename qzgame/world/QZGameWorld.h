#pragma once
// The world registry of the game and the scripts: the lookups over the
// actors of the current map, creation of actors of the right class from a
// description, property records, clearing on a map change, visibility and
// effects, and the handlers of the server's world messages (categories 0,
// 4, 5, 15 and 35). The frame and the lists are QZCoreWorld's.
//
// Server message bodies: little-endian values after the category and
// sub-id bytes; every field starts at 0 (or its unset value) and a read at
// the end of the body leaves it so; a text is a 16-bit length, the bytes
// and a zero byte (an over-long length skips one byte); actor and map item
// ids are 64-bit. A handler whose actor id matches nothing stops there
// unless its fields are read first.
//
// Results of onNetMessage (category 0): non-zero = handled, the router
// then keeps the message from the scripts; 0 for sub-ids 13, 16, 37, 69,
// 70 and every sub-id without a handler. catchBuffMsg (4) always answers
// 1, catchSkillMsg (5) 1 for sub-ids 6 and 7. Categories 15 and 35 always
// reach the scripts after their handler.
//
// Actor classes: the registry makes actors through one maker per class
// (the local player, Human, StdNPC, BasePlant, StdTransfer, BaseActor,
// CQueen, StdMonster); setActorMaker replaces one (tests stand their own
// actors in). A race whose class has no maker creates nothing (logged).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Geometry.h"
#include "qzgame/actor/BaseActor.h"
#include "qzgame/world/QZCoreWorld.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

class DSLData;
class MapDropItemPacket;
class MDPFrameCache;
struct CharDescription;
struct QZActorProperty;

class QZGameWorld : public QZCoreWorld {
 public:
  static constexpr uint32_t Pickup_Item_Interval = 10000;  // ms of application time
  static constexpr uint32_t kClearInterval = 30000;        // resource sweep, ms
  static constexpr uint32_t kClearAfterMapChange = 5000;

  enum ActorClass {
    kMainPlayerClass,  // race -1
    kHumanClass,       // 0, 14, 16
    kNPCClass,         // 2
    kPlantClass,       // 8, 12, 15
    kTransferClass,    // 9
    kPlainClass,       // 10, 11
    kQueenClass,       // 21
    kMonsterClass,     // every other race but 3, 6 and 7
    kActorClassCount
  };
  // Makes an initialised, autoreleased actor with the server id, or null.
  typedef BaseActor* (*ActorMaker)(unsigned long long qwId);
  typedef std::array<ActorMaker, kActorClassCount> ActorMakers;
  static void setActorMaker(ActorClass eClass, ActorMaker pfnMaker);
  static ActorMaker getActorMaker(ActorClass eClass);
  // Every class back to its own maker.
  static void resetActorMakers();
  // The class of a race; -1 for the races that create nothing (3, 6, 7).
  static int actorClassOfRace(int nRace);

  static QZGameWorld* shareInstance();
  static void freeShareInstance();
  static bool hasInstance() { return s_pInstance != nullptr; }

  // Gives the scene map its tile loader over the texture package "map".
  void init();
  void onTick(uint32_t now) override;

  // ---- lookups (nothing returned is retained) ----
  // The main player when its id matches; else the first actor of the list
  // with the id that has not disappeared.
  BaseActor* findActor(unsigned long long qwId) final {
    BaseActor* pMain = getMainPlayer();
    if (pMain != nullptr && pMain->getServerRecog() == qwId) return pMain;
    const QZActorIndex& index = indexAsItStands();
    BaseActor* pFirst = index.firstById(qwId);
    if (pFirst != nullptr && !pFirst->isDisappeared()) return pFirst;
    if (listChangedPast()) return actorIndex().findById(qwId);
    return pFirst != nullptr ? index.laterById(qwId) : nullptr;
  }
  // The first actor of the list on the cell (died and disappeared ones
  // too); else the main player when it stands there.
  BaseActor* findActorByXY(uint16_t x, uint16_t y) final {
    if (BaseActor* pFirst = indexAsItStands().firstOnCell(x, y)) return pFirst;
    if (listChangedPast()) return findActorByXYAnew(x, y);
    return mainPlayerOn(x, y);
  }
  BaseActor* findNPCByName(const char* szName);
  BaseActor* findHumanByName(const char* szName);
  engine::Array* getAllActors() override;
  // The main player (when it stands in the window) and then every actor in
  // the window x + left .. x + right, y + top .. y + bottom, cut to the map,
  // bounds inclusive.
  void getVisibleList(int x, int y, engine::Array* pOut, int nLeft, int nRight, int nTop,
                      int nBottom) override;
  bool getPosMovable(int x, int y) override;
  int getMonsterCountByID(int nId) override;
  int GetLiveMonsterCount() override;

  // ---- creation and change ----
  // Autoreleased and registered, or null.
  BaseActor* createActor(unsigned long long qwId, int x, int y, const CharDescription& desc,
                         bool bPlace);
  BaseActor* createMainActor(unsigned long long qwId, const char* szName, uint16_t x, uint16_t y,
                             const CharDescription& desc, const QZActorProperty& prop);
  BaseActor* createEntityByConfig(int nMonsterId, int x, int y) override;
  void doPropertyChange(unsigned long long qwId, const QZActorProperty& prop);

  // The shown other players: a player arriving by its own message is
  // counted in; it is counted out once, when clearing sets the count to 0
  // or else on the tick that removes it.
  int getMaxHuman() const { return s_nMaxHuman; }
  void setMaxHuman(int n) { s_nMaxHuman = n; }

  // ---- clearing ----
  void clearActors();
  void clearMagicEffects();
  void clearDropItemPackets();
  void clearSpecialEntity();
  void clearIgnoreTargets();
  void clearMapEvents() {}
  void clearDropItems() {}
  void doMapChangeComplete();

  // ---- visibility and effects ----
  BaseActor* isTouchActor(engine::Touch* pTouch);
  void setShowModel(bool bShow);
  void reShowModel() { setShowModel(!s_bShowModel); }
  bool getShowModel() const { return s_bShowModel; }
  void setActorNameShow(bool bShow);
  void checkEnetityVisible();
  // The view-window test of checkEnetityVisible for one actor.
  void checkActorVisible(BaseActor* pActor);
  void addSceneEffect(unsigned long long qwActorId, uint8_t btKind, uint16_t wEffectId, uint16_t x,
                      uint16_t y, uint32_t dwParam, uint8_t btSource) override;
  void addEffectToActor(uint8_t btKind, uint16_t wEffectId, uint32_t dwParam, BaseActor* pTarget,
                        BaseActor* pSource);

  // ---- server messages ----
  int onNetMessage(uint16_t wSubId, QZStreamBuffer* pBody) override;
  // The body as bytes: read through a stream attached to them.
  int onNetMessage(uint16_t wSubId, const char* pData, int nLength);
  int catchBuffMsg(uint16_t wSubId, QZStreamBuffer* pBody);
  int catchSkillMsg(uint16_t wSubId, QZStreamBuffer* pBody);
  int onDropMsg(uint16_t wSubId, QZStreamBuffer* pBody);
  int catchTrafficMsg(uint16_t wSubId, QZStreamBuffer* pBody);
  // count buff records from the body, each posted to the actor (actor
  // message 1).
  void readActorBuff(BaseActor* pActor, QZStreamBuffer* pBody, int nCount);

  // presence and movement (category 0)
  void doEntityAppear(QZStreamBuffer* pBody);
  void createOtherActor(QZStreamBuffer* pBody);
  void doEntityDisappear(QZStreamBuffer* pBody);
  void doOtherEntityMove(QZStreamBuffer* pBody, bool bRun);
  void doMapChange(QZStreamBuffer* pBody);
  void doOtherActorTransport(QZStreamBuffer* pBody);
  void doTurn(QZStreamBuffer* pBody);
  void doSpaceMove(QZStreamBuffer* pBody);
  void doEntitySpecialMove(QZStreamBuffer* pBody, bool bReverse);
  void doSetEntityPos(QZStreamBuffer* pBody);
  void doJustMove(QZStreamBuffer* pBody);
  void doActorGuildInfo(QZStreamBuffer* pBody);
  void doSetMainActorPos(QZStreamBuffer* pBody);
  void doActionResult(QZStreamBuffer* pBody);
  // combat, effects and state (category 0)
  void doPrepareSkill(QZStreamBuffer* pBody);
  void doActivateSkill(QZStreamBuffer* pBody);
  void addActorEffect(QZStreamBuffer* pBody);
  void doLeapAttack(QZStreamBuffer* pBody);
  void doNormalHit(QZStreamBuffer* pBody);
  void catchAttackMissed(QZStreamBuffer* pBody);
  void catchRapidMove(QZStreamBuffer* pBody);
  void addSceneEffect(QZStreamBuffer* pBody);
  void catchNPCQuestState(QZStreamBuffer* pBody);
  void catchLostTarget(QZStreamBuffer* pBody);
  void doActorDie(QZStreamBuffer* pBody);
  void catchActorCollect(QZStreamBuffer* pBody);
  void catchActorNameColorChange(QZStreamBuffer* pBody);
  void removeActorEffect(QZStreamBuffer* pBody);
  void changeShowName(QZStreamBuffer* pBody);
  void catchScreenShake(QZStreamBuffer* pBody);
  void doUnderAttackFly(QZStreamBuffer* pBody);

  // The first map item with the id leaves its parent and the list.
  void doSpecialEntityDisappear(unsigned long long qwId);

  // ---- dropped items ----
  // The pick-up lookups skip an item for Pickup_Item_Interval ms after its
  // pick-up request (application time).
  MapDropItemPacket* getDropItemByXY(short x, short y);
  // Every offered item on the cell and the eight around it (autoreleased).
  engine::Array* getDropItemArrByXY(short x, short y);
  MapDropItemPacket* getDropItemById(uint32_t dwId);
  // Whether the item's last pick-up request lies more than the interval in
  // the past (bAtEnd: or exactly the interval); never asked for counts as
  // offered.
  static bool isPickupOffered(const MapDropItemPacket* pItem, uint32_t now, bool bAtEnd);
  // A drop (sub-id 10) of an id already on the ground replaces that item;
  // a delete (sub-id 11) removes the item of the id.
  void doCreateDropPacket(QZStreamBuffer* pBody);
  void doDelPacket(QZStreamBuffer* pBody);
  void doSpecialEntityAppear(QZStreamBuffer* pBody);

  // ---- target choice for the main player (QZGameWorldTargets.cpp) ----
  // The nearest actor the main player may attack within range cells of the
  // origin (range (0, 0): 20 by 20; origin (0, 0): the player's cell),
  // preferring those in front of its facing (folded to a diagonal) and the
  // first found on ties. Outside local logic only player characters when
  // bWantPlayers, only others when not. A names list that is not empty keeps
  // actors of those names and ignores the excluded races; without names (a
  // null or empty list) the excluded races are left out. Null when none.
  BaseActor* getNearestTarget(bool bWantPlayers, const engine::Point& range,
                              const engine::Point& origin, const std::vector<std::string>* pNames,
                              const std::vector<int>* pExcludedRaces);
  BaseActor* getNearestNamedTarget(const char* szName);
  // Selects the next attackable player character or monster after the
  // selected actor in list order, wrapping round; false when there is none.
  bool doSwitchActor();
  // The offered dropped item nearest the view cell; the flag has no effect.
  MapDropItemPacket* getNearestDropPacket(bool bFlag);

  // Row (id - 1) of the "monster" table, or null.
  static DSLData* monsterRow(int nMonsterId);

  uint32_t getNextClearTime() const { return m_nNextClearTime; }

  // For tests: the process-wide settings back to their start values.
  static void resetSettingsForTest();

 private:
  QZGameWorld();
  ~QZGameWorld() override;

  // findActorByXY with the index built again from the list.
  BaseActor* findActorByXYAnew(uint16_t x, uint16_t y);
  // The main player when it stands on the cell, else null.
  static BaseActor* mainPlayerOn(uint16_t x, uint16_t y) {
    BaseActor* pMain = getMainPlayer();
    return pMain != nullptr && pMain->getDestX() == x && pMain->getDestY() == y ? pMain : nullptr;
  }
  // A monster's configuration row, body scale, action table, bar and name.
  void applyMonsterLook(BaseActor* pActor, int nConfigId);
  // An effect count (8-bit) and that many effect entries, applied.
  void readActorEffects(BaseActor* pActor, QZStreamBuffer* pBody);
  // Outside the local-logic mode, with the automatic pick-up on, an item
  // on the main player's cell is asked for at once.
  void autoPickUp(MapDropItemPacket* pItem);
  // The main player's path and action end before it is placed anew.
  void mainPlayerLeavesMap(BaseActor* pPlayer);
  static int onActorWorldMessage(uint16_t wSubId, QZStreamBuffer* pBody);
  // BaseActor's cell handler: the actor index follows the new cell.
  static void onActorCellChanged(BaseActor* pActor);
  // Data event 8 or 9 with the actor.
  static void dispatchActorEvent(int nEvent, BaseActor* pActor);
  static bool inViewWindow(int px, int py, int x, int y, int hw, int hh);
  void viewHalfSize(int px, int py, int& hw, int& hh) const;
  MDPFrameCache* effectFrames(uint16_t wEffectId, bool bClientData) const;
  void showSceneEffect(engine::Node* pEffect, bool bUnder);

  uint32_t m_nNextClearTime;

  static QZGameWorld* s_pInstance;
  static int s_nMaxHuman;
  static bool s_bShowModel;
  static unsigned long long s_nNextEntityId;
  static ActorMakers s_pfnMakers;
};
