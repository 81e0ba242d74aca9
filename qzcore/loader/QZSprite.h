#pragma once
// The sprite that texture caches hand out: an engine sprite whose script
// handler and member callback fire when its texture is set.
#include "platform/render/Sprite.h"

class QZSprite : public engine::Sprite {
 public:
  static QZSprite* create();
  static QZSprite* createWithTexture(engine::Texture2D* texture);
  static QZSprite* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect);
  QZSprite();
  ~QZSprite() override;

  void setTexture(engine::Texture2D* texture) override;
  virtual void registerScriptTapHandler(int handler);
  virtual void unregisterScriptTapHandler();

  void setTarget(engine::Object* target, engine::SEL_CallFuncO callback);
  void invokeTarget(engine::Object* object);
  int getScriptHandler() const { return m_nScriptHandler; }

 private:
  engine::Object* m_pTarget;
  engine::SEL_CallFuncO m_pfnCallback;
  int m_nScriptHandler;
};
