#pragma once
// The frames of one animation package entry, shared by every animation that
// shows the entry, with its display scale, its loaded flag and the script
// handler and member callback to notify when it is ready.
#include "platform/engine/Array.h"
#include "platform/engine/Object.h"

namespace engine {
class SpriteFrame;
}

class MDPFrameCache : public engine::Object {
 public:
  static MDPFrameCache* create();
  MDPFrameCache();
  ~MDPFrameCache() override;

  virtual void registerScriptTapHandler(int handler);
  virtual void unregisterScriptTapHandler();

  // Retains the new array and releases the old one; null allowed.
  void setFrames(engine::Array* frames);
  engine::Array* getFrames() const { return m_pFrames; }
  int getFrameCount() const { return m_pFrames ? int(m_pFrames->count()) : 0; }
  // The frame at `index`, or null without frames or outside them.
  engine::SpriteFrame* getFrame(int index) const;
  // Removes (and releases) the frame at `index`; nothing outside them.
  void removeFrame(int index);

  void setScaleValue(float scale) { m_fScale = scale; }
  float getScaleValue() const { return m_fScale; }
  void setLoadComplete(bool done) { m_bLoadComplete = done; }
  bool getLoadComplete() const { return m_bLoadComplete; }
  int getScriptHandler() const { return m_nScriptHandler; }

  // The member callback fired by invokeTarget (target not retained).
  void setTarget(engine::Object* target, engine::SEL_CallFuncO callback);
  // The script handler with `object` as "MDPFrameCache", then the member callback.
  void invokeTarget(engine::Object* object);
  // Logs the frames' textures and their memory.
  void printTextureInfo();

 private:
  engine::Array* m_pFrames;
  engine::Object* m_pTarget;
  engine::SEL_CallFuncO m_pfnCallback;
  int m_nScriptHandler;
  float m_fScale;
  bool m_bLoadComplete;
};
