/*
 * Formats log lines on the calling thread, passes them to the system log at once and queues those
 * meant for the file in a linked list. A writer thread, started by init(), empties the list when
 * the flush interval passes or enough bytes are pending, and rotates the file as it grows. The
 * same thread re-reads the configuration by calling init() again. Separate locks cover the
 * settings, the thread object, the output file and the queue, so the order of taking them matters.
 * close() ends the writer after a last write, and init() may then start another.
 */
#include "common/log/QZLog.h"

#include "common/base/QZAutoLock.h"
#include "common/base/QZThread.h"
#include "common/base/time_help.h"
#include "common/utils/file_help.h"
#include "common/utils/util.h"
#include "platform/log/SystemLog.h"

#include <dirent.h>
#include <pthread.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Built before and destroyed after the other objects of static lifetime, so
// that they can log from their constructors and destructors.
QZLog theQZLog __attribute__((init_priority(110)));

namespace {

// Indexed by Level and also matched by apply_setting(), so the order must follow the enum.
const char* const kLevelNames[5] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};

// Set on the writer thread, whose own lines skip the restart check.
thread_local bool t_bInWriter = false;

// Cuts at 259 bytes and terminates the result. memmove allows both pointers to be the same buffer,
// as when set_log_path() is given what get_log_path() returned.
void copy_path(char* to, const char* from) {
  const size_t n = strnlen(from, QZLog::kPathSize - 1);
  std::memmove(to, from, n);
  to[n] = 0;
}

// The first whitespace-delimited word of a value.
void first_word(const char* value, char* out, size_t size) {
  while (*value == ' ' || *value == '\t') ++value;
  size_t n = 0;
  // The cast keeps isspace() defined for bytes above 0x7F, and n + 1 < size leaves room for the
  // terminator: a 16-byte buffer takes 15 characters.
  while (value[n] != 0 && !std::isspace(static_cast<unsigned char>(value[n])) && n + 1 < size) {
    out[n] = value[n];
    ++n;
  }
  out[n] = 0;
}

// A value that begins with a number; false leaves the setting unchanged.
bool number_of(const char* value, long* out) {
  while (*value == ' ' || *value == '\t') ++value;
  char* end = nullptr;
  const long v = std::strtol(value, &end, 10);
  // No digits were consumed. Text after a number is accepted, so "12 MB" gives 12.
  if (end == value) return false;
  *out = v;
  return true;
}

// The base of the numbered log files: the log path without its file name's
// extension.
void rotation_base(const char* log_path, char* base) {
  copy_path(base, log_path);
  // The subtraction relies on get_extension() returning a pointer into base itself.
  base[get_extension(base) - base] = 0;
}

// name(0) = base + ".log", name(i) = base + i + ".log".
void rotated_name(const char* base, int i, char* out, size_t size) {
  if (i == 0)
    std::snprintf(out, size, "%s.log", base);
  else
    std::snprintf(out, size, "%s%d.log", base, i);
}

// The highest i from 1 to `limit` whose numbered file name(i) exists, 0
// when there is none. A restarted process goes on from the files its
// predecessors left, so that its first rotation shifts them all instead of
// overwriting the newest.
int highest_rotated(const char* base, int limit) {
  const char* file = get_file_name(base);
  const size_t prefix = std::strlen(file);
  char folder[QZLog::kPathSize];
  // A bare file name has no folder part, so the current directory is searched.
  if (file == base) {
    std::strcpy(folder, ".");
  } else {
    const size_t n = static_cast<size_t>(file - base);
    std::memcpy(folder, base, n);
    folder[n] = 0;
  }
  DIR* dir = opendir(folder);
  // A folder that cannot be opened counts as holding no numbered files.
  if (dir == nullptr) return 0;
  int highest = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, file, prefix) != 0) continue;
    const char* digits = name + prefix;
    if (*digits < '1' || *digits > '9') continue;  // "%d" writes no leading zero
    // Reading digits stops once i passes the limit, so a long number cannot overflow. With limit
    // 30, "12345" stops at 123 and the entry is skipped.
    long long i = 0;
    const char* p = digits;
    while (*p >= '0' && *p <= '9' && i <= limit) i = i * 10 + (*p++ - '0');
    // Only ".log" may follow the digits; a name such as "app3.log.bak" is passed over.
    if (i > limit || std::strcmp(p, ".log") != 0) continue;
    if (i > highest) highest = static_cast<int>(i);
  }
  closedir(dir);
  return highest;
}

}  // namespace

