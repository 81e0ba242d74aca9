/*
 * Turns package files into sprite frames by one of two routes. getPackage writes the entry's path
 * into m_szPath, tries getPackageFromDisk and falls back to getPackageFromHttp; both rely on that
 * path being set and register an empty cache before loading, so repeated requests share it. MDP
 * bytes go straight from _parseMDPPacket into the cache. MPK bytes become a TextureDescription in
 * _parseMPKPacket, possibly on a worker thread, which carries frames, scale and cache through the
 * texture upload to onTextureLoadComplete, where the cache is filled.
 */
#include "qzcore/loader/MDPPacket.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/log/QZLog.h"
#include "platform/engine/Array.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzEventDispatcher.h"
#include "qzcore/core/qzUpdateManager.h"
#include "qzcore/loader/QZPackageFiles.h"
#include "qzcore/loader/QZPackageFormat.h"
#include "qzcore/loader/TextureDescription.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzTextureUtil.h"

// The deployment's resource base URL until a script setting replaces it.
char MDPPacket::s_szWebSite[260] = "http://127.0.0.1:8080/res/";

namespace {

// -1 keeps the pixel format named in each MPK file; another value overrides it. Atomic because
// _parseMPKPacket may read it on a worker thread while the setter runs.
std::atomic<int> s_nDefaultPixelFormat{-1};

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// The frames of an MPK file over a texture object not yet filled; built
// with plain new so that it can run on a worker thread.
engine::Array* buildFrames(std::vector<FrameInfo>& records, engine::Texture2D* texture) {
  // Records are ordered by name because a frame's place in the array is the index that getFrame
  // takes. The comparison is bytewise, so numbers need leading zeros: "10" sorts before "9", but
  // "09" before "10".
  std::sort(records.begin(), records.end(), [](const FrameInfo& a, const FrameInfo& b) {
    return strcmp(a.m_szName, b.m_szName) < 0;
  });
  engine::Array* frames = new engine::Array();
  frames->reserve(unsigned(records.size()));
  for (const FrameInfo& f : records) {
    engine::SpriteFrame* frame = new engine::SpriteFrame();
    if (frame->initWithTexture(texture, engine::Rect(f.m_sX, f.m_sY, f.m_sWidth, f.m_sHeight),
                               f.m_uRotated != 0, engine::Point(f.m_sOffsetX, f.m_sOffsetY),
                               engine::Size(f.m_sWidth, f.m_sHeight)))
      frames->addObject(frame);
    frame->release();
  }
  return frames;
}

}  // namespace

MDPPacket::MDPPacket()
    : m_pFrameCaches(new engine::Dictionary()),
      m_szExtension(),
      m_szFolder(),
      m_szPath(),
      m_ePacketMode(PACKET_MDP),
      m_eLoadMode(emLoadSync) {}

MDPPacket::~MDPPacket() {
  engine::safeRelease(m_pFrameCaches);
}

MDPPacket* MDPPacket::create(const char* folder, PacketMode mode, emLoadMode loadMode) {
  QZTextureManager::sharedInstance();  // the upload queue's per-frame drain
  MDPPacket* p = new MDPPacket();
  snprintf(p->m_szFolder, sizeof(p->m_szFolder), "%s", folder ? folder : "");
  p->m_ePacketMode = mode;
  // Only MPK packages read in the background.
  p->m_eLoadMode = mode == PACKET_MPK ? loadMode : emLoadSync;
  snprintf(p->m_szExtension, sizeof(p->m_szExtension), "%s", mode == PACKET_MDP ? ".mdp" : ".mpk");
  p->autorelease();
  return p;
}

// The path is appended without a separator, so the URL has to end in a slash. Null keeps the
// current one.
void MDPPacket::setWebSite(const char* url) {
  if (url != nullptr) snprintf(s_szWebSite, sizeof(s_szWebSite), "%s", url);
}

const char* MDPPacket::getWebSite() {
  return s_szWebSite;
}

void MDPPacket::setDefaultPixelFormat(int format) {
  s_nDefaultPixelFormat.store(format);
}

int MDPPacket::getDefaultPixelFormat() {
  return s_nDefaultPixelFormat.load();
}

