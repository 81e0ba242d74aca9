// The widget demo in qzhost: the widget library started, a demo UI atlas,
// a screen built from a demo layout file plus a joystick, and a Lua script
// whose global functions become the script tap handlers of the widgets of
// the same names; or a screen a script builds alone through the widget
// module. The host moves the UI clock on before every frame.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Application.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace QZGUI {
class QZWidget;
}

namespace qzhost {

class WidgetDemoApplication : public engine::Application {
 public:
  // The folder of widgets.json, widgets.lua and ui/widgets.mpk; a screen
  // script of that folder builds the screen in place of the layout.
  explicit WidgetDemoApplication(std::string folder, std::string screenScript = "")
      : m_sFolder(std::move(folder)), m_sScreenScript(std::move(screenScript)) {}

  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}

  // The UI clock moves on by the frame's time.
  void beforeFrame(double seconds);
  int boundHandlers() const { return m_nBound; }

 private:
  // The script's screen: the scene is its global `scene`.
  bool buildScriptScreen(engine::Scene* scene);
  // The news field takes touches and gets the script's markup with links.
  void enableLinks(QZGUI::QZWidget* root);
  // Hands the script's global function of each widget's name to the widget.
  void bindHandlers(engine::Node* node);

  std::string m_sFolder;
  std::string m_sScreenScript;
  uint32_t m_uClock = 1;
  int m_nBound = 0;
};

}  // namespace qzhost
