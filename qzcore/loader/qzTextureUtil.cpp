/*
 * Chooses a pixel format for a decoded image, converts its bytes when needed and brings the result
 * to the main thread for upload. genTextureDescription leaves either the image's own bytes or a
 * malloc buffer in a description; addTextureAsync puts that in a mutex-guarded static queue, and
 * tickRun takes out one entry per frame, uploads it through loadTexture and calls the target back.
 * The queue outlives the manager but is drained only while a manager is scheduled. The format and
 * size settings are atomics because conversion may run on other threads. The dictionary of named
 * textures is separate from this path and is filled by addTexture.
 */
#include "qzcore/loader/qzTextureUtil.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "common/base/QZAutoLock.h"
#include "common/base/QZMutex.h"
#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/String.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "qzcore/loader/TextureDescription.h"

namespace {

// loadTexture casts these numbers straight to engine::Texture2DPixelFormat, so they must stay
// equal to the engine's values, gaps included.
enum {
  FMT_RGBA8888 = 0,
  FMT_RGB888 = 1,
  FMT_RGB565 = 2,
  FMT_A8 = 3,
  FMT_RGBA4444 = 6,
  FMT_RGB5A1 = 7,
};

const int kFallbackMaxTextureSize = 4096;

std::atomic<int> s_nDefaultAlphaFormat{FMT_RGBA8888};
// 0 means no limit has been set yet, and getMaxTextureSize then answers with the fallback.
std::atomic<int> s_nMaxTextureSize{0};

// The upload queue lives from load to exit, apart from the manager.
QZMutex s_QueueMutex;
std::deque<ITextureLoadContext*> s_Queue;
// Kept equal to s_Queue.size(); change both under the same lock.
int s_nQueued = 0;

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// A forced format counts only if it suits the image: 565 forced on an alpha image is ignored in
// favour of the default alpha format, and 4444 forced on an opaque one falls through to the
// bit-depth rule. As FMT_RGBA8888 is 0, forcing 0 on an alpha image is a real choice and does not
// select the default.
int chooseFormat(bool alpha, int bitsPerComponent, int forced) {
  if (alpha) {
    if (forced == FMT_RGBA4444 || forced == FMT_RGBA8888 || forced == FMT_A8) return forced;
    return s_nDefaultAlphaFormat.load();
  }
  if (forced == FMT_RGB565 || forced == FMT_RGB888) return forced;
  return bitsPerComponent >= 8 ? FMT_RGB888 : FMT_RGB565;
}

// malloc(0) may return null, which callers would take for lack of memory, so at least one byte is
// requested. The buffers come from malloc because loadTexture gives them back with free.
void* allocBytes(size_t bytes) {
  return malloc(bytes > 0 ? bytes : 1);
}

// One 16-bit packing over n RGBA pixels, the rule inlined in the loop.
template <class Rule>
void pack16(const unsigned char* in, uint16_t* out, size_t n, Rule rule) {
  for (size_t i = 0; i < n; ++i)
    out[i] = uint16_t(rule(in[i * 4], in[i * 4 + 1], in[i * 4 + 2], in[i * 4 + 3]));
}

// Repacks n pixels; null when the format needs no conversion (or no memory).
void* convert(const unsigned char* in, size_t n, bool alpha, int format) {
  // Input pixels are four bytes wide with alpha and three without. The formats converted here must
  // match needsConversion, since genTextureDescription calls this after that test and reads null
  // as out of memory.
  if (alpha) {
    if (format == FMT_RGBA8888) return nullptr;
    if (format == FMT_A8) {
      unsigned char* out = static_cast<unsigned char*>(allocBytes(n));
      if (out)
        for (size_t i = 0; i < n; ++i) out[i] = in[i * 4 + 3];
      return out;
    }
    if (format == FMT_RGB888) {
      unsigned char* out = static_cast<unsigned char*>(allocBytes(n * 3));
      if (out)
        for (size_t i = 0; i < n; ++i) {
          out[i * 3] = in[i * 4];
          out[i * 3 + 1] = in[i * 4 + 1];
          out[i * 3 + 2] = in[i * 4 + 2];
        }
      return out;
    }
    if (format != FMT_RGB565 && format != FMT_RGBA4444 && format != FMT_RGB5A1) return nullptr;
    uint16_t* out = static_cast<uint16_t*>(allocBytes(n * 2));
    if (out == nullptr) return nullptr;
    if (format == FMT_RGB565)
      pack16(in, out, n, [](unsigned r, unsigned g, unsigned b, unsigned) {
        // 5-6-5 bits, alpha dropped: r=255, g=128, b=0 gives 31<<11 | 32<<5 | 0 = 0xFC00.
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      });
    else if (format == FMT_RGBA4444)
      pack16(in, out, n, [](unsigned r, unsigned g, unsigned b, unsigned a) {
        // The high four bits of each channel: 255, 128, 0, 255 becomes 0xF80F.
        return ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4);
      });
    else
      pack16(in, out, n, [](unsigned r, unsigned g, unsigned b, unsigned a) {
        // One bit of alpha remains: 128 and above become 1, 127 and below become 0.
        return ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7);
      });
    return out;
  }
  if (format != FMT_RGB565) return nullptr;
  uint16_t* out = static_cast<uint16_t*>(allocBytes(n * 2));
  if (out)
    for (size_t i = 0; i < n; ++i) {
      unsigned r = in[i * 3], g = in[i * 3 + 1], b = in[i * 3 + 2];
      out[i] = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
  return out;
}