// The buffer must have room for 128 bytes. Index 7 in folder "hero" of an MPK package gives
// "hero/00007.mpk"; a negative index gives "hero/.mpk", which both load methods refuse. snprintf
// returns the uncut length, so 128 or more means that the text was cut to 127 characters.
void MDPPacket::getPathFromIndex(int index, char* out) {
  if (index >= 0) {
    char number[16];
    snprintf(number, sizeof(number), "%05d", index);
    if (snprintf(out, 128, "%s/%s%s", m_szFolder, number, m_szExtension) >= 128)
      log().error(" ... MDPPacket path cut: %s", out);
  } else if (snprintf(out, 128, "%s/%s", m_szFolder, m_szExtension) >= 128) {
    log().error(" ... MDPPacket path cut: %s", out);
  }
}

MDPFrameCache* MDPPacket::cacheForIndex(int index) const {
  return static_cast<MDPFrameCache*>(m_pFrameCaches->objectForKey(index));
}

MDPFrameCache* MDPPacket::getPackage(int index) {
  m_szPath[0] = '\0';
  getPathFromIndex(index, m_szPath);
  MDPFrameCache* cache = getPackageFromDisk(index);
  if (cache == nullptr) cache = getPackageFromHttp(index);
  return cache;
}

bool MDPPacket::_isValidVersion(const char* path) {
  return QZPackageFiles::isCurrentVersion(path);
}

// Null means that the index is negative, the version is not current or the file is not found
// locally, and sends getPackage on to the download. Once the file is located the cache is returned
// whatever the read yields, so callers check getLoadComplete before using frames.
MDPFrameCache* MDPPacket::getPackageFromDisk(int index) {
  if (index < 0) return nullptr;
  if (MDPFrameCache* known = cacheForIndex(index)) return known;
  if (!_isValidVersion(m_szPath)) return nullptr;
  std::string full;
  bool onDisk = false;
  if (!QZPackageFiles::locate(m_szPath, full, onDisk)) return nullptr;
  MDPFrameCache* cache = new MDPFrameCache();
  // The dictionary keeps its own reference and the creating one is dropped, which leaves the count
  // of 1 that clearUnused looks for.
  m_pFrameCaches->setObject(cache, index);
  cache->release();

  if (m_ePacketMode == PACKET_MDP) {
    std::vector<unsigned char> bytes;
    if (QZPackageFiles::getFileData(m_szPath, full, bytes) &&
        _parseMDPPacket(bytes.data(), int(bytes.size()), cache))
      cache->setLoadComplete(true);
    return cache;
  }
  // The file worker reads files only: an entry held by the asset store
  // alone is read here, through the store.
  if (m_eLoadMode == emLoadAsync && onDisk) {
    QZPackageFiles::submitFileRead(this, cache, full, m_szPath,
                                   callfuncO_selector(MDPPacket::onAsyncLoadComplete));
    return cache;
  }
  std::vector<unsigned char> bytes;
  if (!QZPackageFiles::getFileData(m_szPath, full, bytes)) {
    log().error(" ... %s read failure", full.c_str());
    return cache;
  }
  TextureDescription* description = new TextureDescription();
  description->setPath(full.c_str());
  if (_parseMPKPacket(bytes.data(), int(bytes.size()), cache, description)) {
    // This branch runs on the calling thread, so the texture is loaded in place and the completion
    // called directly, without the upload queue; the entry can be ready when getPackage returns.
    QZTextureUtil::loadTexture(*description->m_pTexture, description);
    onTextureLoadComplete(description);
  }
  description->release();
  return cache;
}

MDPFrameCache* MDPPacket::getPackageFromHttp(int index) {
  if (index < 0) return nullptr;
  if (MDPFrameCache* known = cacheForIndex(index)) return known;
  MDPFrameCache* cache = new MDPFrameCache();
  m_pFrameCaches->setObject(cache, index);
  cache->release();

  char url[260];
  if (snprintf(url, sizeof(url), "%s%s", s_szWebSite, m_szPath) >= int(sizeof(url)))
    log().error(" ... MDPPacket url cut: %s", url);
  QZPackageFiles::submitDownload(this, cache, url, m_szPath, m_ePacketMode == PACKET_MPK,
                                 callfuncO_selector(MDPPacket::onHttpLoadComplete));
  return cache;
}

bool MDPPacket::savePacketToDisk(const char* relativePath, const void* data, int length) {
  return saveDownloadToDisk(relativePath, data, length);
}

