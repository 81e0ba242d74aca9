// The shader program cache: the standard programs under their keys, custom
// programs that others add, and a notice to listeners whenever the standard
// programs are rebuilt (after the GL context was lost), so that custom ones
// can be rebuilt too.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/render/ShaderProgram.h"

namespace engine {

// Keys of the standard programs.
extern const char* const kShader_PositionTextureColor;  // sprites, labels, atlases
extern const char* const
    kShader_PositionTextureColorAlphaTest;         // clipping stencils with an alpha threshold
extern const char* const kShader_PositionColor;    // colour layers, draw nodes, untextured sprites
extern const char* const kShader_PositionTexture;  // texture only
extern const char* const kShader_Position_uColor;  // primitives: one colour from u_color

// Posted (NotificationCenter, no sender) after the standard programs were
// rebuilt, so that custom programs can be rebuilt too.
extern const char* const kShaderCacheReloadedNotification;

// Sources of the standard stages, for custom programs that share them.
extern const char* const kShaderSource_PositionTextureColor_vert;
extern const char* const kShaderSource_PositionTextureColor_frag;

class ShaderCache {
 public:
  static ShaderCache* sharedShaderCache();
  static void purgeSharedShaderCache();

  // Builds the standard programs. sharedShaderCache does it on the first
  // call made while a GL context is current.
  void loadDefaultShaders();
  // Rebuilds the standard programs in place, then tells every listener
  // and posts kShaderCacheReloadedNotification.
  void reloadDefaultShaders();

  // Stores (retains) a program under a key, replacing (releasing) the old one.
  void addProgram(ShaderProgram* program, const char* key);
  ShaderProgram* programForKey(const char* key) const;

  // Called after every reloadDefaultShaders; returns an id for removal.
  int addReloadListener(std::function<void()> listener);
  void removeReloadListener(int id);

 private:
  ShaderCache();
  ~ShaderCache();
  bool buildDefault(ShaderProgram* program, int kind);

  std::map<std::string, ShaderProgram*, std::less<>> m_mPrograms;
  std::map<int, std::function<void()>> m_mListeners;
  int m_nNextListener;
  bool m_bDefaultsLoaded;
};

}  // namespace engine