bool needsConversion(bool alpha, int format) {
  if (alpha)
    return format == FMT_A8 || format == FMT_RGB888 || format == FMT_RGB565 ||
           format == FMT_RGBA4444 || format == FMT_RGB5A1;
  return format == FMT_RGB565;
}

}  // namespace

void QZTextureUtil::setDefaultAlphaPixelFormat(int format) {
  s_nDefaultAlphaFormat.store(format);
}

int QZTextureUtil::getDefaultAlphaPixelFormat() {
  return s_nDefaultAlphaFormat.load();
}

void QZTextureUtil::setMaxTextureSize(int size) {
  s_nMaxTextureSize.store(size > 0 ? size : 0);
}

int QZTextureUtil::getMaxTextureSize() {
  int size = s_nMaxTextureSize.load();
  return size > 0 ? size : kFallbackMaxTextureSize;
}

bool QZTextureUtil::isValied(engine::Image* image) {
  if (image == nullptr) {
    log().debug(" ... QZTextureUtil::isValied: no image");
    return false;
  }
  int maxSize = getMaxTextureSize();
  if (image->getWidth() > maxSize || image->getHeight() > maxSize) {
    log().debug(" ... WARNING: Image (%u x %u) is bigger than the supported %u x %u",
                image->getWidth(), image->getHeight(), maxSize, maxSize);
    return false;
  }
  return true;
}

// On success the description holds the image pointer without a retain here, while loadTexture
// later releases it, so the caller's image reference passes to the description. On false the
// caller still owns it.
bool QZTextureUtil::genTextureDescription(engine::Image* image, TextureDescription& description,
                                          int format) {
  if (image == nullptr || image->getData() == nullptr) return false;
  if (!isValied(image)) return false;
  bool alpha = image->hasAlpha();
  int chosen = chooseFormat(alpha, image->getBitsPerComponent(), format);
  // Widened before multiplying so that the product is not computed in int.
  size_t n = size_t(image->getWidth()) * size_t(image->getHeight());
  size_t need = n * (alpha ? 4 : 3);
  // The conversion loops read exactly this many bytes without further checks. A 10 x 10 alpha
  // image needs 400, an opaque one 300.
  if (size_t(image->getDataLen()) < need) {
    log().error(" ... QZTextureUtil: image data of %d bytes is short of %zu", image->getDataLen(),
                need);
    return false;
  }
  void* pixels = image->getData();
  if (needsConversion(alpha, chosen)) {
    pixels = convert(image->getData(), n, alpha, chosen);
    if (pixels == nullptr) {
      log().error(" ... QZTextureUtil: no memory for %zu pixels", n);
      return false;
    }
  }
  // The description is written only after every failure exit, which is what keeps it unchanged on
  // false.
  description.m_ContentSize = engine::Size(float(image->getWidth()), float(image->getHeight()));
  description.m_pImage = image;
  description.m_pPixelData = pixels;
  description.m_nPixelFormat = chosen;
  description.m_uWidth = image->getWidth();
  description.m_uHeight = image->getHeight();
  return true;
}

