#pragma once
// From a decoded image to a texture. QZTextureUtil repacks an image's pixels
// into the pixel format chosen for its texture (on any thread) and later
// fills the texture from the description (main thread). QZTextureManager is
// the main-thread side: a queue that any thread may feed, drained one upload
// per frame by a scheduled function, and a dictionary of textures by name.
#include <cstdint>

#include "platform/engine/Dictionary.h"
#include "platform/engine/Object.h"

namespace engine {
class Image;
class Texture2D;
}  // namespace engine
class TextureDescription;

class QZTextureUtil {
 public:
  static void setDefaultAlphaPixelFormat(int format);
  static int getDefaultAlphaPixelFormat();

  // The largest texture side accepted; the main thread reads the GL
  // implementation's value when the texture manager starts. 0 restores
  // the fallback used before that (4096).
  static void setMaxTextureSize(int size);
  static int getMaxTextureSize();

  // False for a null image or one wider or higher than the largest texture.
  static bool isValied(engine::Image* image);
  // Fills the description from the image, converting the pixels into the
  // chosen format (see the source for the choice); false, changing
  // nothing, for an image without pixels or one that isValied refuses.
  static bool genTextureDescription(engine::Image* image, TextureDescription& description,
                                    int format);
  // Uploads the description's pixels into the texture, frees a converted
  // buffer and releases the image. Main thread.
  static bool loadTexture(engine::Texture2D& texture, TextureDescription* description);
  static void dumpTextureInfo(engine::Texture2D* texture);
};

// One queued upload.
struct ITextureLoadContext {
  TextureDescription* m_pDescription = nullptr;
  engine::Object* m_pTarget = nullptr;
  engine::SEL_CallFuncO m_pfnCallback = nullptr;
};

class QZTextureManager : public engine::Object {
 public:
  static QZTextureManager* sharedInstance();
  static void purgeSharedTextureCache();
  ~QZTextureManager() override;

  // Queues the description (taking over the caller's reference); the
  // callback gets it on the main thread after the upload. Any thread.
  static bool addTextureAsync(TextureDescription* description, engine::Object* target,
                              engine::SEL_CallFuncO callback);
  // Entries waiting in the upload queue.
  static int getQueuedCount();
  // Uploads the first queued description, if any. Scheduled every frame.
  void tickRun(float dt);

  bool addTexture(engine::Texture2D* texture, const char* path);
  engine::Texture2D* textureForKey(const char* key);
  void removeTextureForKey(const char* key);
  void removeTexture(engine::Texture2D* texture);
  void removeAllTextures();
  void removeUnusedTextures();
  engine::Dictionary* snapshotTextures();

 private:
  QZTextureManager();
  static QZTextureManager* s_sharedTextureManager;
  engine::Dictionary* m_pTextures;
};
