// qzhost's screen captures: the touch script's, those the game's scripts
// ask for when their moment comes (the global script function
// "QZHost_capture"), the periodic ones and the last. A capture showing the
// same picture as the capture before it is left out, with a line saying so.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace qzhost {

class HostCaptures {
 public:
  // Writes the frame drawn last to the file (PNG or JPEG by its
  // extension), or leaves it out when it repeats the capture before; a
  // line either way, led by WHEN ("frame N, capture FILE", or "N frames,
  // capture FILE" for the last). False when the file cannot be written.
  bool write(const std::string& path, const std::string& when);
  // Gives the scripts of the state "QZHost_capture(file)": the capture is
  // taken once the frame that asked for it has been drawn.
  void offerToScripts(lua_State* L);
  // Writes the captures the scripts asked for during the frame.
  bool writeAsked(int frame);

 private:
  static int scriptCapture(lua_State* L);

  std::vector<std::string> m_vAsked;
  std::string m_sLastPath;
  std::vector<unsigned char> m_vLastPixels;
  int m_nLastWidth = 0, m_nLastHeight = 0;
};

}  // namespace qzhost
