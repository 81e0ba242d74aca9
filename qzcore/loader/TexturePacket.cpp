/*
 * Serves sprites by index from a dictionary of TextureCache objects and fills those caches from
 * disk or by download. A request first writes m_szPath, then tries the disk, and goes to HTTP when
 * the disk step returns null; both steps read m_szPath, so it must be set before they are called.
 * The cache is registered before its image arrives, so a repeated request gets a sprite of the
 * same cache and starts no second load. In synchronous mode the texture is made on the spot;
 * otherwise decodeForUpload hands it to the texture manager, and onTextureLoadComplete fills the
 * cache.
 */
#include "qzcore/loader/TexturePacket.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/log/QZLog.h"
#include "common/utils/file_help.h"
#include "common/utils/util.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzUpdateManager.h"
#include "qzcore/loader/MDPPacket.h"
#include "qzcore/loader/QZPackageFiles.h"
#include "qzcore/loader/QZSprite.h"
#include "qzcore/loader/TextureCache.h"
#include "qzcore/loader/TextureDescription.h"
#include "qzcore/loader/WriteAblePath.h"
#include "qzcore/loader/qzTextureUtil.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

// Returns a pointer into the path, dot included, or "" when there is none. A dot before the last
// slash belongs to a folder: "map.v2/00012" gives "".
const char* extensionOf(const char* path) {
  const char* dot = path ? strrchr(path, '.') : nullptr;
  const char* slash = path ? strrchr(path, '/') : nullptr;
  return dot && (!slash || dot > slash) ? dot : "";
}

}  // namespace

TexturePacket::TexturePacket()
    : m_pTextureCaches(new engine::Dictionary()),
      m_szExtension(),
      m_szFolder(),
      m_szPath(),
      m_szWebSite(),
      m_eLoadMode(emLoadSync) {}

TexturePacket::~TexturePacket() {
  engine::safeRelease(m_pTextureCaches);
}

// Null strings are stored as empty ones. The packet comes back autoreleased, so a caller that
// keeps it must retain it.
TexturePacket* TexturePacket::create(const char* folder, emLoadMode mode, const char* extension,
                                     const char* webSite) {
  QZTextureManager::sharedInstance();
  TexturePacket* p = new TexturePacket();
  snprintf(p->m_szFolder, sizeof(p->m_szFolder), "%s", folder ? folder : "");
  snprintf(p->m_szExtension, sizeof(p->m_szExtension), "%s", extension ? extension : "");
  snprintf(p->m_szWebSite, sizeof(p->m_szWebSite), "%s", webSite ? webSite : "");
  p->m_eLoadMode = mode;
  p->autorelease();
  return p;
}

int TexturePacket::imageKindForExtension(const char* extension) {
  std::string e(extension ? extension : "");
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // plain char may hold. ".PNI" becomes ".pni" and is decoded as PNG.
  for (char& c : e) c = char(tolower(static_cast<unsigned char>(c)));
  if (e == ".png" || e == ".pni") return engine::Image::kFmtPng;
  if (e == ".jpg" || e == ".jpeg" || e == ".jpi") return engine::Image::kFmtJpg;
  if (e == ".webp") return engine::Image::kFmtWebp;
  if (e == ".tif" || e == ".tiff") return engine::Image::kFmtTiff;
  return engine::Image::kFmtUnKnown;
}

// The buffer behind out must hold 128 bytes. With a web site of its own the packet uses plain
// numbers, so index 7 gives "7"; without one it pads them to "00007".
void TexturePacket::getPathFromIndex(unsigned int index, const char* extension, char* out) {
  char number[16];
  if (m_szWebSite[0] != '\0')
    snprintf(number, sizeof(number), "%u", index);
  else
    snprintf(number, sizeof(number), "%05d", int(index));
  char base[300];
  // The "map" folder is split into subfolders of 100000 images, always with padded names: index
  // 1200034 gives "map/12/00034".
  if (strcmp(m_szFolder, "map") == 0) {
    char rest[16];
    snprintf(rest, sizeof(rest), "%05d", int(index % 100000));
    snprintf(base, sizeof(base), "%s/%d/%s", m_szFolder, int(index / 100000), rest);
  } else {
    snprintf(base, sizeof(base), "%s/%s", m_szFolder, number);
  }
  // A non-empty extension argument wins over the one given to create.
  const char* ext = extension && extension[0] ? extension : m_szExtension;
  if (snprintf(out, 128, "%s%s", base, ext) >= 128)
    log().error(" ... TexturePacket path cut: %s", out);
}

// Null means that the index has no cache yet; getTextureFromDisk and getTextureFromHttp both rely
// on this to decide whether a load must start.
TextureCache* TexturePacket::cacheForIndex(unsigned int index) const {
  return static_cast<TextureCache*>(m_pTextureCaches->objectForKey(int(index)));
}

