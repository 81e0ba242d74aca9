// qzdemo: a message travels through the foundation the way a server message
// does: composed in a pooled stream buffer, framed into a ring by a
// producer thread, drained and parsed on the main thread, and logged to a
// log file in a temporary folder.
#include "common/base/QZAutoLock.h"
#include "common/base/QZCycleBuffer.h"
#include "common/base/QZEvent.h"
#include "common/base/QZMutex.h"
#include "common/base/QZStreamBuffer.h"
#include "common/base/QZThread.h"
#include "common/base/time_help.h"
#include "common/log/QZLog.h"
#include "common/utils/file_help.h"
#include "tools/cli/QZCommandLine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Producer and main loop both count to this number, and the program exits with 0 only if that many
// messages were parsed.
const int kMessages = 1000;

// Writes kMessages length-prefixed messages into the ring.
class Producer : public virtual IRunnable {
 public:
  // The thread gets this object as its runnable but does not run until start(). m_Thread is
  // declared last, so the ring and lock references are bound before it is built.
  Producer(QZCycleBuffer& ring, QZMutex& lock) : m_Ring(ring), m_Lock(lock), m_Thread(this, 0) {}
  ~Producer() { m_Thread.stop(); }
  void start() { m_Thread.start(); }
  void stop() { m_Thread.stop(); }

  void run() override {
    // An interrupt is noticed between messages, so a frame already begun is still written whole.
    for (int i = 0; i < kMessages && !QZThread::get_tls_value()->is_interrupted(); ++i) {
      QZStreamBuffer* msg = QZStreamBuffer::alloc_buffer(64);
      if (msg == nullptr) return;
      char name[32];
      std::snprintf(name, sizeof name, "actor-%d", i);
      *msg << static_cast<unsigned char>(0) << static_cast<unsigned char>(i % 40) << i;
      msg->writeString(name);
      const uint32_t length = static_cast<uint32_t>(msg->get_data_size());
      // The length goes first in native byte order and does not count its own 4 bytes; the reader
      // copies it back the same way.
      std::string frame(reinterpret_cast<const char*>(&length), 4);
      frame.append(msg->get_data_ptr(), length);
      msg->release();
      size_t sent = 0;
      // The ring may take only part of a frame, so sent keeps the place and the rest follows in
      // later rounds. The lock is dropped between rounds to let the reader make room.
      while (sent < frame.size()) {
        int n;
        {
          QZAutoLock guard(&m_Lock);
          n = m_Ring.write(frame.data() + sent, static_cast<int>(frame.size() - sent));
        }
        sent += static_cast<size_t>(n);
        if (n == 0) QZThread::yield();
      }
    }
  }

 private:
  QZCycleBuffer& m_Ring;
  QZMutex& m_Lock;
  QZThread m_Thread;
};

}  // namespace

int main(int argc, char** argv) {
  qzcli::QZCommandLine cli(argv[0],
                           "The foundation's own short demo: messages composed in pooled stream "
                           "buffers, framed into a ring by a producer thread, parsed on the main "
                           "thread and logged to a file in a temporary folder.");
  if (const int code = cli.parse(argc, argv); code >= 0) return code;
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char folder[] = "/tmp/qzdemo.XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("qzdemo: mkdtemp");
    return 1;
  }
  const std::string log_path = std::string(folder) + "/logs/demo.log";
  const std::string config_path = std::string(folder) + "/qzlog.config";
  // The settings have to be on disk before log.init is given their path.
  if (FILE* config = std::fopen(config_path.c_str(), "w")) {
    std::fputs("qzlog_level=INFO\nqzlog_flush_interval=1\n", config);
    std::fclose(config);
  }

  QZLog& log = QZSingleton<QZLog>::get_instance();
  log.init(config_path.c_str(), log_path.c_str());
  log.info(" ... qzdemo: %d messages through a 64 KB ring", kMessages);

  QZCycleBuffer ring(65536);
  QZMutex lock;
  // Declared after the ring and the lock, so it is destroyed before the two objects its thread
  // uses.
  Producer producer(ring, lock);
  const uint32_t start = get_tick_count();
  producer.start();

  std::string pending;
  char chunk[4096];
  int parsed = 0;
  long long checksum = 0;
  while (parsed < kMessages && get_tick_count() - start < 20000) {
    int n;
    {
      QZAutoLock guard(&lock);
      n = ring.read(chunk, sizeof chunk);
    }
    if (n == 0) {
      QZThread::yield();
      continue;
    }
    // Reads end anywhere, even inside a length prefix, so bytes collect here until a frame is
    // complete.
    pending.append(chunk, static_cast<size_t>(n));
    size_t offset = 0;
    while (pending.size() - offset >= 4) {
      uint32_t length;
      std::memcpy(&length, pending.data() + offset, 4);
      // The loop condition keeps this subtraction from wrapping. With a length of 20 and 18 bytes
      // pending, 14 is less than 20, so the frame waits for the next read.
      if (pending.size() - offset - 4 < length) break;
      QZStreamBuffer* body = QZStreamBuffer::attach(&pending[offset + 4], static_cast<int>(length));
      // Fields are read in the order the producer wrote them: two single bytes, the serial, the
      // name.
      const int category = body->readChar();
      const int sub_id = body->readChar();
      const int serial = body->readInt();
      std::string name;
      *body >> name;
      body->release();
      // Message 41 adds 0 + 1 + 41 + 8 = 50, the 8 being the size of "actor-41". All 1000 messages
      // intact give 527890.
      checksum += category + sub_id + serial + static_cast<long long>(name.size());
      ++parsed;
      offset += 4 + length;
    }
    // Parsed frames are dropped in one go after the loop, which moves an unfinished tail to the
    // front.
    pending.erase(0, offset);
  }
  producer.stop();
  const uint32_t elapsed = get_tick_count() - start;

  char now[40] = {0};
  local_time_string(now, true, true, false);
  log.info(" ... qzdemo: parsed %d messages in %u ms, checksum %lld", parsed, elapsed, checksum);
  // Closed before the file is measured and read back below.
  log.close();

  const int size = get_file_size(log_path.c_str());
  std::printf("qzdemo %s\n", now);
  std::printf("  messages parsed : %d of %d (checksum %lld)\n", parsed, kMessages, checksum);
  std::printf("  ring transfer   : %u ms\n", elapsed);
  // The log's folder is removed below: its lines are shown, not its path.
  std::printf("  log file        : %d bytes, in a temporary folder removed at exit:\n", size);
  if (FILE* f = std::fopen(log_path.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, f) != nullptr) std::printf("    | %s", line);
    std::fclose(f);
  }
  // rmdir removes only empty folders, so the files go first, then logs, then its parent.
  std::remove(log_path.c_str());
  std::remove(config_path.c_str());
  rmdir((std::string(folder) + "/logs").c_str());
  rmdir(folder);
  return parsed == kMessages && size > 0 ? 0 : 1;
}