bool QZTextureUtil::loadTexture(engine::Texture2D& texture, TextureDescription* description) {
  if (description == nullptr) return false;
  bool ok = false;
  if (description->m_pPixelData != nullptr)
    ok = texture.initWithData(
        description->m_pPixelData,
        static_cast<engine::Texture2DPixelFormat>(description->m_nPixelFormat),
        description->m_uWidth, description->m_uHeight, description->m_ContentSize);
  engine::Image* image = description->m_pImage;
  // Pixels that are the image's own bytes belong to the image; any other pointer is a converted
  // buffer to free. The comparison reads the image, so it has to come before the image is
  // released.
  if (description->m_pPixelData != nullptr &&
      (image == nullptr || description->m_pPixelData != image->getData()))
    free(description->m_pPixelData);
  // Cleared so that a second call neither uploads nor frees the old buffer.
  description->m_pPixelData = nullptr;
  engine::safeRelease(description->m_pImage);
  return ok;
}

void QZTextureUtil::dumpTextureInfo(engine::Texture2D* texture) {
  if (texture == nullptr) return;
  unsigned long bpp = texture->bitsPerPixelForFormat();
  // Whole kilobytes, rounded down: 1024 x 1024 at 16 bpp is 2048 KB.
  unsigned long kb = bpp * texture->getPixelsWide() * texture->getPixelsHigh() / 8 / 1024;
  log().debug(" ... texture rc=%u id=%u %u x %u @ %lu bpp => %lu KB", texture->retainCount(),
              unsigned(texture->getName()), texture->getPixelsWide(), texture->getPixelsHigh(), bpp,
              kb);
}

QZTextureManager* QZTextureManager::s_sharedTextureManager = nullptr;

QZTextureManager* QZTextureManager::sharedInstance() {
  if (s_sharedTextureManager == nullptr) s_sharedTextureManager = new QZTextureManager();
  return s_sharedTextureManager;
}

// Entries still queued are not dropped: they wait until a later sharedInstance call schedules a
// new manager.
void QZTextureManager::purgeSharedTextureCache() {
  if (s_sharedTextureManager == nullptr) return;
  QZTextureManager* m = s_sharedTextureManager;
  // Cleared before the release, so that the static pointer does not refer to a manager that is
  // going away.
  s_sharedTextureManager = nullptr;
  engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
      schedule_selector(QZTextureManager::tickRun), m);
  m->release();
}

QZTextureManager::QZTextureManager() : m_pTextures(new engine::Dictionary()) {
  // Main thread: the GL implementation's largest texture, for the workers.
  int max = engine::Texture2D::getMaxTextureSize();
  // A non-positive answer is skipped, because storing it would wipe out a limit set earlier.
  if (max > 0) QZTextureUtil::setMaxTextureSize(max);
  engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
      schedule_selector(QZTextureManager::tickRun), this, 0.0f, engine::Scheduler::kRepeatForever,
      0.0f, false);
}

QZTextureManager::~QZTextureManager() {
  engine::safeRelease(m_pTextures);
}

bool QZTextureManager::addTextureAsync(TextureDescription* description, engine::Object* target,
                                       engine::SEL_CallFuncO callback) {
  // On false nothing was taken over, and the caller must still release the description.
  if (description == nullptr || target == nullptr) return false;
  // The target is held until tickRun has called it. This must happen before the entry is queued,
  // since the main thread may process and release it as soon as the lock is free.
  target->retain();
  ITextureLoadContext* ctx = new ITextureLoadContext();
  ctx->m_pDescription = description;
  ctx->m_pTarget = target;
  ctx->m_pfnCallback = callback;
  QZAutoLock guard(&s_QueueMutex);
  s_Queue.push_back(ctx);
  ++s_nQueued;
  return true;
}

int QZTextureManager::getQueuedCount() {
  QZAutoLock guard(&s_QueueMutex);
  return s_nQueued;
}

