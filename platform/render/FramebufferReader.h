// Reading the pixels of a framebuffer back into an image.
#pragma once

#include "platform/render/GLHeaders.h"

namespace engine {

class Image;

// The width x height RGBA pixels of the framebuffer as a new image (one
// reference, the caller's), null when the image cannot take them. The
// framebuffer bound before the call is bound again afterwards.
Image* readFramebuffer(GLuint framebuffer, int width, int height);

}  // namespace engine
