/*
 * Holds a filtered list of sprite frames and plays it on a sprite by mapping the action's progress
 * to a frame index. Animate takes its duration from the animation at creation, then
 * startWithTarget resets the playback state, update picks frames and stop puts the original frame
 * back if asked to.
 */
#include "platform/engine/Animation.h"

#include "platform/engine/Array.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteFrame.h"

namespace engine {

Animation::~Animation() {
  safeRelease(m_pFrames);
}

Animation* Animation::createWithSpriteFrames(Array* frames, float delay, unsigned int loops) {
  Animation* a = new Animation();
  a->m_pFrames = new Array();
  if (frames) {
    for (Object* o : *frames) {
      // Other objects are skipped here, which is what allows the static_cast in Animate::update.
      if (dynamic_cast<SpriteFrame*>(o)) a->m_pFrames->addObject(o);
    }
  }
  a->m_fDelay = delay > 0.f ? delay : 0.f;
  a->m_uLoops = loops > 0 ? loops : 1;
  a->autorelease();
  return a;
}

float Animation::getDuration() const {
  return m_fDelay * static_cast<float>(m_pFrames->count());
}

Animate::~Animate() {
  safeRelease(m_pOriginalFrame);
  safeRelease(m_pAnimation);
}

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  Animate* a = new Animate();
  animation->retain();
  a->m_pAnimation = animation;
  a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
  a->autorelease();
  return a;
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No index equals -1, so the first update of a replay shows its frame even if the last run ended
  // on it.
  m_nShown = -1;
  safeRelease(m_pOriginalFrame);
  Sprite* sprite = dynamic_cast<Sprite*>(target);
  if (sprite && m_pAnimation->getRestoreOriginalFrame()) {
    m_pOriginalFrame = sprite->displayFrame();
    if (m_pOriginalFrame) m_pOriginalFrame->retain();
  }
}

void Animate::stop() {
  Sprite* sprite = dynamic_cast<Sprite*>(m_pTarget);
  if (sprite && m_pOriginalFrame && m_pAnimation->getRestoreOriginalFrame()) {
    sprite->setDisplayFrame(m_pOriginalFrame);
  }
  safeRelease(m_pOriginalFrame);
  ActionInterval::stop();
}

void Animate::update(float t) {
  Sprite* sprite = dynamic_cast<Sprite*>(m_pTarget);
  unsigned int frames = m_pAnimation->getFrames()->count();
  // Zero frames would make total - 1 wrap around and the modulo divide by zero.
  if (!sprite || frames == 0) return;
  unsigned int total = frames * m_pAnimation->getLoops();
  // A little slack: sums of frame deltas land just below a frame's start.
  unsigned int step = static_cast<unsigned int>(t * static_cast<float>(total) + 1e-4f);
  // With 4 frames and 2 loops total is 8: t = 0.625 gives step 5, frame 1; t = 1 gives 8, cut to
  // 7, frame 3.
  if (step >= total) step = total - 1;
  int index = static_cast<int>(step % frames);
  if (index == m_nShown) return;
  m_nShown = index;
  sprite->setDisplayFrame(
      static_cast<SpriteFrame*>(m_pAnimation->getFrames()->objectAtIndex(index)));
}

}  // namespace engine
