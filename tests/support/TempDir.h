#pragma once
// A fresh folder under the system temporary folder ($TMPDIR, else /tmp) for
// one test, removed with everything in it when the object goes away.
//
//   QZTempDir dir;
//   std::string path = dir.file("logs/app.log");   // dir.path() + "/logs/app.log"
//   dir.write("config/qzlog.config", "qzlog_level=INFO\n");
#include <string>

class QZTempDir {
 public:
  explicit QZTempDir(const char* prefix = "qztest");
  ~QZTempDir();
  QZTempDir(const QZTempDir&) = delete;
  QZTempDir& operator=(const QZTempDir&) = delete;

  const std::string& path() const { return m_path; }
  // The path of a name inside the folder (nothing is created).
  std::string file(const std::string& name) const;
  // Writes a file (creating its folders); its full path.
  std::string write(const std::string& name, const std::string& content) const;
  // The whole content of a file, empty when it cannot be read.
  static std::string read(const std::string& full_path);
  static bool exists(const std::string& full_path);

 private:
  std::string m_path;
};
