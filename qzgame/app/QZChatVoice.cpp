/*
 * Turns a clip received in a message, or one already in the tmp folder, into a timed playback with
 * a script callback at its end, and packs recorded clips into outgoing messages. A received clip
 * is copied out of the message, written to disk on the worker by onAsyncLoadComplete and started
 * by onVoiceSaveComplete when the event comes back. The serial in m_uSaving ties these steps
 * together, so clearing or replacing it makes a late save stale. The script handler runs from
 * playComplete alone, after stopVoice has reset the state; play and upload use it to end a clip in
 * progress.
 */
#include "qzgame/app/QZChatVoice.h"

#include "qzgame/app/QZScriptHandlerSlot.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/base/QZStreamBuffer.h"
#include "common/log/QZLog.h"
#include "common/utils/file_help.h"
#include "common/utils/util.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Director.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/Scheduler.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzAsyncWorker.h"
#include "qznet/QZNetParser.h"

namespace {

QZChatVoice* s_pInstance = nullptr;

// Serial numbers of saves, unique in the process: every service listens
// to the same event, and a completion matches only the save it belongs to.
std::atomic<uint32_t> s_uNextSerial{0};

// Atomic, so two threads cannot draw the same number. After 4294967295 the counter wraps to 0,
// which the loop skips by drawing 1.
uint32_t nextSerial() {
  uint32_t serial = ++s_uNextSerial;
  while (serial == 0) serial = ++s_uNextSerial;  // 0 means no save
  return serial;
}

// Keeps an object alive until the end of a call that may let go of its
// last holder (the scheduler, when a clip's end is unscheduled) or run a
// script handler that does.
class Hold {
 public:
  explicit Hold(engine::Object* object) : m_pObject(object) { m_pObject->retain(); }
  ~Hold() { m_pObject->release(); }
  // Not copyable: a copy would release the object a second time for a single retain.
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  engine::Object* m_pObject;
};

// What the worker writes: the task's own copy of the clip.
class VoiceClip : public engine::Object {
 public:
  // The fields are filled in before the task is submitted and the worker just reads them, so they
  // need no lock.
  uint32_t m_uId = 0;
  int m_nDuration = 0;
  uint32_t m_uSerial = 0;
  std::vector<char> m_vBytes;
};

QZLog& logger() {
  return QZSingleton<QZLog>::get_instance();
}

// Writes the clip's file whole; false (logged, nothing left behind) when
// it cannot be opened or not every byte reached it.
bool writeClip(const char* path, const VoiceClip& clip) {
  FILE* f = std::fopen(path, "wb");
  if (!f) {
    logger().error(" ... QZChatVoice: clip %u not written: %s cannot be opened", clip.m_uId, path);
    return false;
  }
  const size_t want = clip.m_vBytes.size();
  // An empty clip skips fwrite, since data() of an empty vector may be null; it still leaves an
  // empty file and counts as written.
  const size_t put = want > 0 ? std::fwrite(clip.m_vBytes.data(), 1, want, f) : 0;
  // fclose flushes what is still buffered, so a full disk may show up here although fwrite
  // reported every byte.
  const bool closed = std::fclose(f) == 0;
  if (put == want && closed) return true;
  // A partial file must go, or isVoiceExist would find it and report the clip as present.
  std::remove(path);
  logger().error(" ... QZChatVoice: clip %u not written: %zu of %zu bytes reached %s%s", clip.m_uId,
                 put, want, path, closed ? "" : " (not closed)");
  return false;
}

}  // namespace

QZChatVoice* QZChatVoice::getInstance() {
  if (!s_pInstance) s_pInstance = new QZChatVoice();
  return s_pInstance;
}

QZChatVoice::~QZChatVoice() {
  // Scripts may own further services; destroying one of those must not clear the pointer to the
  // shared one.
  if (s_pInstance == this) s_pInstance = nullptr;
  theQZEventDispatcher.unregisterEventHandler(kVoiceLoadComplete, onVoiceSaveComplete, this);
  setHandler(0);
}

void QZChatVoice::setHandler(int handler) {
  replaceScriptHandler(&m_nScriptHandler, handler);
}