// Starts no thread and opens no file; stdout stands in until open_log_file() succeeds. The values
// are repeated in set_defaults(), so a changed default belongs in both places.
QZLog::QZLog()
    : m_nLevel(LEVEL_DEBUG),
      m_nMode(3),
      m_pFile(stdout),
      m_nBytesWritten(0),
      m_nFlushSize(524288),
      m_nFlushInterval(1),
      m_nConfigUpdateInterval(30),
      m_nRotationIndex(0),
      m_nMaxSize(10),
      m_nMaxCount(30),
      m_pTail(nullptr),
      m_pHead(nullptr),
      m_nPending(0),
      m_pThread(nullptr),
      m_bConfigLoaded(false),
      m_pFlushEvent(new QZEvent(true, false)),
      m_bDefaultsSet(false),
      m_tLastConfigCheck(0) {
  m_szConfigPath[0] = 0;
  m_szLogPath[0] = 0;
  // Only the child handler is registered; the parent's logger carries on untouched by a fork.
  pthread_atfork(nullptr, nullptr, &QZLog::forget_writer_after_fork);
}

// A child forked while the writer runs has no writer thread, only a copy of
// its object, and any lock of the logger may have been held at the fork by a
// thread that does not exist in the child. Such a child leaves the logger's
// queue, files, locks and flush event alone (destroying a condition that the
// absent writer waits on would block for ever): its lines reach the system
// log only, and its exit does not wait for a writer that is not there.
namespace {
std::atomic<bool> g_bForkedWithWriter{false};
}

// Runs in the child. A process forked before init() has no thread object, so the flag stays clear
// and the child can start a writer of its own.
void QZLog::forget_writer_after_fork() {
  QZLog* log = get_instance_ptr();
  if (log != nullptr && log->m_pThread != nullptr)
    g_bForkedWithWriter.store(true, std::memory_order_relaxed);
}

QZLog::~QZLog() {
  if (g_bForkedWithWriter.load(std::memory_order_relaxed)) return;
  {
    QZAutoLock guard(&m_ThreadLock);
    if (m_pThread != nullptr) {
      // The interrupt is set before the wake-up, so that the writer, once out of its wait, finds
      // it at the loop test and ends instead of waiting again.
      m_pThread->interrupt();
      notify_flush();
      m_pThread->stop();
      delete m_pThread;
      m_pThread = nullptr;
    }
  }
  QZAutoLock guard(&m_FileLock);
  close_output();
  // With the writer stopped, lines still queued here are freed without being written.
  Node* node = m_pHead;
  while (node != nullptr) {
    Node* next = node->next;
    std::free(node);
    node = next;
  }
  m_pHead = m_pTail = nullptr;
  delete m_pFlushEvent;
  m_pFlushEvent = nullptr;
}

// Runs from the first init() after construction or close(), with m_ConfigLock held.
void QZLog::set_defaults() {
  m_nLevel = LEVEL_DEBUG;
  m_nMode = 3;
  {
    QZAutoLock guard(&m_FileLock);
    close_output();
    m_nBytesWritten = 0;
    m_nRotationIndex = 0;
  }
  m_nFlushSize = 524288;
  m_nFlushInterval = 1;
  m_nConfigUpdateInterval = 30;
  m_nMaxSize = 10;
  m_nMaxCount = 30;
  QZAutoLock guard(&m_Mutex);
  m_nPending = 0;
}