void QZTextureManager::tickRun(float) {
  ITextureLoadContext* ctx = nullptr;
  {
    // The lock covers just the removal from the queue. Upload and callback run without it, so
    // workers are not held up and a callback may itself call addTextureAsync.
    QZAutoLock guard(&s_QueueMutex);
    if (s_Queue.empty()) return;
    ctx = s_Queue.front();
    s_Queue.pop_front();
    --s_nQueued;
  }
  TextureDescription* description = ctx->m_pDescription;
  if (description == nullptr) {
    engine::safeRelease(ctx->m_pTarget);
    log().error(" ... QZTextureManager::tickRun(float dt)  ERROE: if(!texDes)");
    delete ctx;
    return;
  }
  // The texture must not have been uploaded before. The upload's result is not passed on
  // separately: the callback runs after a failed upload too, and also when the description has no
  // texture.
  if (description->m_pTexture != nullptr) {
    assert(description->m_pTexture->getName() == 0 && "texture->getName() == 0");
    QZTextureUtil::loadTexture(*description->m_pTexture, description);
  }
  if (ctx->m_pTarget != nullptr && ctx->m_pfnCallback != nullptr)
    (ctx->m_pTarget->*ctx->m_pfnCallback)(description);
  // Both references taken at queueing time end here, after the callback; a target that wants to
  // keep the description must retain it during the call.
  engine::safeRelease(ctx->m_pTarget);
  description->release();  // with it its texture hold and its user object
  delete ctx;
}

// The first texture under a name stays; a second one for the same name is refused. The caller's
// reference is taken over only when true is returned.
bool QZTextureManager::addTexture(engine::Texture2D* texture, const char* path) {
  if (path == nullptr) {
    log().error(" ... QZTextureManager::addTexture: path != NULL");
    return false;
  }
  if (texture == nullptr || m_pTextures->objectForKey(std::string(path)) != nullptr) return false;
  m_pTextures->setObject(texture, std::string(path));
  texture->release();  // the dictionary holds the caller's reference now
  return true;
}

// The pointer is borrowed: a caller that keeps it must retain it, which also stops
// removeUnusedTextures from dropping it. An unknown name gives null.
engine::Texture2D* QZTextureManager::textureForKey(const char* key) {
  if (key == nullptr) return nullptr;
  return dynamic_cast<engine::Texture2D*>(m_pTextures->objectForKey(std::string(key)));
}

void QZTextureManager::removeTextureForKey(const char* key) {
  if (key != nullptr) m_pTextures->removeObjectForKey(std::string(key));
}

void QZTextureManager::removeTexture(engine::Texture2D* texture) {
  if (texture == nullptr) return;
  // One texture may be stored under several names. The keys are gathered first so that the
  // dictionary is not changed while its entries are walked.
  std::vector<std::string> keys;
  for (const auto& e : m_pTextures->stringEntries())
    if (e.second == texture) keys.push_back(e.first);
  for (const std::string& k : keys) m_pTextures->removeObjectForKey(k);
}

void QZTextureManager::removeAllTextures() {
  m_pTextures->removeAllObjects();
}

void QZTextureManager::removeUnusedTextures() {
  if (m_pTextures->count() == 0) return;
  std::vector<std::string> unused;
  for (const auto& e : m_pTextures->stringEntries()) {
    log().debug(" ... QZTextureManager: texture: %s", e.first.c_str());
    // A count of 1 is the dictionary's own hold, so nobody else uses the texture. This relies on
    // addTexture having given up the caller's reference.
    if (e.second->retainCount() == 1) unused.push_back(e.first);
  }
  for (const std::string& k : unused) {
    log().debug(" ... QZTextureManager: removing unused texture: %s", k.c_str());
    m_pTextures->removeObjectForKey(k);
  }
}

// The copy has its own entries, so later additions and removals do not show in it. It also holds
// the textures, and removeUnusedTextures sees them as used while it lives.
engine::Dictionary* QZTextureManager::snapshotTextures() {
  engine::Dictionary* copy = engine::Dictionary::create();
  for (const auto& e : m_pTextures->stringEntries()) copy->setObject(e.second, e.first);
  return copy;
}