bool QZChatVoice::isClipName(const char* name) {
  // The name becomes part of a path, so separators and ".." could lead out of the tmp folder. The
  // test for ".." is a plain substring search: "a..b" is refused too.
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') &&
         !std::strstr(name, "..");
}

bool QZChatVoice::clipPath(char* out, const char* name) {
  // Emptied first, so that out is a terminated string on the refusal path as well.
  out[0] = '\0';
  if (!isClipName(name)) {
    logger().error(" ... QZChatVoice refuses the clip name \"%.64s\"", name ? name : "");
    return false;
  }
  const char* folder = getWriteAblePath();
  const size_t n = std::strlen(folder);
  // Adds the separator when the folder lacks one: "/data/w" and "7" give "/data/w/tmp/7.mp3". An
  // empty folder gets none, which keeps the path relative.
  const char* slash = (n > 0 && folder[n - 1] != '/') ? "/" : "";
  const int written = std::snprintf(out, kPathSize, "%s%stmp/%s.mp3", folder, slash, name);
  // snprintf returns the length it needed without the terminator: 259 characters still fit in
  // kPathSize, 260 mean the path was cut.
  if (written < 0 || written >= kPathSize) {
    logger().error(" ... QZChatVoice: the clip path of \"%.64s\" is too long", name);
    out[0] = '\0';
    return false;
  }
  return true;
}

void QZChatVoice::play(QZStreamBuffer* message, int duration, int handler) {
  Hold hold(this);
  // The message is read first: the handler of the clip it ends may release it.
  VoiceClip* clip = new VoiceClip();
  clip->autorelease();
  if (message && message->is_read_able()) clip->m_uId = static_cast<uint32_t>(message->readInt());
  unsigned short size = 0;
  if (message && message->is_read_able()) size = message->readUnsignedShort();
  if (size > 0 && message) {
    clip->m_vBytes.resize(size);
    const int got = message->pop_data(clip->m_vBytes.data(), size);
    // The announced size is not taken on trust: when the message held less, the clip shrinks to
    // the bytes that arrived and is still saved and played.
    if (got < size) {
      logger().error(" ... QZChatVoice: clip %u announces %u bytes, the message held %d",
                     clip->m_uId, static_cast<unsigned>(size), got);
      clip->m_vBytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
  }
  // The size field has 16 bits and cannot tell more than 65,535, so a full count with bytes left
  // behind it hints at a longer recording.
  if (size == kMaxClipBytes && message && message->get_data_size() > 0)
    logger().warn(" ... QZChatVoice: clip %u of %d bytes is followed by %d more, not part of it",
                  clip->m_uId, kMaxClipBytes, message->get_data_size());
  if (m_uClipId != 0) playComplete(0);
  m_nDuration = duration;
  setHandler(handler);
  clip->m_nDuration = duration;
  clip->m_uSerial = nextSerial();
  m_uClipId = clip->m_uId;
  // Set before the task is submitted: the worker compares its clip's serial with this one, and a
  // quick worker would otherwise take the new save for a stale one.
  m_uSaving = clip->m_uSerial;

  // Registered once, however many saves were started.
  theQZEventDispatcher.unregisterEventHandler(kVoiceLoadComplete, onVoiceSaveComplete, this);
  theQZEventDispatcher.registerEventHandler(kVoiceLoadComplete, onVoiceSaveComplete, this);

  ITaskContext* task =
      ITaskContext::create(nullptr, nullptr, ITaskContext::LOAD_FILE, 0, this, clip);
  task->m_pfnCallback = callfuncO_selector(QZChatVoice::onAsyncLoadComplete);
  task->m_btWorkerCallback = 1;
  QZAsyncWorker::shareInstance()->submit(task);
}

// Runs on the worker thread, so of the service's members it reads just the atomic m_uSaving; id,
// duration and serial come from the clip. The result travels back as event texts rather than
// through members.
void QZChatVoice::onAsyncLoadComplete(engine::Object* object) {
  ITaskContext* task = dynamic_cast<ITaskContext*>(object);
  VoiceClip* clip = task ? dynamic_cast<VoiceClip*>(task->m_pUserObject) : nullptr;
  if (!clip || clip->m_uSerial != m_uSaving.load()) return;  // stopped or replaced meanwhile
  char path[kPathSize];
  if (!clipPath(path, std::to_string(clip->m_uId).c_str())) return;
  engine::engineLog(engine::kLogInfo, "QZChatVoice: saving %s", path);
  internal_path(path);
  // Has to precede the write, because fopen with "wb" creates a file but no missing folder.
  check_path(path);
  const bool written = writeClip(path, *clip);
  theQZEventDispatcher.pushEvent(
      kVoiceLoadComplete,
      std::vector<std::string>{std::to_string(clip->m_uId), std::to_string(clip->m_nDuration),
                               std::to_string(clip->m_uSerial), written ? "1" : "0"});
}

void QZChatVoice::onVoiceSaveComplete(const EVENT* event, void* userData) {
  QZChatVoice* self = static_cast<QZChatVoice*>(userData);
  if (!self || !event || event->m_vArgs.size() < 3) return;
  const uint32_t serial =
      static_cast<uint32_t>(std::strtol(event->m_vArgs[2].c_str(), nullptr, 10));
  // The event reaches each registered service, so one that already plays an effect, or waits for
  // another serial, leaves it alone.
  if (self->m_uEffectId != 0 || serial == 0 || serial != self->m_uSaving.load()) return;
  // Serial and registration are cleared before playComplete may run the handler. A handler that
  // starts the next clip sets both again, and clearing them afterwards would lose that clip's
  // completion.
  self->m_uSaving = 0;
  theQZEventDispatcher.unregisterEventHandler(kVoiceLoadComplete, onVoiceSaveComplete, self);
  // The fourth argument is optional: an event with three counts as written.
  if (event->m_vArgs.size() > 3 && event->m_vArgs[3] == "0") {
    self->playComplete(0);  // nothing to play: the clip ends at once
    return;
  }
  char path[kPathSize];
  if (clipPath(path, std::to_string(self->m_uClipId).c_str())) self->startPlaying(path);
}

void QZChatVoice::startPlaying(const char* path) {
  engine::AudioEngine* audio = engine::AudioEngine::sharedEngine();
  audio->setEffectsVolume(1.0f);
  m_uEffectId = audio->playEffect(path, false);
  // The end of a clip is timed from the caller's duration, not reported by the audio engine: 2500
  // gives 2.5 seconds, while 0 or less ends the clip without a delay.
  const float seconds = m_nDuration > 0 ? static_cast<float>(m_nDuration) / 1000.f : 0.f;
  engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
      schedule_selector(QZChatVoice::playComplete), this, seconds, 0, 0.f, false);
}

