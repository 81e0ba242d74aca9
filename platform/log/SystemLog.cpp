#include "platform/log/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <pthread.h>

namespace SystemLog {

const char* const TAG_DEBUG = "ANDROID_D";
const char* const TAG_INFO = "ANDROID_I";
const char* const TAG_WARN = "ANDROID_W";
const char* const TAG_ERROR = "ANDROID_E";

namespace {

// Kept alive for the whole process, so that objects destroyed at exit can
// still write.
struct State {
  std::mutex lock;
  Hook hook;
  bool echo = true;
};

State* make_state();

State& state() {
  static State* s = make_state();
  return *s;
}

// A fork waits until no line is being written, so that the child never
// inherits the lock held.
void before_fork() {
  state().lock.lock();
}

void after_fork() {
  state().lock.unlock();
}

State* make_state() {
  State* s = new State;
  pthread_atfork(before_fork, after_fork, after_fork);
  return s;
}

}  // namespace

const char* tag_for(int priority) {
  switch (priority) {
    case PRIO_INFO:
      return TAG_INFO;
    case PRIO_WARN:
      return TAG_WARN;
    case PRIO_ERROR:
      return TAG_ERROR;
    default:
      return TAG_DEBUG;
  }
}

void write(int priority, const char* tag, const char* text) {
  if (tag == nullptr) tag = tag_for(priority);
  if (text == nullptr) text = "";
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.hook) s.hook(priority, tag, text);
  if (!s.echo) return;
  // The game's error tag says its priority; any other tag's error line says
  // "ERROR" after the tag, so that a reader of the echo finds every one.
  if (priority >= PRIO_ERROR && std::strcmp(tag, TAG_ERROR) != 0)
    std::fprintf(stderr, "%s: ERROR %s\n", tag, text);
  else
    std::fprintf(stderr, "%s: %s\n", tag, text);
}

void vprint(int priority, const char* tag, const char* format, va_list args) {
  char line[1024];
  line[0] = 0;
  if (format != nullptr) std::vsnprintf(line, sizeof line, format, args);
  write(priority, tag, line);
}

void print(int priority, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprint(priority, tag, format, args);
  va_end(args);
}

void set_hook(Hook hook) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.hook = std::move(hook);
}

void set_echo(bool on) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.echo = on;
}

}  // namespace SystemLog
