// Voice clip bodies from other players (through the game server) into
// QZChatVoice::play: saved on the real file worker into a scratch writable
// folder, then played. At most one file is written, never holding more
// bytes than the body carried.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/base/QZStreamBuffer.h"
#include "platform/engine/AutoreleasePool.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzgame/app/QZChatVoice.h"

namespace {

EVENT_DEFINE s_events[] = {
    {QZChatVoice::kVoiceLoadComplete, "QZ_VOICE_LOAD_COMPLETE", 0, {}, false}};
std::string s_folder;

// Removes the clips written so far; returns how many there were and the
// largest size.
int sweep(long* largest) {
  const std::string tmp = s_folder + "tmp/";
  int count = 0;
  *largest = 0;
  if (DIR* d = opendir(tmp.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const std::string path = tmp + e->d_name;
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && st.st_size > *largest) *largest = st.st_size;
      unlink(path.c_str());
      ++count;
    }
    closedir(d);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/qzfuzz_voiceXXXXXX";
  if (!mkdtemp(pattern)) abort();
  s_folder = std::string(pattern) + "/";
  setWriteAblePath(s_folder.c_str());
  theQZEventDispatcher.registerEventTable(s_events, 1);
  atexit([] {
    long largest;
    sweep(&largest);
    rmdir((s_folder + "tmp").c_str());
    rmdir(s_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  QZStreamBuffer* message = QZStreamBuffer::alloc_buffer(static_cast<int>(size) + 1);
  if (size > 0) message->append(reinterpret_cast<const char*>(data), static_cast<int>(size));
  QZChatVoice::getInstance()->play(message, 0, 0);
  message->release();
  // The save runs on the worker; its event starts the playback.
  for (int i = 0; i < 5000 && QZChatVoice::getInstance()->getEffectId() == 0; ++i) {
    theQZEventDispatcher.processAllEvents();
    if (QZChatVoice::getInstance()->getEffectId() == 0) usleep(1000);
  }
  if (QZChatVoice::getInstance()->getEffectId() == 0) abort();  // never played
  QZChatVoice::getInstance()->stopVoice();
  engine::AutoreleasePool::sharedPool()->clear();
  long largest = 0;
  const int files = sweep(&largest);
  const long carried = size > 6 ? static_cast<long>(size) - 6 : 0;
  if (files > 1 || largest > carried) abort();
  return 0;
}