// The order of the logger's locks: the writer holds its thread's mutex for
// its whole run and takes the configuration lock (re-reading the settings),
// then the file lock, then the queue's; so the writer is started (the
// thread lock, then the thread's mutex) with none of those held.
int QZLog::init(const char* config_path, const char* log_path) {
  if (g_bForkedWithWriter.load(std::memory_order_relaxed)) return 0;
  bool start_writer = false;
  {
    QZAutoLock guard(&m_ConfigLock);
    // Defaults apply once per start. Later calls keep the current settings and change only what
    // the configuration file names.
    if (!m_bDefaultsSet) {
      set_defaults();
      m_bDefaultsSet = true;
      // The writer calls init() too, from run(). It must not go for the thread lock, which close()
      // holds while it stops the writer.
      start_writer = !t_bInWriter;
    }
  }
  if (start_writer) {
    QZAutoLock thread_guard(&m_ThreadLock);
    create_thread();
  }
  QZAutoLock guard(&m_ConfigLock);
  // Opened before the configuration is read, so a path given here wins: apply_setting() uses
  // qzlog_log_name only while no path is stored.
  if (log_path != nullptr && log_path[0] != 0) open_log_file(log_path, false);
  if (config_path == nullptr || config_path[0] == 0) return 0;
  FILE* file = std::fopen(config_path, "r");
  if (file != nullptr) {
    // The first path that opens is kept for the periodic re-reads until close(). A file that
    // cannot be opened is not remembered, and the result is still 0.
    if (m_szConfigPath[0] == 0) copy_path(m_szConfigPath, config_path);
    m_bConfigLoaded = true;
    read_config(file);
    std::fclose(file);
  }
  return 0;
}

void QZLog::close() {
  // The writer cannot stop and delete itself, so a call from its own thread does nothing.
  if (t_bInWriter || g_bForkedWithWriter.load(std::memory_order_relaxed)) return;
  char line[64];
  local_time_string(line, true, true, true);
  std::strcat(line, "QZLog::close");
  // Queued before the interrupt, so that the writer's final write_log() still puts this line in
  // the file.
  insert_buffer_list(line);
  {
    QZAutoLock guard(&m_ThreadLock);
    if (m_pThread != nullptr) {
      m_pThread->interrupt();
      notify_flush();
      m_pThread->stop();  // the writer writes what is left as it ends
      delete m_pThread;
      m_pThread = nullptr;
      // A wake-up that came after the writer's last wait was meant for
      // it alone: left set, the next writer would write its first lines
      // at once and keep the rest for the full interval.
      m_pFlushEvent->reset();
    }
  }
  // Taken only after the writer has stopped. The writer may be inside init() needing this lock,
  // and holding it while waiting for the writer would block both.
  QZAutoLock guard(&m_ConfigLock);
  {
    QZAutoLock file_guard(&m_FileLock);
    close_output();
    // A closed logger forgets its files; the next init() starts afresh.
    m_szLogPath[0] = 0;
  }
  m_szConfigPath[0] = 0;
  m_bConfigLoaded = false;
  // Makes the next init() apply the defaults and start a writer again.
  m_bDefaultsSet = false;
}

bool QZLog::is_writer_running() const {
  if (g_bForkedWithWriter.load(std::memory_order_relaxed)) return false;
  QZAutoLock guard(&m_ThreadLock);
  return m_pThread != nullptr && m_pThread->is_alive();
}

// Expects m_FileLock held. stdout is never closed, and m_pFile falls back to it, so it does not
// keep pointing at a closed file.
void QZLog::close_output() {
  if (m_pFile != nullptr && m_pFile != stdout) std::fclose(m_pFile);
  m_pFile = stdout;
}

// ---- formatting ---------------------------------------------------------

void QZLog::format_time(char* buf, bool with_date, bool with_ms) {
  buf[0] = 0;
  local_time_string(buf, with_date, true, with_ms);
}

