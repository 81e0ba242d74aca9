/*
 * Makes a uniquely named folder on construction and deletes its whole tree on destruction; in
 * between, names are joined to the folder's path and files written below it.
 */
#include "tests/support/TempDir.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

void make_parents(const std::string& path) {
  // Starting at 1 skips a leading slash. mkdir fails on folders that already exist, so its result
  // is not looked at.
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
}

}  // namespace

QZTempDir::QZTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/" + (prefix ? prefix : "qztest");
  // mkdtemp needs the six X at the end and overwrites them in place, so m_path is taken only
  // afterwards.
  pattern += ".XXXXXX";
  if (::mkdtemp(&pattern[0]) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  m_path = pattern;
}

// FTW_DEPTH visits contents before their folder, as remove() deletes only empty folders; FTW_PHYS
// keeps the walk from following symbolic links.
QZTempDir::~QZTempDir() {
  ::nftw(m_path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string QZTempDir::file(const std::string& name) const {
  return m_path + "/" + name;
}

std::string QZTempDir::write(const std::string& name, const std::string& content) const {
  const std::string full = file(name);
  make_parents(full);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << content;
  return full;
}

std::string QZTempDir::read(const std::string& full_path) {
  std::ifstream in(full_path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool QZTempDir::exists(const std::string& full_path) {
  return ::access(full_path.c_str(), F_OK) == 0;
}