QZSprite* TexturePacket::getTexture(unsigned int index, const char* extension) {
  // The ".pvr" comparison in getTextureFromDisk is case-sensitive, so the packet's extension is
  // lowered first.
  str_to_lower(m_szExtension);
  m_szPath[0] = '\0';
  getPathFromIndex(index, extension, m_szPath);
  QZSprite* sprite = getTextureFromDisk(index, "");
  // Null from the disk step means no usable local copy was found. An image that was found but
  // could not be decoded still returns a sprite, so it starts no download.
  if (sprite == nullptr) sprite = getTextureFromHttp(index, "");
  return sprite;
}

// The path is not part of the cache key: a second call with the same index and another path
// returns a sprite of the first cache. Each path therefore needs its own index.
QZSprite* TexturePacket::getTextureByPath(unsigned int index, const char* path,
                                          const char* extension) {
  if (!isSafeRelativePath(path)) {
    log().error(" ... TexturePacket refused the path: %s", path ? path : "(null)");
    return nullptr;
  }
  const char* ext = extension && extension[0] ? extension : m_szExtension;
  // A path that does not fit is refused, because a cut one would name a different file.
  if (snprintf(m_szPath, sizeof(m_szPath), "%s%s", path, ext) >= int(sizeof(m_szPath))) {
    log().error(" ... TexturePacket path too long: %s", path);
    return nullptr;
  }
  QZSprite* sprite = getTextureFromDisk(index, "");
  if (sprite == nullptr) sprite = getTextureFromHttp(index, "");
  return sprite;
}

bool TexturePacket::_isValidVersion(const char* path) {
  return QZPackageFiles::isCurrentVersion(path);
}

// The caller owns the returned image and must release it. The format comes from the path's
// extension, not from the bytes.
engine::Object* TexturePacket::decode(const unsigned char* data, int length, const char* path) {
  engine::Image* image = new engine::Image();
  if (data == nullptr || length <= 0 ||
      !image->initWithImageData(data, length,
                                engine::Image::Format(imageKindForExtension(extensionOf(path))))) {
    image->release();
    return nullptr;
  }
  return image;
}

QZSprite* TexturePacket::getTextureFromDisk(unsigned int index, const char*) {
  // This returns the cache's sprite even while its image is still loading.
  if (TextureCache* known = cacheForIndex(index)) return known->getCloneableSprite();
  // An outdated local copy counts as missing, which sends getTexture on to the download.
  if (!_isValidVersion(m_szPath)) return nullptr;
  std::string full;
  bool onDisk = false;
  if (!QZPackageFiles::locate(m_szPath, full, onDisk)) return nullptr;
  TextureCache* cache = new TextureCache();
  m_pTextureCaches->setObject(cache, int(index));
  // The dictionary holds its own reference, so dropping the creation reference leaves it as the
  // owner.
  cache->release();
  QZSprite* sprite = cache->getCloneableSprite();

  // The file worker reads files only: an image held by the asset store
  // alone is read here, through the store.
  if (m_eLoadMode == emLoadSync || !onDisk) {
    if (strcmp(m_szExtension, ".pvr") == 0) return sprite;
    std::vector<unsigned char> bytes;
    QZPackageFiles::getFileData(m_szPath, full, bytes);
    // An empty read makes decode return null; the sprite is still returned, but nothing is put in
    // its cache.
    engine::Image* image =
        static_cast<engine::Image*>(decode(bytes.data(), int(bytes.size()), m_szPath));
    if (image != nullptr) {
      engine::Texture2D* texture = new engine::Texture2D();
      if (texture->initWithImage(image))
        cache->setTexture(texture);
      else
        log().error(" ... err:  Couldn't add image:%s in TexturePacket!!!!", m_szPath);
      // Both creation references end here, whether or not the texture could be made from the
      // image.
      texture->release();
      image->release();
    }
    return sprite;
  }
  QZPackageFiles::submitFileRead(this, cache, full, m_szPath,
                                 callfuncO_selector(TexturePacket::onAsyncLoadComplete));
  return sprite;
}

QZSprite* TexturePacket::getTextureFromHttp(unsigned int index, const char*) {
  TextureCache* cache = cacheForIndex(index);
  // An index that already has a cache is not requested again. After a failed load the entry stays,
  // and clearUnused skips it for want of a texture, so clear or clearByIndex is needed before the
  // index can load anew.
  if (cache == nullptr) {
    cache = new TextureCache();
    m_pTextureCaches->setObject(cache, int(index));
    cache->release();
    char url[260];
    // The packet's own site comes first; the one shared through MDPPacket is the fallback.
    const char* site = m_szWebSite[0] ? m_szWebSite : MDPPacket::s_szWebSite;
    if (snprintf(url, sizeof(url), "%s%s", site, m_szPath) >= int(sizeof(url)))
      log().error(" ... TexturePacket url cut: %s", url);
    QZPackageFiles::submitDownload(this, cache, url, m_szPath, m_eLoadMode == emLoadAsync,
                                   callfuncO_selector(TexturePacket::onHttpLoadComplete));
  }
  return cache->getCloneableSprite();
}