int QZLog::format_log(char* buf, int size, int level, const char* format, va_list args) {
  // Below 60 bytes there may be no room for the time and the tag, so the result is an empty
  // string.
  if (size < 60) {
    if (size > 0) buf[0] = 0;
    return 0;
  }
  format_time(buf, level != LEVEL_DEBUG, true);
  int n = static_cast<int>(std::strlen(buf));
  n += std::snprintf(buf + n, static_cast<size_t>(size - n), "[%x,%s]",
                     QZThread::get_current_thread_id(), kLevelNames[level]);
  // snprintf returns the length it wanted, so n >= size means the tag was cut and the buffer holds
  // size - 1 characters.
  if (n >= size) return size - 1;
  if (format != nullptr) std::vsnprintf(buf + n, static_cast<size_t>(size - n), format, args);
  // Measured again because vsnprintf, too, reports the uncut length.
  return static_cast<int>(std::strlen(buf));
}

void QZLog::log_line(int level, const char* format, va_list args) {
  if (level < m_nLevel.load(std::memory_order_relaxed)) return;
  char line[kLineSize];
  format_log(line, sizeof line, level, format, args);
  route(level, line);
}

void QZLog::log_text(int level, const char* text) {
  // Read once, so that the level test and the choice of tag below agree even if the setting
  // changes in between.
  const int configured = m_nLevel.load(std::memory_order_relaxed);
  if (level < configured) return;
  char line[kLineSize];
  format_time(line, level != LEVEL_DEBUG, true);
  size_t n = std::strlen(line);
  // With the configured level at TRACE the thread and level tag is left out, and the text follows
  // the time directly.
  if (configured != 0)
    n += static_cast<size_t>(std::snprintf(line + n, sizeof line - n,
                                           level == LEVEL_TRACE ? "[%x,%s]" : "[%x,%s] ",
                                           QZThread::get_current_thread_id(), kLevelNames[level]));
  if (text != nullptr && n < sizeof line - 1) {
    // One byte is kept for the terminator: after a 40-byte prefix, 1024 - 1 - 40 = 983 bytes of
    // text fit, and the rest is cut.
    const size_t room = sizeof line - 1 - n;
    const size_t len = strnlen(text, room);
    std::memcpy(line + n, text, len);
    n += len;
  }
  line[n < sizeof line ? n : sizeof line - 1] = 0;
  route(level, line);
}

void QZLog::route(int level, const char* line) {
  // Entry 0 only fills the place of TRACE, which never goes to the system log.
  static const int priorities[5] = {0, SystemLog::PRIO_DEBUG, SystemLog::PRIO_INFO,
                                    SystemLog::PRIO_WARN, SystemLog::PRIO_ERROR};
  if (level != LEVEL_DEBUG) insert_buffer_list(line);
  if (level != LEVEL_TRACE)
    SystemLog::write(priorities[level], SystemLog::tag_for(priorities[level]), line);
}

// The level is tested before va_start, so a suppressed line costs one atomic read. The _str form
// never treats its text as a format, so a '%' in it stays as it is.
#define QZLOG_LEVEL_FUNCTION(name, level)                         \
  void QZLog::name(const char* format, ...) {                     \
    if (level < m_nLevel.load(std::memory_order_relaxed)) return; \
    va_list args;                                                 \
    va_start(args, format);                                       \
    log_line(level, format, args);                                \
    va_end(args);                                                 \
  }                                                               \
  void QZLog::name##_str(const char* text) {                      \
    log_text(level, text);                                        \
  }

QZLOG_LEVEL_FUNCTION(trace, LEVEL_TRACE)
QZLOG_LEVEL_FUNCTION(debug, LEVEL_DEBUG)
QZLOG_LEVEL_FUNCTION(info, LEVEL_INFO)
QZLOG_LEVEL_FUNCTION(warn, LEVEL_WARN)
QZLOG_LEVEL_FUNCTION(error, LEVEL_ERROR)

