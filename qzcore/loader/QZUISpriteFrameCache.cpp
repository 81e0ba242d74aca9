/*
 * Loads UI atlases by name, counts their users and serves their frames by full name. loadMPKFile
 * registers an entry and has _parseMPKPacket fill its frame dictionary, and spriteFrameByName
 * looks frames up there. removeFromMPK only lowers the count and raises a shared pending flag; the
 * entries are deleted later by releaseSprite, which runs through the hook that getInstance
 * installs in the core. Each load must be paired with one removal.
 */
#include "qzcore/loader/QZUISpriteFrameCache.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/log/QZLog.h"
#include "common/utils/util.h"
#include "platform/render/Image.h"
#include "platform/render/SpriteFrame.h"
#include "platform/render/Texture2D.h"
#include "qzcore/core/qzCoreApp.h"
#include "qzcore/loader/QZPackageFiles.h"
#include "qzcore/loader/QZPackageFormat.h"

namespace {

QZLog& log() {
  return QZSingleton<QZLog>::get_instance();
}

void releasePass() {
  QZUISpriteFrameCache* cache = QZUISpriteFrameCache::getInstance();
  cache->releaseSprite();
}

}  // namespace

// Lets the periodic pass return at once when no count has dropped to zero since the last one.
bool QZUISpriteFrameCache::s_bReleasePending = false;
QZUISpriteFrameCache* QZUISpriteFrameCache::s_pInstance = nullptr;

MPKFileData::MPKFileData() : m_pSpriteFrames(new engine::Dictionary()), m_nRefCount(0) {}

MPKFileData::~MPKFileData() {
  engine::safeRelease(m_pSpriteFrames);
}

QZUISpriteFrameCache* QZUISpriteFrameCache::getInstance() {
  if (s_pInstance == nullptr) {
    s_pInstance = new QZUISpriteFrameCache();
    s_pInstance->init();
    QZCoreApp::setSpriteReleaseFn(&releasePass);
  }
  return s_pInstance;
}

void QZUISpriteFrameCache::destroyInstance() {
  if (s_pInstance == nullptr) return;
  // The hook goes first, because releasePass calls getInstance and would otherwise create a new
  // cache after this one is gone.
  QZCoreApp::setSpriteReleaseFn(nullptr);
  QZUISpriteFrameCache* cache = s_pInstance;
  s_pInstance = nullptr;
  cache->release();
}

bool QZUISpriteFrameCache::init() {
  return true;
}

QZUISpriteFrameCache::~QZUISpriteFrameCache() {
  for (auto& e : m_mapFiles) delete e.second;
  m_mapFiles.clear();
}

void QZUISpriteFrameCache::loadMPKFile(const char* name) {
  if (name == nullptr) return;
  auto it = m_mapFiles.find(name);
  if (it != m_mapFiles.end()) {
    // An atlas whose count fell to 0 but has not been collected yet is simply taken back into use
    // here, without reading its file again.
    it->second->m_nRefCount += 1;
    return;
  }
  MPKFileData* entry = new MPKFileData();
  entry->m_nRefCount = 1;
  // Registered before the file is read, so a name whose file is missing or bad still has an entry
  // and a user count, just without usable frames.
  m_mapFiles[name] = entry;

  std::string relative = std::string(name) + ".mpk";
  std::string full = QZPackageFiles::fullPathForFilename(relative.c_str());
  // The path must fit the 260-byte buffer below with its final zero, so 259 characters is the
  // longest accepted; a longer one is refused rather than cut.
  if (full.size() >= 260) {
    log().error(" ... parse UI MPK Packet:%s failure.", name);
    return;
  }
  char path[260];
  snprintf(path, sizeof(path), "%s", full.c_str());
  internal_path(path);
  log().debug(" ... start parse mpk file:%s", path);
  std::vector<unsigned char> bytes;
  if (QZPackageFiles::getFileData(relative.c_str(), path, bytes) && !bytes.empty()) {
    if (!_parseMPKPacket(bytes.data(), int(bytes.size()), name, entry))
      log().error(" ... parse UI MPK Packet:%s failure.", name);
  }
  log().debug(" ... end parse mpk file:%s", path);
}

void QZUISpriteFrameCache::removeFromMPK(const char* name) {
  if (name == nullptr) return;
  auto it = m_mapFiles.find(name);
  if (it == m_mapFiles.end()) return;
  it->second->m_nRefCount -= 1;
  // The flag is only a hint: the pass checks the counts again, so a reload before it runs keeps
  // the atlas.
  if (it->second->m_nRefCount == 0) s_bReleasePending = true;
}

