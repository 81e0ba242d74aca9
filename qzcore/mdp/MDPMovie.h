#pragma once
// An animation that plays a number of loops, one frame per step, each frame
// held for its interval, and then asks to be disposed of; driven by the
// synchronised animation ticker. A loop count of 0 or less plays forever
// under the animation's own rules.
#include "qzcore/loader/MDPFrameCache.h"
#include "qzcore/mdp/qzMDPAnimation.h"

class MDPMovie : public MDPAnimation {
 public:
  static MDPMovie* create();
  MDPMovie();
  ~MDPMovie() override;

  void onTick(unsigned int now) override;
  void play(int loops = 0, bool remove = false);
  void stop();
  void dispose() { m_bNeedDispose = true; }

  int getLoops() const { return m_nLoops; }
  int getCurrentLoops() const { return m_nCurrentLoops; }
  bool getPlaying() const { return m_bPlaying; }
  void setPlaying(bool playing) { m_bPlaying = playing; }
  void setAddedUpdate(bool added) { m_bAddedUpdate = added; }
  bool getNeedDispose() const { return m_bNeedDispose; }
  bool isRemove() const { return m_bRemove; }
  void setRemove(bool remove) { m_bRemove = remove; }
  // Stored for the scripts; the movie's own rules do not read them.
  void setUpDateSelf(bool self) { m_bUpDateSelf = self; }
  bool getUpDateSelf() const { return m_bUpDateSelf; }
  void setStopFrameIndex(int index) { m_nStopFrameIndex = index; }
  int getStopFrameIndex() const { return m_nStopFrameIndex; }

 private:
  int m_nLoops;
  int m_nCurrentLoops;
  bool m_bPlaying;
  bool m_bNeedDispose;
  bool m_bAddedUpdate;
  bool m_bRemove;
  bool m_bUpDateSelf;
  int m_nStopFrameIndex;
};