#undef QZLOG_LEVEL_FUNCTION

void QZLog::hex_dump(const void* data, int length, bool with_text, int level) {
  // Tested before any row is built, which spares the formatting of a dump that would be dropped.
  // The range test also keeps the level valid for the switch below.
  if (level < LEVEL_TRACE || level > LEVEL_ERROR ||
      level < m_nLevel.load(std::memory_order_relaxed))
    return;
  if (data == nullptr || length <= 0) return;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  char offset[16] = {0};
  // A full row takes 16 * 3 characters plus the gap, 49 in all. The output pads this to 50, so the
  // text column of a short last row lines up with the others.
  char hex[64] = {0};
  char text[32] = {0};
  size_t hex_len = 0, text_len = 0;
  auto emit = [&]() {
    char line[128];
    if (with_text)
      std::snprintf(line, sizeof line, "[%s] %-50.50s %s\n", offset, hex, text);
    else
      std::snprintf(line, sizeof line, "[%s] %-50.50s\n", offset, hex);
    switch (level) {
      case LEVEL_TRACE:
        // Passed through "%s" because the text column may itself contain '%'.
        trace("%s", line);
        break;
      case LEVEL_DEBUG:
        debug("%s", line);
        break;
      case LEVEL_INFO:
        info("%s", line);
        break;
      case LEVEL_WARN:
        warn("%s", line);
        break;
      default:
        error("%s", line);
        break;
    }
    hex_len = text_len = 0;
    hex[0] = text[0] = 0;
  };
  for (int i = 1; i <= length; ++i) {
    const unsigned char b = bytes[i - 1];
    const int column = (i - 1) % 16;
    // At least four digits, more from 0x10000 on.
    if (column == 0) std::snprintf(offset, sizeof offset, "%.4x", i - 1);
    hex_len += static_cast<size_t>(std::snprintf(hex + hex_len, sizeof hex - hex_len, "%02X ", b));
    text[text_len++] = (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '.';
    text[text_len] = 0;
    // A gap after the eighth byte splits both columns into two groups of eight.
    if (column == 7) {
      hex[hex_len++] = ' ';
      hex[hex_len] = 0;
      text[text_len++] = ' ';
      text[text_len] = 0;
    }
    if (column == 15) emit();
  }
  // Writes an unfinished last row. A length of 32 ends exactly on a row, leaves hex_len at 0 and
  // adds nothing; 20 leaves a row of four bytes.
  if (hex_len > 0) emit();
}

void QZLog::set_log_path(const char* path) {
  if (g_bForkedWithWriter.load(std::memory_order_relaxed)) return;
  QZAutoLock guard(&m_ConfigLock);
  QZAutoLock file_guard(&m_FileLock);
  // A stored path also makes apply_setting() pass over qzlog_log_name.
  copy_path(m_szLogPath, path != nullptr ? path : "");
  internal_path(m_szLogPath);
}

void QZLog::print_config() {
  if (g_bForkedWithWriter.load(std::memory_order_relaxed)) return;
  char line[kLineSize];
  format_time(line, true, true);
  const size_t n = std::strlen(line);
  char shown[kPathSize];
  {
    // The path is copied under the lock, which is released before the line is queued.
    QZAutoLock guard(&m_FileLock);
    copy_path(shown, (m_pFile == stdout || m_szLogPath[0] == 0) ? "stdout" : m_szLogPath);
  }
  std::snprintf(line + n, sizeof line - n,
                "[QZLOG INIT] ... current config of QZLOG:log_level=%d,log_mode=%d,log_file=%s,"
                "max_log_size=%d(M),max_log_count=%d,flush_size=%d,flush_interval=%d,"
                "config_update_interval=%d.",
                get_level(), get_mode(), shown, get_max_size(), get_max_count(), get_flush_size(),
                get_flush_interval(), get_config_update_interval());
  // Queued directly, so the line skips both the level test and the system log.
  insert_buffer_list(line);
}

// ---- the queue and the writer -------------------------------------------

void QZLog::create_thread() {
  // Expects m_ThreadLock held. An existing thread object is reused, and one that still has a
  // handle is stopped before it starts again.
  if (m_pThread == nullptr) m_pThread = new QZThread(this, 0);
  if (m_pThread->get_thread_handle() != 0) m_pThread->stop();
  m_pThread->start();
}

void QZLog::insert_buffer_list(const char* line) {
  if (g_bForkedWithWriter.load(std::memory_order_relaxed)) return;
  // The writer skips this block: close() holds the thread lock while waiting for it, so taking the
  // lock here could block both.
  if (!t_bInWriter) {
    QZAutoLock guard(&m_ThreadLock);
    if (m_pThread == nullptr) return;
    // Replaces a writer that has ended without close(), so that queued lines are still written.
    if (!m_pThread->is_alive()) create_thread();
  }
  const size_t len = std::strlen(line);
  // Room for the text, a newline and a terminator. For "abc" that is 5 bytes, of which bytes = 4
  // go to the file, while the pending count grows by 5.
  Node* node = static_cast<Node*>(std::malloc(offsetof(Node, text) + len + 2));
  if (node == nullptr) return;
  node->prev = node->next = nullptr;
  node->bytes = static_cast<int>(len + 1);
  std::memcpy(node->text, line, len);
  node->text[len] = '\n';
  node->text[len + 1] = 0;
  bool wake;
  {
    QZAutoLock guard(&m_Mutex);
    node->prev = m_pTail;
    if (m_pTail != nullptr)
      m_pTail->next = node;
    else
      m_pHead = node;
    m_pTail = node;
    m_nPending += static_cast<int>(len + 2);
    // Decided under the lock but signalled after it, so the woken writer does not run straight
    // into a held queue lock. A flush size of 0 wakes it for every line.
    wake = m_nPending >= m_nFlushSize.load(std::memory_order_relaxed);
  }
  if (wake) notify_flush();
}

void QZLog::notify_flush() {
  m_pFlushEvent->set();
}

void QZLog::flush() {
  if (!g_bForkedWithWriter.load(std::memory_order_relaxed)) write_log();
}

void QZLog::write_log() {
  // Taken before the queue is detached: flush() may run on another thread beside the writer, and
  // otherwise a later batch could reach the file before an earlier one.
  QZAutoLock file_guard(&m_FileLock);
  Node* node;
  {
    // Detaches the whole list at once, so logging threads wait for a pointer swap and not for disk
    // writes.
    QZAutoLock guard(&m_Mutex);
    node = m_pHead;
    m_pHead = m_pTail = nullptr;
    m_nPending = 0;
  }
  // Megabytes to bytes: 10 gives 10485760. The largest accepted setting, 2047, gives 2146435072,
  // which the int counter can still reach.
  const long long limit = static_cast<long long>(m_nMaxSize.load()) * 1048576LL;
  while (node != nullptr) {
    if ((m_nMode.load(std::memory_order_relaxed) & MODE_FILE) && m_pFile != nullptr)
      std::fwrite(node->text, 1, static_cast<size_t>(node->bytes), m_pFile);
    m_nBytesWritten += node->bytes;
    Node* next = node->next;
    std::free(node);
    node = next;
    // Checked after a whole line, so a rotation never splits one between two files.
    if (m_nBytesWritten >= limit) check_log_file();
  }
  if (m_pFile != nullptr) std::fflush(m_pFile);
}

void QZLog::run() {
  t_bInWriter = true;
  // The thread's own object comes from thread-local storage; reading m_pThread would need the
  // thread lock that close() holds during the stop.
  QZThread* self = QZThread::get_tls_value();
  m_tLastConfigCheck = 0;
  while (!self->is_interrupted()) {
    if (m_tLastConfigCheck == 0) m_tLastConfigCheck = std::time(nullptr);
    const long long interval = m_nFlushInterval.load();
    m_pFlushEvent->wait(static_cast<unsigned>(interval * 1000));
    // Reset before writing: a wake-up that arrives while this pass writes
    // is kept for the next pass instead of being lost.
    m_pFlushEvent->reset();
    write_log();
    const time_t now = std::time(nullptr);
    if (now - m_tLastConfigCheck >= m_nConfigUpdateInterval.load()) {
      // Without a configuration file that has opened once there is nothing to re-read, and a
      // writer being stopped skips the work.
      if (m_bConfigLoaded && !self->is_interrupted()) {
        char config[kPathSize];
        char log[kPathSize];
        {
          // Both paths are copied and the lock released before init(), which takes the same lock
          // itself.
          QZAutoLock guard(&m_ConfigLock);
          copy_path(config, m_szConfigPath);
          copy_path(log, m_szLogPath);
        }
        init(config, log);
      }
      m_tLastConfigCheck = now;
    }
  }
  // Picks up lines queued since the last pass, among them the closing line of close().
  write_log();
  t_bInWriter = false;
}

// ---- files ----------------------------------------------------------------

bool QZLog::check_log_path(const char* path) {
  return check_path(path);
}

void QZLog::open_log_file(const char* path, bool from_config) {
  char wanted[kPathSize];
  // Refused instead of cut, since a shortened path would name a different file.
  if (strnlen(path, kPathSize) >= static_cast<size_t>(kPathSize)) {
    SystemLog::write(SystemLog::PRIO_ERROR, SystemLog::TAG_ERROR,
                     " ... QZLog: log path longer than 259 bytes refused.");
    return;
  }
  copy_path(wanted, path);
  internal_path(wanted);
  // With file output switched off the output returns to stdout, and the stored path stays as it
  // was.
  if (!(m_nMode.load() & MODE_FILE)) {
    QZAutoLock guard(&m_FileLock);
    close_output();
    return;
  }
  {
    // The same file already open (a periodic re-read): keep it as it is.
    QZAutoLock guard(&m_FileLock);
    if (m_pFile != stdout && std::strcmp(wanted, m_szLogPath) == 0) return;
  }
  if (!check_log_path(wanted)) {
    // A bad path from the configuration drops the current output; one passed to init() leaves it
    // in use.
    if (from_config) {
      QZAutoLock guard(&m_FileLock);
      close_output();
    }
    return;
  }
  QZAutoLock guard(&m_FileLock);
  close_output();
  // Stored even if the open below fails, so that a periodic re-read, finding the output still on
  // stdout, tries the path again.
  copy_path(m_szLogPath, wanted);
  FILE* file = std::fopen(wanted, "a+");
  if (file == nullptr) return;
  m_pFile = file;
  m_nBytesWritten = 0;
  char base[kPathSize];
  rotation_base(m_szLogPath, base);
  m_nRotationIndex = highest_rotated(base, m_nMaxCount.load());
  // The starting position of an append stream is not fixed by the C standard, so the end is sought
  // before the size is taken.
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  if (size >= 0 &&
      static_cast<long long>(size) >= static_cast<long long>(m_nMaxSize.load()) * 1048576LL)
    check_log_file();
}

void QZLog::check_log_file() {
  // Reset even when no rotation follows, so the counter does not keep growing while output goes to
  // stdout.
  m_nBytesWritten = 0;
  if (m_szLogPath[0] == 0 || m_pFile == stdout || !(m_nMode.load() & MODE_FILE)) return;
  close_output();
  char base[kPathSize];
  rotation_base(m_szLogPath, base);
  const int max_count = m_nMaxCount.load();
  char from[kPathSize + 16];
  char to[kPathSize + 16];
  // Runs from the highest number down, so each target has already been moved on. With a maximum of
  // 3 and files up to 3, number 3 is removed, 2 becomes 3, 1 becomes 2 and the current file
  // becomes 1.
  for (int i = m_nRotationIndex; i >= 0; --i) {
    rotated_name(base, i, from, sizeof from);
    // With a maximum of 0 the current file itself is removed. After the maximum is lowered, this
    // also clears the surplus files.
    if (i >= max_count) {
      std::remove(from);
      continue;
    }
    rotated_name(base, i + 1, to, sizeof to);
    if (check_file(to)) std::remove(to);
    std::rename(from, to);
  }
  if (m_nRotationIndex < max_count) ++m_nRotationIndex;
  rotated_name(base, 0, from, sizeof from);
  FILE* file = std::fopen(from, "w");
  // close_output() has already set m_pFile to stdout, so logging goes on there.
  if (file == nullptr) {
    std::fprintf(stderr, "ERROR!!! open log file=%s failed.use stdout.\n", from);
    return;
  }
  m_pFile = file;
}

// ---- the configuration file ----------------------------------------------

void QZLog::read_config(FILE* file) {
  char line[1024];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0 || *p == '\n' || *p == '\r' || *p == '#' || *p == '/') continue;
    char* eq = std::strchr(p, '=');
    if (eq == nullptr) continue;
    *eq = 0;
    char* value = eq + 1;
    // A second '=' ends the value: "key=a=b" gives "a".
    char* next = std::strchr(value, '=');
    if (next != nullptr) *next = 0;
    // The key is compared exactly, so a space before the '=' makes the setting unknown and it is
    // ignored.
    apply_setting(p, value);
  }
}

