#include "qzgame/world/QZMsgSender.h"

#include <cstring>

#include "common/base/QZStreamBuffer.h"
#include "common/log/QZLog.h"
#include "qzcore/core/qzCoreApp.h"
#include "qznet/QZNetParser.h"
#include "qzgame/world/QZGameClock.h"

uint64_t QZMsgSender::s_qwLastCollectTarget = 0;
uint32_t QZMsgSender::s_dwCollectSuppressUntil = 0;

namespace {

// One message under construction: a pooled buffer with the header bytes,
// sent and given back by send().
class Message {
 public:
  Message(uint8_t btCategory, uint8_t btSubId, const char* szFailure)
      : m_pBuffer(QZStreamBuffer::alloc_buffer(0)), m_szFailure(szFailure) {
    if (m_pBuffer) *m_pBuffer << btCategory << btSubId;
  }
  ~Message() {
    if (m_pBuffer) m_pBuffer->release();
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  // Null when the pool had no buffer.
  QZStreamBuffer* buffer() const { return m_pBuffer; }

  // Hands the body to the connection when it holds all nBodySize bytes (a
  // buffer that could not take a field sends nothing); the connection copies
  // it. Any failure is the operation's error line.
  void send(int nBodySize) {
    bool bSent = m_pBuffer != nullptr && m_pBuffer->get_data_size() == nBodySize &&
                 QZNetParser::shareInstance()->pushMsg(m_pBuffer);
    if (!bSent) QZSingleton<QZLog>::get_instance().error_str(m_szFailure);
  }

 private:
  QZStreamBuffer* m_pBuffer;
  const char* m_szFailure;
};

// 64-bit ids are written as unsigned long long: << of uint64_t (unsigned
// long here) writes 4 bytes.
unsigned long long id64(uint64_t qwId) {
  return static_cast<unsigned long long>(qwId);
}

// Signed 16-bit fields go out as their two's-complement bytes.
unsigned short s16(int16_t n) {
  return static_cast<unsigned short>(n);
}

}  // namespace

void QZMsgSender::sendMove(uint8_t btRun, uint16_t wX, uint16_t wY, uint16_t wDirection) {
  Message m(1, btRun != 0 ? 2 : 1, " ... QZMsgSender:sendMove pushMsg failure.");
  const uint32_t dwTime = qzAppTime();
  if (QZStreamBuffer* p = m.buffer()) *p << wX << wY << wDirection << dwTime;
  m.send(12);
}

void QZMsgSender::sendTurn(uint8_t btDirection) {
  Message m(1, 4, " ... QZMsgSender:sendTurn pushMsg failure.");
  if (QZStreamBuffer* p = m.buffer()) *p << btDirection;
  m.send(3);
}

void QZMsgSender::sendUseSkill(int16_t nSkillId, uint64_t qwTarget, int16_t nX, int16_t nY,
                               uint8_t btDirection) {
  Message m(5, 2, " ... QZMsgSender:sendUseSkill pushMsg failure.");
  if (QZStreamBuffer* p = m.buffer())
    *p << s16(nSkillId) << id64(qwTarget) << s16(nX) << s16(nY) << btDirection;
  m.send(17);
}

void QZMsgSender::sendSyncSkillCD(int16_t nSkillId) {
  Message m(5, 4, " ... QZMsgSender:sendSyncSkillCD pushMsg failure.");
  if (QZStreamBuffer* p = m.buffer()) *p << s16(nSkillId);
  m.send(4);
}

void QZMsgSender::sendNormalHit(uint64_t qwTarget) {
  Message m(5, 6, " ... QZMsgSender:sendNormalHit pushMsg failure.");
  if (QZStreamBuffer* p = m.buffer()) *p << id64(qwTarget);
  m.send(10);
}

void QZMsgSender::sendCollect(uint64_t qwTarget, int16_t nX, int16_t nY, uint8_t btDirection) {
  // The window is checked as a wrapping difference, so it survives the
  // 32-bit wrap of the clock.
  const uint32_t dwNow = qzAppTime();
  if (qwTarget == s_qwLastCollectTarget &&
      uint32_t(s_dwCollectSuppressUntil - dwNow) <= kCollectRepeatMs)
    return;
  // Kept even when the send below fails.
  s_qwLastCollectTarget = qwTarget;
  s_dwCollectSuppressUntil = dwNow + kCollectRepeatMs;

  Message m(5, 8, " ... QZMsgSender:sendCollect pushMsg failure.");
  if (QZStreamBuffer* p = m.buffer()) *p << id64(qwTarget) << s16(nX) << s16(nY) << btDirection;
  m.send(15);
}

void QZMsgSender::sendPickupDropItem(uint32_t dwId) {
  Message m(15, 9, " ... QZMsgSender:sendPickupDropItem pushMsg failure.");
  if (QZStreamBuffer* p = m.buffer()) *p << dwId;
  m.send(6);
}

void QZMsgSender::sendTalkToNPC(uint64_t qwNpcId, const std::string& szName) {
  Message m(0, 5, " ... QZMsgSender:sendTalkToNPC pushMsg failure.");
  // The name is a text up to its first zero byte; one the string record
  // cannot hold (65,536 bytes or more) leaves the body short: not sent.
  const size_t nName = std::strlen(szName.c_str());
  if (QZStreamBuffer* p = m.buffer()) {
    *p << id64(qwNpcId);
    p->writeString(szName.c_str());
  }
  m.send(nName <= 0xFFFF ? int(13 + nName) : -1);
}

void QZMsgSender::resetCollectThrottleForTest() {
  s_qwLastCollectTarget = 0;
  s_dwCollectSuppressUntil = 0;
}
