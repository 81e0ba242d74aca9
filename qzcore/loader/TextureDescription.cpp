/*
 * Keeps the references a decoded image needs until its texture is uploaded: the setters differ in
 * whether they retain or take over what they are given, and the destructor drops whatever is still
 * held.
 */
#include "qzcore/loader/TextureDescription.h"

#include <cstdio>
#include <cstdlib>

#include "platform/engine/Array.h"
#include "platform/render/Image.h"
#include "platform/render/Texture2D.h"

TextureDescription::TextureDescription()
    : m_pUserObject(nullptr),
      m_pTexture(nullptr),
      m_pImage(nullptr),
      m_pPixelData(nullptr),
      m_uWidth(0),
      m_uHeight(0),
      m_ContentSize(0, 0),
      m_nPixelFormat(0),
      m_szPath(),
      m_pFrames(nullptr),
      m_fScale(1.0f) {}

TextureDescription::~TextureDescription() {
  // A description dropped before its upload still owns its pixels.
  if (m_pPixelData != nullptr && (m_pImage == nullptr || m_pPixelData != m_pImage->getData()))
    free(m_pPixelData);
  engine::safeRelease(m_pImage);
  engine::safeRelease(m_pTexture);
  engine::safeRelease(m_pUserObject);
  engine::safeRelease(m_pFrames);
}

void TextureDescription::setUserObject(engine::Object* object) {
  // Retaining before the old reference is dropped keeps the object alive when the same one is set
  // again.
  if (object != nullptr) object->retain();
  engine::safeRelease(m_pUserObject);
  m_pUserObject = object;
}

void TextureDescription::setTexture(engine::Texture2D* texture) {
  // No retain here: the reference passed in becomes this object's own and is released by the
  // destructor.
  engine::safeRelease(m_pTexture);
  m_pTexture = texture;
}

void TextureDescription::setPath(const char* path) {
  snprintf(m_szPath, sizeof(m_szPath), "%s", path ? path : "");
}

void TextureDescription::setFrames(engine::Array* frames) {
  if (frames != nullptr) frames->retain();
  engine::safeRelease(m_pFrames);
  m_pFrames = frames;
}
