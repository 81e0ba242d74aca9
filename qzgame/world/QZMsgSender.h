#pragma once
// Builds the game messages the world sends to the server and hands each to
// the connection (QZNetParser::pushMsg), which frames it into the send ring.
// Every body starts with a category byte and a sub-id byte; the fields that
// follow are raw little-endian values without alignment:
//
//   sendMove            1.1 walk / 1.2 run  u16 x, u16 y, u16 dir, u32 app time
//   sendTurn            1.4                 u8 dir
//   sendUseSkill        5.2                 i16 skill, u64 target, i16 x, i16 y, u8 dir
//   sendSyncSkillCD     5.4                 i16 skill
//   sendNormalHit       5.6                 u64 target
//   sendCollect         5.8                 u64 target, i16 x, i16 y, u8 dir
//   sendPickupDropItem  15.9                u32 dropped-item id
//   sendTalkToNPC       0.5                 u64 npc, name as a string record
//
// Nothing is reported to the caller: a message the connection refuses (no
// connection, no buffer) is dropped with an error line naming the operation;
// there is no retry. A collect of the same target is sent at most once per
// 4000 ms of application time. Main thread only; whether a message is sent
// at all in the local-logic mode is the caller's decision.
#include <cstdint>
#include <string>

class QZMsgSender {
 public:
  QZMsgSender() = delete;

  // Collect repeats for one target are suppressed this long (application ms).
  static constexpr uint32_t kCollectRepeatMs = 4000;

  // Sub-id 2 when run is non-zero, else 1; (x, y) is the cell the step starts from.
  static void sendMove(uint8_t btRun, uint16_t wX, uint16_t wY, uint16_t wDirection);
  static void sendTurn(uint8_t btDirection);
  // Target 0: aimed at the cell only.
  static void sendUseSkill(int16_t nSkillId, uint64_t qwTarget, int16_t nX, int16_t nY,
                           uint8_t btDirection);
  static void sendSyncSkillCD(int16_t nSkillId);
  // Target 0: nobody on the cell ahead.
  static void sendNormalHit(uint64_t qwTarget);
  static void sendCollect(uint64_t qwTarget, int16_t nX, int16_t nY, uint8_t btDirection);
  static void sendPickupDropItem(uint32_t dwId);
  // A name of 65,536 bytes or more cannot be written: nothing is sent.
  static void sendTalkToNPC(uint64_t qwNpcId, const std::string& szName);

  // For tests: forgets the last collect, as at start-up.
  static void resetCollectThrottleForTest();

 private:
  static uint64_t s_qwLastCollectTarget;
  static uint32_t s_dwCollectSuppressUntil;
};