void QZChatVoice::play(const char* name, int clipId, int duration, int handler) {
  char path[kPathSize];
  // Checked before anything changes, so a refused name leaves the clip in progress playing. The
  // path is also complete before playComplete runs a script, after which name is no longer needed.
  if (!clipPath(path, name)) return;
  Hold hold(this);
  if (m_uClipId != 0) playComplete(0);
  m_uClipId = static_cast<uint32_t>(clipId);
  m_nDuration = duration;
  setHandler(handler);
  startPlaying(path);
}

void QZChatVoice::playComplete(float) {
  Hold hold(this);
  const int handler = m_nScriptHandler;
  const uint32_t clipId = m_uClipId;
  // Taken out of the member first: a handler that calls play then replaces 0 there, not the
  // handler still running, which is removed below once it has returned.
  m_nScriptHandler = 0;
  // Comes before the handler: with m_uClipId back at 0, a play from inside it does not end this
  // clip again, and its new state is not wiped afterwards.
  stopVoice();
  if (handler == 0) return;
  engine::LuaEngine* lua = engine::LuaEngine::defaultEngine();
  engine::LuaStack* stack = lua->getLuaStack();
  // The script gets the id as a signed number: 4294967295 arrives as -1.
  stack->pushInt(static_cast<int>(clipId));
  stack->executeFunctionByHandler(handler, 1);
  stack->clean();
  lua->removeScriptHandler(handler);
}

