/*
 * Splits an address at "://" and then at the last slash into scheme, directory and file, and edits
 * the directory and the file's ending. The directory keeps its closing slash, so getPath() can
 * simply join the two.
 */
#include "common/storage/AssetPath.h"

void AssetPath::parse(const std::string& text) {
  if (text.empty()) return;
  std::string rest;
  const std::string::size_type mark = text.find("://");
  if (mark == std::string::npos) {
    m_strScheme = "file";
    rest = text;
  } else {
    m_strScheme = text.substr(0, mark);
    rest = text.substr(mark + 3);
  }
  for (char& c : rest)
    if (c == '\\') c = '/';
  const std::string::size_type slash = rest.rfind('/');
  if (slash == std::string::npos) {
    m_strDir.clear();
    m_strFile = rest;
  } else {
    m_strDir = rest.substr(0, slash + 1);
    m_strFile = rest.substr(slash + 1);
  }
}

void AssetPath::setDir(const std::string& dir) {
  m_strDir = dir;
  if (!m_strDir.empty() && m_strDir.back() != '/') m_strDir += '/';
}

std::string AssetPath::getEnding() const {
  const std::string::size_type dot = m_strFile.rfind('.');
  return dot == std::string::npos ? std::string() : m_strFile.substr(dot + 1);
}

void AssetPath::setEnding(const std::string& ending) {
  const std::string::size_type dot = m_strFile.rfind('.');
  if (dot != std::string::npos) m_strFile.erase(dot);
  const std::string::size_type edot = ending.rfind('.');
  // Both "png" and "x.png" give "png".
  const std::string tail = edot == std::string::npos ? ending : ending.substr(edot + 1);
  if (!tail.empty()) m_strFile += "." + tail;
}

AssetPath AssetPath::createDirName(const std::string& text) {
  // The added slash makes parse() put the last name into the directory too.
  if (!text.empty() && text.back() != '/') return AssetPath(text + "/");
  return AssetPath(text);
}
