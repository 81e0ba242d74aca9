/*
 * Copies a framebuffer's pixels through a temporary buffer into a new Image, putting the earlier
 * binding back before the image is made.
 */
#include "platform/render/FramebufferReader.h"

#include <vector>

#include "platform/render/GLState.h"
#include "platform/render/Image.h"

namespace engine {

Image* readFramebuffer(GLuint framebuffer, int width, int height) {
  // Drawing that still waits must land before the pixels are read.
  GLState::finishPendingDraw();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
  GLint drawing = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Rows are packed without padding, matching the buffer's size.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawing));
  Image* image = new Image();
  if (!image->initWithRawData(pixels.data(), static_cast<int>(pixels.size()), width, height, true,
                              true)) {
    image->release();
    return nullptr;
  }
  return image;
}

}  // namespace engine
