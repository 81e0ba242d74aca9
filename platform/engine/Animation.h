// Frame animation: a list of sprite frames shown one after another on a
// sprite, each for the same delay.
#pragma once

#include "platform/engine/Action.h"

namespace engine {

class Array;
class SpriteFrame;

class Animation : public Object {
 public:
  ~Animation() override;
  // frames: SpriteFrame objects (retained as a copy of the list); delay in
  // seconds per frame; loops: how often the list is played by one Animate.
  static Animation* createWithSpriteFrames(Array* frames, float delay, unsigned int loops = 1);

  Array* getFrames() const { return m_pFrames; }
  float getDelayPerUnit() const { return m_fDelay; }
  unsigned int getLoops() const { return m_uLoops; }
  // One play of the list.
  float getDuration() const;
  void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }
  bool getRestoreOriginalFrame() const { return m_bRestoreOriginalFrame; }

 private:
  Array* m_pFrames = nullptr;
  float m_fDelay = 0.f;
  unsigned int m_uLoops = 1;
  bool m_bRestoreOriginalFrame = false;
};

// Plays an animation on a sprite; the target must be a Sprite.
class Animate : public ActionInterval {
 public:
  ~Animate() override;
  static Animate* create(Animation* animation);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  Animation* getAnimation() const { return m_pAnimation; }

 private:
  Animation* m_pAnimation = nullptr;
  SpriteFrame* m_pOriginalFrame = nullptr;
  int m_nShown = -1;
};

}  // namespace engine
