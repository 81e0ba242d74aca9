#pragma once
// The bubble of a voice message in chat: a background, a speaker icon that
// shows the stopped (tag 1) or the playing (tag 2) state, and a grey
// caption. It plays nothing itself: the scripts switch its state while the
// clip plays.
#include "platform/render/Sprite.h"

class QZGameRichVoiceSprite : public engine::Sprite {
 public:
  // The background and icons are UI frames; one the atlases lack is left
  // out (the bubble then has no image of its own).
  explicit QZGameRichVoiceSprite(const char* text);
  ~QZGameRichVoiceSprite() override;
  // Autoreleased.
  static QZGameRichVoiceSprite* create(const char* text);

  bool isPlaying() const { return m_bPlaying; }
  void setPlayState();
  void setStopState();

 private:
  void showState(bool playing);
  bool m_bPlaying = false;
};