void MDPPacket::onHttpLoadComplete(engine::Object* object) {
  ITaskContext* task = QZPackageFiles::downloadedTask(object, " ... MDPPacket load failure");
  if (task == nullptr) return;
  MDPFrameCache* cache = static_cast<MDPFrameCache*>(task->m_pUserObject);
  unsigned char* bytes = static_cast<unsigned char*>(task->m_pData);
  int length = task->m_nDataLen;
  // The path comes from the task, since m_szPath may by now belong to a later request. With an
  // active asset store the bytes go to the update manager instead of a file.
  if (!QZPackageFiles::storeActive())
    savePacketToDisk(task->m_szPath, bytes, length);
  else
    QZUpdateManager::sharedInstance()->notifyUpdateComplete(task->m_szPath, bytes,
                                                            uint32_t(length));
  if (m_ePacketMode == PACKET_MDP) {
    if (_parseMDPPacket(bytes, length, cache)) {
      cache->setLoadComplete(true);
      QZSingleton<QZEventDispatcher>::get_instance().pushEvent(
          QZ_MDP_LOAD_COMPLETE, int(reinterpret_cast<intptr_t>(cache)));
    }
    return;
  }
  TextureDescription* description = new TextureDescription();
  description->setPath(task->m_szPath);
  // Once addTextureAsync accepts the description, the reference made here belongs to the queue; if
  // parsing or queueing fails, it is released below.
  if (_parseMPKPacket(bytes, length, cache, description) &&
      QZTextureManager::addTextureAsync(description, this,
                                        callfuncO_selector(MDPPacket::onTextureLoadComplete)))
    return;  // the queue holds the description now
  description->release();
}

// Completion of a background file read. It follows the MPK half of onHttpLoadComplete but saves
// nothing, as the bytes came from a local file.
void MDPPacket::onAsyncLoadComplete(engine::Object* object) {
  ITaskContext* task = QZPackageFiles::readTask(object);
  if (task == nullptr) return;
  MDPFrameCache* cache = static_cast<MDPFrameCache*>(task->m_pUserObject);
  TextureDescription* description = new TextureDescription();
  description->setPath(task->m_szPath);
  if (_parseMPKPacket(static_cast<unsigned char*>(task->m_pData), task->m_nDataLen, cache,
                      description) &&
      QZTextureManager::addTextureAsync(description, this,
                                        callfuncO_selector(MDPPacket::onTextureLoadComplete)))
    return;
  description->release();
}

void MDPPacket::onTextureLoadComplete(engine::Object* object) {
  TextureDescription* description = static_cast<TextureDescription*>(object);
  if (description == nullptr) return;
  MDPFrameCache* cache = static_cast<MDPFrameCache*>(description->getUserObject());
  if (cache == nullptr) return;
  if (description->getFrames() == nullptr) {
    log().error(" ... MDPPacket::onTextureLoadComplete: !pCurrFrameCache->getFrames()  err!!!");
    return;
  }
  // The frames and scale that the parser built reach the cache here, on
  // the main thread.
  cache->setScaleValue(description->m_fScale);
  // The cache has to retain the array before the description lets go of it, or the array could be
  // freed in between. clearUnused later relies on the cache being its one holder.
  cache->setFrames(description->getFrames());
  description->setFrames(nullptr);
  // The loaded flag is set before the callbacks so that receivers find the entry ready. An empty
  // array leaves the entry unloaded and announces nothing.
  if (cache->getFrameCount() > 0) {
    cache->setLoadComplete(true);
    cache->invokeTarget(cache);
    QZSingleton<QZEventDispatcher>::get_instance().pushEvent(
        QZ_MDP_LOAD_COMPLETE, int(reinterpret_cast<intptr_t>(cache)));
  }
}

