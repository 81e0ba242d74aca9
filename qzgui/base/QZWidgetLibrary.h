#pragma once
// The widget library's start: builds what the library draws with (the grey
// program of sprites, sprite batches and nine-slice sprites, stored in the
// shader cache under "ShaderPositionTextureColorGray" and rebuilt whenever
// the cache reloads its standard programs). The host, the application and
// the tests call it once the GL view exists; calling it again does nothing.
namespace QZGUI {

// False (logged) when the grey program does not build.
bool initWidgetLibrary();

}  // namespace QZGUI
