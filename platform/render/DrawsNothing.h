// What puts no pixel on the screen, so that its node makes no GL call: a
// quad of no area (an empty sprite, a sprite scaled to nothing), or colours
// that are fully transparent under a blend function that keeps what is
// below them.
#pragma once

#include "platform/engine/AffineTransform.h"
#include "platform/engine/Types.h"
#include "platform/render/VertexTypes.h"

namespace engine {

// True when blending the colour (the same at every corner) leaves every
// pixel below as it is, whatever the texture: alpha 0 under (source alpha,
// one minus source alpha), or all four channels 0 under (one, one minus
// source alpha). Only for programs that multiply the colour into the texel.
bool colorKeepsWhatIsBelow(const Color4BVertex& color, const BlendFunc& blend);

// True when the quad (in the space of the transform) covers no area on
// the screen: both of its triangles are flat, or the transform flattens
// everything.
bool quadCoversNothing(const V3F_C4B_T2F_Quad& quad, const AffineTransform& transform);

// Around the drawing of a clipping stencil, where every fragment counts
// whatever its colour: only the area test holds then. Nests.
void beginStencilDrawing();
void endStencilDrawing();

// Either of the two, the colour test only where the corners agree.
bool quadDrawsNothing(const V3F_C4B_T2F_Quad& quad, const AffineTransform& transform,
                      const BlendFunc& blend, bool colourMultipliesTexel);

}  // namespace engine
