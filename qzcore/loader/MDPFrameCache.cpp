/*
 * Holds a reference-counted array of sprite frames together with two ways of announcing it: a
 * script handler id and a target with a member callback. A loader fills the cache through
 * setFrames, sets the scale and the loaded flag, then calls invokeTarget, which hands both
 * receivers to QZObjectHandler::notify. The cache owns the array and the handler id, and its
 * destructor gives up both; the target is a plain pointer that must outlive the last invokeTarget
 * call or be cleared with setTarget.
 */
#include "qzcore/loader/MDPFrameCache.h"

#include "common/log/QZLog.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/QZObjectHandler.h"

MDPFrameCache* MDPFrameCache::create() {
  MDPFrameCache* cache = new MDPFrameCache();
  cache->autorelease();
  return cache;
}

MDPFrameCache::MDPFrameCache()
    : m_pFrames(nullptr),
      m_pTarget(nullptr),
      m_pfnCallback(nullptr),
      m_nScriptHandler(0),
      m_fScale(1.0f),
      m_bLoadComplete(false) {}

MDPFrameCache::~MDPFrameCache() {
  engine::safeRelease(m_pFrames);
  unregisterScriptTapHandler();
}

void MDPFrameCache::registerScriptTapHandler(int handler) {
  // The old handler is dropped first, so the cache owns one at a time; 0 stands for no handler.
  unregisterScriptTapHandler();
  m_nScriptHandler = handler;
}

void MDPFrameCache::unregisterScriptTapHandler() {
  if (m_nScriptHandler != 0) {
    QZObjectHandler::remove(m_nScriptHandler);
    m_nScriptHandler = 0;
  }
}

void MDPFrameCache::setFrames(engine::Array* frames) {
  // Retaining before releasing keeps the array alive when the caller passes the one already held.
  if (frames != nullptr) frames->retain();
  if (m_pFrames != nullptr) m_pFrames->release();
  m_pFrames = frames;
}

engine::SpriteFrame* MDPFrameCache::getFrame(int index) const {
  if (m_pFrames == nullptr || index < 0 || unsigned(index) >= m_pFrames->count()) return nullptr;
  return dynamic_cast<engine::SpriteFrame*>(m_pFrames->objectAtIndex(unsigned(index)));
}

void MDPFrameCache::removeFrame(int index) {
  if (m_pFrames == nullptr || index < 0 || unsigned(index) >= m_pFrames->count()) return;
  m_pFrames->removeObjectAtIndex(unsigned(index));
}

void MDPFrameCache::setTarget(engine::Object* target, engine::SEL_CallFuncO callback) {
  m_pTarget = target;
  m_pfnCallback = callback;
}

void MDPFrameCache::invokeTarget(engine::Object* object) {
  QZObjectHandler::notify(m_nScriptHandler, object, "MDPFrameCache", m_pTarget, m_pfnCallback);
}

void MDPFrameCache::printTextureInfo() {
  QZLog& log = QZSingleton<QZLog>::get_instance();
  unsigned long sum = 0;
  long count = 0;
  if (m_pFrames != nullptr) {
    int k = 1;
    for (engine::Object* o : *m_pFrames) {
      engine::SpriteFrame* frame = dynamic_cast<engine::SpriteFrame*>(o);
      engine::Texture2D* tex = frame ? frame->getTexture() : nullptr;
      ++count;
      if (tex == nullptr) {
        ++k;
        continue;
      }
      unsigned long bpp = tex->bitsPerPixelForFormat();
      // The value is in bits: 1024 x 1024 at 32 bpp gives 33554432, and dividing by 8192 gives
      // 4096 KB.
      unsigned long bytes = bpp * tex->getPixelsWide() * tex->getPixelsHigh();
      log.info(" ... MDPFrameCache index: \"%d\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB", k,
               (unsigned long)tex->retainCount(), (unsigned long)tex->getName(),
               (unsigned long)tex->getPixelsWide(), (unsigned long)tex->getPixelsHigh(), (long)bpp,
               bytes / 8192);
      sum += bytes / 8;
      ++k;
    }
  }
  log.info(" ... MDPFrame dump Info: %ld textures, for %lu KB (%.2f MB)", count, sum / 1024,
           sum / 1048576.0);
}
