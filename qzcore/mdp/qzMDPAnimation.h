#pragma once
// A sprite that shows one frame after another out of an animation package
// entry's frames, timed by the world time in milliseconds. Two timing rules:
// the plain rule (one default interval, catch-up keeping the schedule's
// phase) and the per-frame rule (own intervals per frame, catch-up walking
// them and re-anchoring at the current time).
#include <cstdint>

#include "platform/engine/Array.h"
#include "platform/engine/Dictionary.h"
#include "platform/render/Sprite.h"

class MDPFrameCache;
struct EVENT;

class MDPAnimation : public engine::Sprite {
 public:
  static MDPAnimation* create();
  static MDPAnimation* createWithMDPPacket(MDPFrameCache* cache, bool async = false);
  static MDPAnimation* createWithMDPFrame(engine::Array* frames);
  MDPAnimation();
  ~MDPAnimation() override;

  virtual void onLoadComplete() {}
  virtual void registerScriptTapHandler(int handler);
  virtual void unregisterScriptTapHandler();
  virtual void onTick(unsigned int now);
  virtual void onSetFrameIndex(int index);
  virtual unsigned int getInterval() { return m_uInterval; }
  virtual void setInterval(unsigned int interval) { m_uInterval = interval; }
  virtual int getFrameStart() { return m_nFrameStart; }
  virtual int getFrameEnd() { return m_nFrameEnd; }
  virtual int getFrameIndex() { return m_nFrameIndex; }
  virtual bool getSpecialFrameEnable() { return m_bSpecialFrame; }
  virtual void setSpecialFrameEnable(bool enable) { m_bSpecialFrame = enable; }

  void tick(unsigned int now) { onTick(now); }
  void setFrameRange(int start, int count);
  void setFrameEnd(int end);
  void setFrameStart(int start);
  void setFrameIndex(int index) { onSetFrameIndex(index); }
  void setFrames(engine::Array* frames);
  engine::Array* getFrames() const { return m_pFrames; }
  int getFrameCount() const { return m_pFrames ? int(m_pFrames->count()) : 0; }

  void setFrameInterval(int frame, int ms);
  void clearIntervals();
  engine::Dictionary* getFrameIntervals() const { return m_pFrameIntervals; }
  int getFrameTime(int frame);
  int getFrameSumTime(int first, int second);
  int getNextFrameByTime(int index, int bound, int span);
  int getTotleTime();

  void setMovie(MDPFrameCache* cache) { setAsyncMovie(cache); }
  void setAsyncMovie(MDPFrameCache* cache);
  MDPFrameCache* getMovie() const { return m_pFrameCache; }

  static unsigned int getTime();
  unsigned int getNextFrameTime() const { return m_uNextFrameTime; }
  void setNextFrameTime(unsigned int t) { m_uNextFrameTime = t; }

  // The member callback fired by invokeTarget (target not retained).
  void setTarget(engine::Object* target, engine::SEL_CallFuncO callback);
  void invokeTarget(engine::Object* object);
  static void onLoadMovieComplete(const EVENT* event, void* userData);

 protected:
  bool initAnimation(bool topLeftAnchor);
  int lastFrame() const;
  void applyCacheScale();

  unsigned int m_uInterval;
  int m_nFrameStart;
  int m_nFrameEnd;
  int m_nFrameIndex;
  bool m_bSpecialFrame;
  engine::Object* m_pTarget;
  engine::SEL_CallFuncO m_pFunOnePrarm;
  int m_nScriptHandler;
  MDPFrameCache* m_pFrameCache;
  engine::Array* m_pFrames;
  engine::Dictionary* m_pFrameIntervals;
  unsigned int m_uNextFrameTime;
};
