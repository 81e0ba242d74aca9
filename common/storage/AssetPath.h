// An asset address: scheme, "://", directory and file name.
#pragma once

#include <string>

class AssetPath {
 public:
  AssetPath() = default;
  AssetPath(const std::string& text) { parse(text); }
  AssetPath(const char* text) {
    if (text) parse(text);
  }

  // Parses the text again; an empty text leaves all three parts unchanged.
  AssetPath& operator=(const std::string& text) {
    parse(text);
    return *this;
  }
  AssetPath& operator=(const char* text) {
    if (text) parse(text);
    return *this;
  }

  const std::string& getScheme() const { return m_strScheme; }
  const std::string& getDir() const { return m_strDir; }
  const std::string& getFile() const { return m_strFile; }

  void setFile(const std::string& file) { m_strFile = file; }
  // Appends "/" when the directory is not empty and does not end in one.
  void setDir(const std::string& dir);

  // The file's text after its last "." (empty without one).
  std::string getEnding() const;
  // Replaces the file's ending; only what follows the last "." of the given
  // ending counts, and an empty one leaves the file without ending.
  void setEnding(const std::string& ending);

  // The path parsed from the text, "/" appended when it does not end in one.
  static AssetPath createDirName(const std::string& text);

  // Directory followed by file.
  std::string getPath() const { return m_strDir + m_strFile; }

 private:
  void parse(const std::string& text);

  std::string m_strScheme;
  std::string m_strDir;
  std::string m_strFile;
};
