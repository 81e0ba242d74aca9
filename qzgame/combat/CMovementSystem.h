#pragma once
// Where a forced or skill-driven move of an actor in the client simulation
// ends, and its announcement as a synthetic server message, so the handlers
// that replay the server's moves carry it out on the actor: a step or run,
// an instant move, a rush along the facing or toward a cell, a knock-back,
// a jump and a position reset. Also the cell tests, the free-cell searches
// and the step rules of the motion modes (pure operations over the map; no
// mode runs by itself, the mode setters and hooks do nothing).
//
// Messages: the moves, the reset, the rushes and the jump go whole (category
// 0 and sub-id first) through the application, so the scripts may see them;
// knock-backs and BroadcastMove go straight to the world's category-0
// handler. A cell is blocked when the map does not let one stand on it or,
// for a monster owner, when an actor stands there. Main thread only.
#include <cstdint>

class BaseActor;
class QZStreamBuffer;

class CMovementSystem {
 public:
  struct MotionData {
    uint8_t btKind;
    uint8_t btArg;
    uint16_t wArg1;
    uint16_t wArg2;
    uint16_t wArg3;
    uint16_t wArg4;
    uint64_t qwTarget;
  };
  struct CMotionStack {
    static constexpr int kDepth = 8;
    MotionData m_Motions[kDepth];
    int32_t m_nTop;
  };
  static constexpr int kStay = 8;  // the step rules' "no step" direction

  CMovementSystem();
  virtual ~CMovementSystem() {}
  // Stores the owner (not retained); true.
  virtual bool Initialize(BaseActor* pOwner);
  BaseActor* getOwner() const { return m_pOwner; }

  // ---- cell tests ----
  bool CanJumpTo(int x, int y, bool bFlag = false) const;
  bool CanMoveTo(BaseActor* pActor, int x, int y) const;
  // Squared distance in cells, saturated to int.
  static int GetDisSqare(int x0, int y0, int x1, int y1);

  // ---- searches ----
  bool GetFanAvailablePos(int x, int y, int& nDir, int& nDist) const;
  bool GetNexAvailablePos(int x, int y, int& nDir, int nAvoidX, int nAvoidY) const;
  bool CalculateMoveParam(int x, int y, int tx, int ty, int& nDir, int& nDist, int nLeast,
                          int nGreatest) const;
  bool GetCalculateMoveParam(int x, int y, int tx, int ty, int& nDir, int& nDist) const {
    return CalculateMoveParam(x, y, tx, ty, nDir, nDist, 0, 0);
  }

  // ---- moves ----
  bool Move(int nDir, int x, int y, int nSteps, uint32_t dwUnused, bool bUnused, int nDuration,
            int nSubId, int nLast, int nCorrection);
  bool InstantMove(int x, int y, int nSearch);
  bool RapidMove(int nCells);
  bool TargetRapidMove(int tx, int ty, int nSteps, int nValue);
  bool BeatBack(int nDir, int nCells, bool bFlag);
  void Jump(int x, int y);
  void ResertActorPos(int x, int y);
  void BroadcastMove(int x, int y, int nSubId);

  // ---- hooks and mode setters (no effect) ----
  void OnTimeCheck(uint32_t dwNow) { (void)dwNow; }
  void OnMotionFinish(int n) { (void)n; }
  void PostponeMoveTime(int n) { (void)n; }
  void MovePoint(int, int) {}
  void MovePatrol(int, int, int) {}
  void MoveFleeing(BaseActor*) {}
  void MoveRandomFlee(int, int, int, bool) {}
  void MoveConfused(int) {}
  void MoveFollow(BaseActor*, int, uint32_t, bool) {}
  void MoveChase(BaseActor*, int, int) {}
  void MoveTargetedHome() {}
  void MoveIdle() {}

  // ---- step rules: whether the mode still runs; dir and dist the next
  // step (dir 8 = stay) ----
  bool OnPointMove(MotionData& m, int x, int y, int& nDir, int& nDist);
  bool OnPatrolMove(MotionData& m, int x, int y, int& nDir, int& nDist);
  bool OnFleeMove(MotionData& m, int x, int y, int& nDir, int& nDist);
  bool OnRandomFlee(MotionData& m, int x, int y, int& nDir, int& nDist);
  bool OnConfusedMove(MotionData& m, int x, int y, int& nDir, int& nDist);
  bool OnFollowMove(MotionData& m, int x, int y, int& nDir, int& nDist);
  bool OnChaseMove(MotionData& m, int x, int y, int& nDir, int& nDist);

 private:
  bool blocked(int x, int y) const;
  void endCast();
  // Steps from (x, y) along dir up to nCells, each turned by a one-cell fan
  // search; the end cell and whether any step was made.
  bool rush(int& x, int& y, int& nDir, int64_t nCells) const;
  // Whole through the application, or the body to the world.
  static void toApplication(QZStreamBuffer* b);
  static void toWorld(uint16_t wSubId, QZStreamBuffer* b);
  QZStreamBuffer* message(int nSubId) const;

  BaseActor* m_pOwner;
  CMotionStack m_Stack;
};
