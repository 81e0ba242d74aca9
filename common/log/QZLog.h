#pragma once
// The process-wide logger. Any thread may log, one call per level with a
// printf-style format, or a literal text with the *_str forms:
//
//   QZSingleton<QZLog>::get_instance().info(" ... connected to %s:%d", host, port);
//   QZSingleton<QZLog>::get_instance().error_str(text_from_a_script);
//
// Routes (a line is produced only when the configured level is at most the
// line's level; 0 TRACE, 1 DEBUG, 2 INFO, 3 WARN, 4 ERROR):
//   trace  -> log file only
//   debug  -> system log "ANDROID_D" only
//   info   -> log file and system log "ANDROID_I"
//   warn   -> log file and system log "ANDROID_W"
//   error  -> log file and system log "ANDROID_E"
// Lines for the file are queued and written by the logger's writer thread,
// which exists between init() and close(); before init() they are dropped.
//
// A line: "2024-05-01, 13:45:07.123 [5f2a,INFO]message" (DEBUG lines carry
// the time without the date); the thread id is the 32-bit kernel id in hex.
//
// Configuration file (key=value lines, re-read every config_update_interval
// seconds): qzlog_level (TRACE..ERROR), qzlog_mode (bit value 2: file output),
// qzlog_log_name, qzlog_log_max_size (MB), qzlog_log_max_count,
// qzlog_flush_size (KB), qzlog_flush_interval (s), config_update_interval (s).
#include "common/base/IRunnable.h"
#include "common/base/QZEvent.h"
#include "common/base/QZMutex.h"
#include "common/base/QZSingleton.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>

class QZThread;

class QZLog : public QZSingleton<QZLog>, public virtual IRunnable {
 public:
  enum Level { LEVEL_TRACE = 0, LEVEL_DEBUG = 1, LEVEL_INFO = 2, LEVEL_WARN = 3, LEVEL_ERROR = 4 };
  enum { MODE_FILE = 2 };
  static const int kLineSize = 1024;
  static const int kPathSize = 260;

  QZLog();
  virtual ~QZLog();

  // Starts the logger (first call: defaults, writer thread) or re-reads the
  // configuration. Either path may be null or empty. 0.
  int init(const char* config_path, const char* log_path);
  // Writes a closing line, stops the writer (it writes what is left) and
  // closes the log file. init() may start the logger again.
  void close();

  void trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void trace_str(const char* text);
  void debug_str(const char* text);
  void info_str(const char* text);
  void warn_str(const char* text);
  void error_str(const char* text);

  // A hexadecimal dump, 16 bytes a line, through the operation of `level`;
  // the offsets have four hexadecimal digits, more from 0x10000 on.
  void hex_dump(const void* data, int length, bool with_text, int level);
  // Stores the log path ('\' turned into '/'); opens nothing.
  void set_log_path(const char* path);
  // Queues one line with the current settings for the file.
  void print_config();
  void attach_console() {}
  void detach_console() {}

  void run() override;

  int get_level() const { return m_nLevel.load(std::memory_order_relaxed); }
  int get_mode() const { return m_nMode.load(std::memory_order_relaxed); }
  int get_flush_size() const { return m_nFlushSize; }
  int get_flush_interval() const { return m_nFlushInterval; }
  int get_config_update_interval() const { return m_nConfigUpdateInterval; }
  int get_max_size() const { return m_nMaxSize; }
  int get_max_count() const { return m_nMaxCount; }
  bool is_writer_running() const;
  // The log file path as stored, empty when none.
  const char* get_log_path() const { return m_szLogPath; }
  // Writes everything queued now (the writer thread does this by itself).
  void flush();

 private:
  struct Node {
    Node* prev;
    Node* next;
    int bytes;
    char text[1];
  };

  void log_line(int level, const char* format, va_list args);
  void log_text(int level, const char* text);
  void route(int level, const char* line);
  int format_log(char* buf, int size, int level, const char* format, va_list args);
  void format_time(char* buf, bool with_date, bool with_ms);
  void insert_buffer_list(const char* line);
  void notify_flush();
  void create_thread();
  void write_log();
  bool check_log_path(const char* path);
  void check_log_file();  // with m_FileLock held
  void open_log_file(const char* path, bool from_config);
  void close_output();
  void set_defaults();
  void read_config(FILE* file);
  void apply_setting(const char* key, const char* value);
  static void forget_writer_after_fork();

  char m_szConfigPath[kPathSize];
  char m_szLogPath[kPathSize];
  std::atomic<int> m_nLevel;
  std::atomic<int> m_nMode;
  FILE* m_pFile;
  int m_nBytesWritten;
  std::atomic<int> m_nFlushSize;
  std::atomic<int> m_nFlushInterval;
  std::atomic<int> m_nConfigUpdateInterval;
  int m_nRotationIndex;
  std::atomic<int> m_nMaxSize;
  std::atomic<int> m_nMaxCount;
  Node* m_pTail;
  Node* m_pHead;
  int m_nPending;
  QZThread* m_pThread;
  QZMutex m_Mutex;  // the queue and the pending bytes
  bool m_bConfigLoaded;

  QZMutex m_ConfigLock;          // init, close and the settings
  QZMutex m_FileLock;            // the output file
  mutable QZMutex m_ThreadLock;  // the writer thread object and its restarts
  QZEvent* m_pFlushEvent;        // on the heap: a forked child must not destroy it
  bool m_bDefaultsSet;
  time_t m_tLastConfigCheck;
};

extern QZLog theQZLog;