bool TexturePacket::saveTextureToDisk(const char* relativePath, const void* data, int length) {
  return saveDownloadToDisk(relativePath, data, length);
}

// Only decodes and prepares here: the calling thread may be any, while the upload belongs to the
// main thread and goes through the texture manager.
void TexturePacket::decodeForUpload(TextureCache* cache, const unsigned char* data, int length,
                                    const char* path) {
  engine::Image* image = static_cast<engine::Image*>(decode(data, length, path));
  if (image == nullptr) {
    log().error(" ... TexturePacket::onAsyncLoadComplete  not image->initWithImageData() : %s",
                path);
    return;
  }
  TextureDescription* description = new TextureDescription();
  // The description takes over the new texture's reference, so there is no release here. It also
  // retains the cache, which thus survives a clear() made before the upload ends.
  description->setTexture(new engine::Texture2D());
  description->setUserObject(cache);
  description->setPath(path);
  if (!QZTextureUtil::genTextureDescription(image, *description, 0)) {
    log().error(" ... genTextureDescription failure: %s", path);
    image->release();
    description->release();
    return;
  }
  // An accepted description now belongs to the manager; only a refused one is released here.
  if (!QZTextureManager::addTextureAsync(description, this,
                                         callfuncO_selector(TexturePacket::onTextureLoadComplete)))
    description->release();
}

void TexturePacket::onHttpLoadComplete(engine::Object* object) {
  ITaskContext* task = QZPackageFiles::downloadedTask(object, " ... TexturePacket load failure");
  if (task == nullptr) return;
  const unsigned char* bytes = static_cast<const unsigned char*>(task->m_pData);
  // The download is stored before it is decoded, so its bytes are kept even if decoding fails.
  // With an active store they go to the update manager instead of a file of their own.
  if (!QZPackageFiles::storeActive())
    saveTextureToDisk(task->m_szPath, bytes, task->m_nDataLen);
  else
    QZUpdateManager::sharedInstance()->notifyUpdateComplete(task->m_szPath, bytes,
                                                            uint32_t(task->m_nDataLen));
  TextureCache* cache = static_cast<TextureCache*>(task->m_pUserObject);
  // Synchronous mode makes the texture within this completion, without a description; a failed
  // decode leaves the cache as it was.
  if (m_eLoadMode == emLoadSync) {
    engine::Image* image =
        static_cast<engine::Image*>(decode(bytes, task->m_nDataLen, task->m_szPath));
    if (image == nullptr) return;
    engine::Texture2D* texture = new engine::Texture2D();
    if (texture->initWithImage(image)) cache->setTexture(texture);
    texture->release();
    image->release();
    return;
  }
  decodeForUpload(cache, bytes, task->m_nDataLen, task->m_szPath);
}

void TexturePacket::onAsyncLoadComplete(engine::Object* object) {
  ITaskContext* task = QZPackageFiles::readTask(object);
  if (task == nullptr) return;
  decodeForUpload(static_cast<TextureCache*>(task->m_pUserObject),
                  static_cast<const unsigned char*>(task->m_pData), task->m_nDataLen,
                  task->m_szPath);
}

void TexturePacket::onTextureLoadComplete(engine::Object* object) {
  TextureDescription* description = static_cast<TextureDescription*>(object);
  if (description == nullptr) return;
  // This is the cache that decodeForUpload set as user object, so the cast holds only for
  // descriptions made there.
  TextureCache* cache = static_cast<TextureCache*>(description->getUserObject());
  if (cache != nullptr) cache->setTexture(description->m_pTexture);
}

// Drops the dictionary's references only; an upload under way keeps its cache through the
// description.
void TexturePacket::clear() {
  m_pTextureCaches->removeAllObjects();
}

void TexturePacket::clearByIndex(unsigned int index) {
  m_pTextureCaches->removeObjectForKey(int(index));
}

void TexturePacket::clearUnused() {
  if (m_pTextureCaches->count() == 0) return;
  std::vector<int> unused;
  for (const auto& e : m_pTextureCaches->intEntries()) {
    TextureCache* cache = static_cast<TextureCache*>(e.second);
    // A count of 1 means the cache alone holds the texture and nothing else uses it. Caches
    // without a texture are kept, since their image may still be on its way.
    if (cache->getTexture() != nullptr && cache->getTexture()->retainCount() == 1)
      unused.push_back(e.first);
  }
  // The keys were collected first so that no entry is removed while the dictionary is being
  // walked.
  for (int key : unused) m_pTextureCaches->removeObjectForKey(key);
}
