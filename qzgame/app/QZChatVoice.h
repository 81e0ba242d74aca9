#pragma once
// Voice messages in chat: clips received from the game server are written
// to tmp/<id>.mp3 under the writable folder on the file worker and played
// when event 201 comes back on the main thread; clips play one at a time
// and the script handler hears the clip id when one ends; recorded clips
// (tmp/<name>.mp3) are sent to the server in one of two message forms.
//
// Calls that end the clip in progress keep the service alive until they
// return, also one that only the scheduler still held.
//
// A clip lasts duration / 1000 seconds with its fraction (2,500 ms is
// 2.5 s). Clip names are plain file names: empty ones and ones holding
// "/", "\" or ".." are refused (logged). An upload whose file exceeds
// 65,535 bytes, or whose message would not fit the connection's frame, is
// refused (logged), never cut.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/engine/Object.h"

class QZStreamBuffer;
struct EVENT;

class QZChatVoice : public engine::Object {
 public:
  // The game's event of a saved clip (QZ_VOICE_LOAD_COMPLETE): clip id,
  // duration, the save's serial number (unique in the process) and 1 when
  // the file was written whole, 0 when not (logged; the clip then ends
  // with its handler, unplayed).
  static constexpr uint32_t kVoiceLoadComplete = 201;
  static constexpr int kPathSize = 260;
  static constexpr int kMaxClipBytes = 65535;

  static QZChatVoice* getInstance();
  // A service of its own (the scripts may make one); getInstance gives
  // the process-wide one, made on first use.
  QZChatVoice() = default;

  // Stores the clip read from the message (id, 16-bit size, bytes) and
  // plays it once written; a clip in progress ends first (its handler
  // runs, after the message was read: it may release the message).
  void play(QZStreamBuffer* message, int duration, int handler);
  // Plays tmp/<name>.mp3 at once.
  void play(const char* name, int clipId, int duration, int handler);
  // Stops playback and forgets the current clip without calling its
  // handler; a save still on the worker then comes to nothing.
  void stopVoice();
  bool isVoiceExist(int id);
  // Send tmp/<fileName>.mp3; false when refused or not sent (logged).
  bool upload(unsigned char category, unsigned char subId, char* targetName, int value,
              const char* fileName, bool flag);
  bool upload(unsigned char category, unsigned char subId, unsigned char targetCode, int value,
              const char* fileName);

  // Ends the current clip: stops it, then calls its handler with the clip
  // id (so a handler may start the next clip).
  void playComplete(float delta);
  static void onVoiceSaveComplete(const EVENT* event, void* userData);
  // The file worker's completion (worker thread).
  void onAsyncLoadComplete(engine::Object* task);

  // writable folder + "tmp/" + name + ".mp3" into out (kPathSize bytes);
  // false (logged) for a refused name or a path that does not fit.
  static bool clipPath(char* out, const char* name);
  static bool isClipName(const char* name);

  uint32_t getClipId() const { return m_uClipId; }
  unsigned int getEffectId() const { return m_uEffectId; }
  bool isSaving() const { return m_uSaving.load() != 0; }

 private:
  // Stops listening for its saves; the process-wide one is made anew by
  // the next getInstance.
  ~QZChatVoice() override;
  void setHandler(int handler);
  void startPlaying(const char* path);
  QZStreamBuffer* beginUpload(unsigned char category, unsigned char subId, const char* fileName,
                              char* path);
  bool finishUpload(QZStreamBuffer* body, bool fieldsWritten, const char* path);

  int m_nScriptHandler = 0;
  int m_nDuration = 0;
  uint32_t m_uClipId = 0;
  unsigned int m_uEffectId = 0;
  // Serial number of the save on the worker that the service waits for, 0
  // for none: a completion of another serial is stale.
  std::atomic<uint32_t> m_uSaving{0};
};