void QZLog::apply_setting(const char* key, const char* value) {
  long n = 0;
  if (std::strcmp(key, "qzlog_level") == 0) {
    char word[16];
    first_word(value, word, sizeof word);
    // Case matters: "INFO" sets the level, while "info" matches nothing and leaves it unchanged.
    for (int i = 0; i < 5; ++i)
      if (std::strcmp(word, kLevelNames[i]) == 0) m_nLevel = i;
  } else if (std::strcmp(key, "qzlog_mode") == 0) {
    char word[32];
    first_word(value, word, sizeof word);
    // A word that is no number gives 0, which switches file output off.
    m_nMode = std::atoi(word);
  } else if (std::strcmp(key, "qzlog_log_name") == 0) {
    // One byte larger than a path buffer, so a name of 260 bytes or more still reaches the length
    // test in open_log_file() and is refused, not silently cut.
    char word[kPathSize + 1];
    first_word(value, word, sizeof word);
    // The file opens at once with the mode and size limits known so far, so those settings take
    // effect here only if they stand earlier in the file.
    if (m_szLogPath[0] == 0 && word[0] != 0) open_log_file(word, true);
  } else if (std::strcmp(key, "qzlog_log_max_size") == 0) {
    // Sizes and intervals below 1 would rotate or wake without pause.
    if (number_of(value, &n) && n >= 1 && n <= 2047) m_nMaxSize = static_cast<int>(n);
  } else if (std::strcmp(key, "qzlog_log_max_count") == 0) {
    // 0 is allowed and keeps no numbered files.
    if (number_of(value, &n) && n >= 0 && n <= 100000) m_nMaxCount = static_cast<int>(n);
  } else if (std::strcmp(key, "qzlog_flush_size") == 0) {
    // Kilobytes to bytes: 2097151 * 1024 = 2147482624 is the largest product that fits an int.
    if (number_of(value, &n) && n >= 0 && n <= 2097151) m_nFlushSize = static_cast<int>(n * 1024);
  } else if (std::strcmp(key, "qzlog_flush_interval") == 0) {
    if (number_of(value, &n) && n >= 1 && n <= 86400) m_nFlushInterval = static_cast<int>(n);
  } else if (std::strcmp(key, "config_update_interval") == 0) {
    if (number_of(value, &n) && n >= 1 && n <= 86400 * 365)
      m_nConfigUpdateInterval = static_cast<int>(n);
  }
}