// Decodes each entry but the last into a texture of its own, with one frame covering it; 6 entries
// give up to 5 frames. True tells that the container was read, not that every image decoded.
bool MDPPacket::_parseMDPPacket(unsigned char* data, int size, MDPFrameCache* cache) {
  if (data == nullptr || size <= 0 || cache == nullptr) return false;
  MDPContents mdp;
  if (!QZPackageFormat::readMDP(data, uint32_t(size), mdp)) return false;
  size_t count = mdp.m_vEntries.size();
  engine::Array* frames = new engine::Array();
  frames->reserve(count > 0 ? unsigned(count - 1) : 0);
  for (size_t i = 0; i + 1 < count; ++i) {
    const MDPEntry& e = mdp.m_vEntries[i];
    engine::Image* image = new engine::Image();
    if (image->initWithImageData(data + e.m_uDataOffset, int(e.m_uDataSize),
                                 engine::Image::kFmtPng)) {
      engine::Texture2D* texture = new engine::Texture2D();
      if (texture->initWithImage(image)) {
        const engine::Size& cs = texture->getContentSize();
        engine::SpriteFrame* frame = new engine::SpriteFrame();
        if (frame->initWithTexture(texture, engine::Rect(0, 0, cs.width, cs.height)))
          frames->addObject(frame);
        frame->release();
      }
      texture->release();
    }
    image->release();
  }
  size_t pairs = mdp.m_vOffsets.size() / 2;
  for (unsigned k = 0; k < frames->count() && k < pairs; ++k) {
    engine::SpriteFrame* frame = static_cast<engine::SpriteFrame*>(frames->objectAtIndex(k));
    // Offsets lie as x, y pairs and y changes sign: the pair 12, 30 becomes the point (12, -30).
    // Frames beyond the last pair keep the offset they have.
    frame->setOffset(engine::Point(mdp.m_vOffsets[k * 2], -mdp.m_vOffsets[k * 2 + 1]));
  }
  cache->setFrames(frames);
  frames->release();
  return true;
}

// May run on a worker thread, so it leaves the cache's fields alone and stores frames, scale and
// cache in the description. The frames share one texture object, which is filled later.
bool MDPPacket::_parseMPKPacket(unsigned char* data, int size, MDPFrameCache* cache,
                                TextureDescription* description) {
  if (data == nullptr || size <= 0 || cache == nullptr || description == nullptr) return false;
  MPKContents mpk;
  if (!QZPackageFormat::readMPK(data, uint32_t(size), mpk)) return false;
  if (mpk.m_vFrames.empty()) {
    log().error(" ... MPK packet without frames: %s", description->m_szPath);
    return false;
  }
  engine::Texture2D* texture = new engine::Texture2D();
  description->setTexture(texture);
  engine::Array* frames = buildFrames(mpk.m_vFrames, texture);
  bool result = true;
  if (mpk.m_uImageSize > 0) {
    int format = s_nDefaultPixelFormat.load();
    if (format == -1) format = mpk.m_Option.m_btPixelFormat;
    engine::Image* image = new engine::Image();
    engine::Image::Format kind =
        mpk.m_Option.m_uImageKind == 1 ? engine::Image::kFmtWebp : engine::Image::kFmtPng;
    // On success the image's reference has passed to genTextureDescription; only the failure paths
    // release it here.
    if (image->initWithImageData(mpk.m_pImage, int(mpk.m_uImageSize), kind)) {
      result = QZTextureUtil::genTextureDescription(image, *description, format);
      if (!result) {
        log().error(" ... genTextureDescription failure: %s", description->m_szPath);
        image->release();
      }
    } else {
      log().error(" ... _parseMPKPacket image->initWithImageData: %s", description->m_szPath);
      image->release();
      result = false;
    }
  }
  if (result) {
    // The scale is stored in percent: 150 becomes 1.5.
    description->m_fScale = float(mpk.m_Option.m_sScale) / 100.0f;
    description->setFrames(frames);
    description->setUserObject(cache);
  }
  frames->release();
  return result;
}

void MDPPacket::clear() {
  m_pFrameCaches->removeAllObjects();
}

void MDPPacket::clearUnused() {
  if (m_pFrameCaches->count() == 0) return;
  std::vector<int> unused;
  // A count of 1 on the cache means that the dictionary alone holds it, and 1 on its array that
  // the cache alone holds that. Entries without frames stay, as they may still be loading. Keys
  // are collected first because removing entries would disturb the loop.
  for (const auto& e : m_pFrameCaches->intEntries()) {
    MDPFrameCache* cache = static_cast<MDPFrameCache*>(e.second);
    if (cache->retainCount() == 1 && cache->getFrames() != nullptr &&
        cache->getFrames()->retainCount() == 1)
      unused.push_back(e.first);
  }
  for (int key : unused) m_pFrameCaches->removeObjectForKey(key);
}