void QZChatVoice::stopVoice() {
  Hold hold(this);
  engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(QZChatVoice::playComplete), this);
  if (m_uEffectId != 0) engine::AudioEngine::sharedEngine()->stopEffect(m_uEffectId);
  m_uSaving = 0;
  m_uClipId = 0;
  m_uEffectId = 0;
}

bool QZChatVoice::isVoiceExist(int id) {
  char path[kPathSize];
  // Uses the same unsigned spelling as the save, so an id of -1 looks for tmp/4294967295.mp3.
  return clipPath(path, std::to_string(static_cast<uint32_t>(id)).c_str()) && check_file(path);
}

bool QZChatVoice::upload(unsigned char category, unsigned char subId, char* targetName, int value,
                         const char* fileName, bool flag) {
  (void)flag;
  Hold hold(this);
  char path[kPathSize];
  QZStreamBuffer* body = beginUpload(category, subId, fileName, path);
  if (!body) return false;
  // The body holds category, subId, the target name, an empty string and the value, then the
  // clip's size and bytes. If a string fails, value is still appended, but finishUpload drops the
  // whole body.
  const bool ok = body->writeString(targetName) && body->writeString("");
  *body << value;
  return finishUpload(body, ok, path);
}

bool QZChatVoice::upload(unsigned char category, unsigned char subId, unsigned char targetCode,
                         int value, const char* fileName) {
  // beginUpload may run the script handler of the clip it ends, which may drop the last holder of
  // this service.
  Hold hold(this);
  char path[kPathSize];
  QZStreamBuffer* body = beginUpload(category, subId, fileName, path);
  if (!body) return false;
  body->writeUnsignedChar(targetCode);
  const bool ok = body->writeString("");
  body->writeUnsignedChar(0);
  *body << value;
  return finishUpload(body, ok, path);
}

// Checks the name, ends the clip in progress and starts the body.
QZStreamBuffer* QZChatVoice::beginUpload(unsigned char category, unsigned char subId,
                                         const char* fileName, char* path) {
  // A null result means no buffer was taken, so the caller has nothing to release. Otherwise the
  // body belongs to the caller until finishUpload, which releases it on each of its paths.
  if (!clipPath(path, fileName)) return nullptr;
  if (m_uClipId != 0) playComplete(0);
  QZStreamBuffer* body = QZStreamBuffer::alloc_buffer(0);
  body->writeUnsignedChar(category);
  body->writeUnsignedChar(subId);
  return body;
}

// Appends the clip file's size and bytes to the body (when its fields were
// written), hands it to the connection and returns it to the pool.
bool QZChatVoice::finishUpload(QZStreamBuffer* body, bool fieldsWritten, const char* path) {
  if (!fieldsWritten) {
    logger().error(" ... QZChatVoice:upload cannot write the message fields");
    body->release();
    return false;
  }
  unsigned long size = 0;
  unsigned char* bytes = nullptr;
  if (check_file(path))
    bytes = engine::FileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
  // A file that is absent or cannot be read is sent as size 0 with no bytes after it.
  if (!bytes) size = 0;
  bool ok = true;
  // Both limits are tested before the size is written. The 2 in the frame test is the size field
  // itself: 20 bytes of fields and a clip of 1,000 make 1,022.
  if (size > static_cast<unsigned long>(kMaxClipBytes)) {
    logger().error(" ... QZChatVoice:upload %s holds %lu bytes, more than %d", path, size,
                   kMaxClipBytes);
    ok = false;
  } else if (body->get_data_size() + 2 + static_cast<long>(size) > QZNetParser::DEF_MAX_BODY_SIZE) {
    logger().error(" ... QZChatVoice:upload message of %ld bytes does not fit a frame",
                   body->get_data_size() + 2 + static_cast<long>(size));
    ok = false;
  } else {
    // Loses nothing, as sizes above 65,535 were refused above.
    const unsigned short n = static_cast<unsigned short>(size);
    *body << n;
    if (size > 0 && body->append(reinterpret_cast<const char*>(bytes), static_cast<int>(size)) == 0)
      ok = false;
    if (!ok || !QZNetParser::shareInstance()->pushMsg(body)) {
      logger().error(" ... QZChatVoice:upload pushMsg failure.");
      ok = false;
    }
  }
  delete[] bytes;
  body->release();
  return ok;
}