void QZUISpriteFrameCache::releaseSprite() {
  if (!s_bReleasePending) return;
  // The names are collected first and erased in a second loop, so the map isn't changed while it
  // is being walked.
  std::vector<std::string> names;
  for (const auto& e : m_mapFiles)
    if (e.second->m_nRefCount == 0) names.push_back(e.first);
  for (const std::string& n : names) {
    auto it = m_mapFiles.find(n);
    if (it == m_mapFiles.end()) continue;
    delete it->second;
    m_mapFiles.erase(it);
  }
  s_bReleasePending = false;
}

// Drops every atlas whatever its count, so a later removeFromMPK for one of them finds nothing and
// returns.
void QZUISpriteFrameCache::removeSpriteFrames() {
  for (auto& e : m_mapFiles) delete e.second;
  m_mapFiles.clear();
  log().warn(" ... call QZUISpriteFrameCache::removeSpriteFrames(void)");
}

void QZUISpriteFrameCache::removeSpriteFramesFromTexture(engine::Texture2D*) {
  log().error(" ... QZUISpriteFrameCache::removeSpriteFramesFromTexture is not supported");
}

engine::SpriteFrame* QZUISpriteFrameCache::spriteFrameByName(const char* name) {
  if (name == nullptr) return nullptr;
  // The atlas is everything before the last slash: "ui/main/ok.png" is looked up in atlas
  // "ui/main", under the whole name as key. This relies on frame names having no slash of their
  // own. A name without a slash is taken as the atlas itself.
  const char* slash = strrchr(name, '/');
  std::string atlas = slash ? std::string(name, size_t(slash - name)) : std::string(name);
  auto it = m_mapFiles.find(atlas);
  if (it == m_mapFiles.end()) return nullptr;
  return dynamic_cast<engine::SpriteFrame*>(
      it->second->m_pSpriteFrames->objectForKey(std::string(name)));
}

// A count of 0 means the atlas is still loaded and waits for the release pass, unlike -1.
int QZUISpriteFrameCache::getReferenceCount(const char* name) const {
  auto it = name ? m_mapFiles.find(name) : m_mapFiles.end();
  return it == m_mapFiles.end() ? -1 : it->second->m_nRefCount;
}

bool QZUISpriteFrameCache::_parseMPKPacket(unsigned char* data, int size, const char* name,
                                           MPKFileData* file) {
  if (data == nullptr || size <= 0) return false;
  // Accepts only an entry with exactly one user, the state loadMPKFile leaves it in just before
  // parsing.
  if (file == nullptr || file->m_nRefCount != 1) {
    log().error(" ... QZUISpriteFrameCache::_parseMPKPacket szPath\xA3\xBA'%s'", name ? name : "");
    return false;
  }
  MPKContents mpk;
  if (!QZPackageFormat::readMPK(data, uint32_t(size), mpk)) return false;
  // Created empty so that the frames can refer to it; the pixels are put in after the loop. If
  // decoding fails, the frames stay in the dictionary and the result is false.
  engine::Texture2D* texture = new engine::Texture2D();
  for (const FrameInfo& f : mpk.m_vFrames) {
    char key[512];
    // Builds the key that spriteFrameByName expects: atlas "ui/main" and frame "ok" give
    // "ui/main/ok.png".
    snprintf(key, sizeof(key), "%s/%s%s", name, f.m_szName, ".png");
    // On a duplicate name the first record wins and the later one is logged and skipped.
    if (file->m_pSpriteFrames->objectForKey(std::string(key)) != nullptr) {
      log().error(" ... QZUISpriteFrameCache:_parseMPKPacket,  m_pSpriteFrames->objectForKey(%s)",
                  key);
      continue;
    }
    engine::Rect rect(f.m_sX, f.m_sY, f.m_sWidth, f.m_sHeight);
    engine::SpriteFrame* frame = new engine::SpriteFrame();
    // The record's own offsets are not applied: the frame gets offset (0, 0) and its rectangle's
    // size as the original size.
    if (frame->initWithTexture(texture, rect, f.m_uRotated != 0, engine::Point(0, 0),
                               engine::Size(f.m_sWidth, f.m_sHeight)))
      file->m_pSpriteFrames->setObject(frame, std::string(key));
    frame->release();
  }
  engine::Image* image = new engine::Image();
  // The decoder is chosen from the header's image kind, not from the image bytes.
  engine::Image::Format kind =
      mpk.m_Option.m_uImageKind == 1 ? engine::Image::kFmtWebp : engine::Image::kFmtPng;
  bool ok = false;
  if (image->initWithImageData(mpk.m_pImage, int(mpk.m_uImageSize), kind))
    ok = texture->initWithImage(image);
  else
    log().error(" ... QZUISpriteFrameCache:_parseMPKPacket, not image->initWithImageData");
  image->release();
  texture->release();  // the frames hold it
  return ok;
}
