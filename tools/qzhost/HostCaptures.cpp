/*
 * Saves frames read back from the GL view and skips one that equals the last file saved. Scripts
 * only queue a path, through a Lua global that carries a bare pointer to this object, so the
 * object must outlive the scripts' use of it. writeAsked() empties the queue through write() after
 * the frame is drawn.
 */
#include "HostCaptures.h"

#include <cstdio>
#include <cstring>

#include "platform/render/GLView.h"
#include "platform/render/Image.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace qzhost {

bool HostCaptures::write(const std::string& path, const std::string& when) {
  engine::Image* image = engine::GLView::sharedOpenGLView()->captureFrame();
  if (image == nullptr) {
    std::fprintf(stderr, "qzhost: capture %s failed: no frame to read\n", path.c_str());
    return false;
  }
  const unsigned char* pixels = image->getData();
  const size_t bytes = size_t(image->getDataLen());
  // An empty path means nothing has been saved yet. Width and height are compared too, because 2 x
  // 8 and 4 x 4 pictures have equally many bytes.
  if (!m_sLastPath.empty() && image->getWidth() == m_nLastWidth &&
      image->getHeight() == m_nLastHeight && bytes == m_vLastPixels.size() &&
      std::memcmp(pixels, m_vLastPixels.data(), bytes) == 0) {
    std::printf("qzhost: %s, capture %s left out: the same picture as %s\n", when.c_str(),
                path.c_str(), m_sLastPath.c_str());
    image->release();
    return true;
  }
  const bool ok = image->saveToFile(path.c_str(), false);
  // Remembered only after a successful save, so a failed capture cannot cause the next one to be
  // left out.
  if (ok) {
    m_sLastPath = path;
    m_vLastPixels.assign(pixels, pixels + bytes);
    m_nLastWidth = image->getWidth();
    m_nLastHeight = image->getHeight();
    std::printf("qzhost: %s, capture %s\n", when.c_str(), path.c_str());
  } else {
    std::fprintf(stderr, "qzhost: capture %s failed\n", path.c_str());
  }
  image->release();
  return ok;
}

int HostCaptures::scriptCapture(lua_State* L) {
  auto* self = static_cast<HostCaptures*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Raises a Lua error for an argument that is not a string or number, and does not return then.
  const char* file = luaL_checkstring(L, 1);
  if (file[0] == '\0') return luaL_argerror(L, 1, "a capture needs a file name");
  self->m_vAsked.emplace_back(file);
  return 0;
}

void HostCaptures::offerToScripts(lua_State* L) {
  if (L == nullptr) return;
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &HostCaptures::scriptCapture, 1);
  lua_setglobal(L, "QZHost_capture");
}

bool HostCaptures::writeAsked(int frame) {
  bool ok = true;
  std::vector<std::string> asked;
  // Each request is tried once: the queue is emptied first, and a failed path is not put back.
  asked.swap(m_vAsked);
  // write() stands before && so that one failure does not stop the remaining captures.
  for (const std::string& path : asked) ok = write(path, "frame " + std::to_string(frame)) && ok;
  return ok;
}

}  // namespace qzhost
