/*
 * Searches, splits and rewrites byte strings, and takes paths apart purely by their text, without
 * asking the file system. The case-aware prefix and suffix tests hand their work to the searches
 * and compare the index that comes back with the one they need. Those searches take NUL-terminated
 * text, so a std::string passed through c_str() is seen only up to its first zero byte.
 */
#include "common/utils/QZStringUtil.h"

#include <cctype>
#include <cstring>

namespace {

// tolower is defined only for EOF and unsigned char values, so a byte above 0x7F must be cast
// first or it would arrive negative where char is signed.
inline char fold(char c, bool caseSensitive) {
  return caseSensitive ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

const std::string& QZStringUtil::WhiteSpace() {
  static const std::string spaces("\t\n\v\f\r ");
  return spaces;
}

const std::wstring& QZStringUtil::WhiteSpace(wchar_t) {
  static const std::wstring spaces(L"\t\n\v\f\r ");
  return spaces;
}

std::string QZStringUtil::trim(const std::string& text) {
  const size_t first = text.find_first_not_of(WhiteSpace());
  if (first == std::string::npos) return text;
  const size_t last = text.find_last_not_of(WhiteSpace());
  return text.substr(first, last - first + 1);
}

void QZStringUtil::split_string(std::vector<std::string>& out, const char* text, char separator) {
  if (text == nullptr) return;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == separator || *p == 0) {
      // The terminator closes a piece just as a separator does, so the last piece needs no extra
      // step. Empty pieces fail p > start: ",a,,b" adds "a" and "b".
      if (p > start) out.emplace_back(start, static_cast<size_t>(p - start));
      if (*p == 0) break;
      start = p + 1;
    }
  }
}

// Counts the separators, not the pieces: "a,b,c" with ',' gives 2.
int QZStringUtil::get_token_count(std::string& text, char c) {
  int n = 0;
  for (char x : text)
    if (x == c) ++n;
  return n;
}

bool QZStringUtil::starts_with(const char* text, const char* prefix) {
  if (prefix == nullptr) return true;
  if (text == nullptr) return prefix[0] == 0;
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool QZStringUtil::starts_with(std::string& text, const std::string& prefix, bool caseSensitive) {
  return find(text.c_str(), prefix.c_str(), 0, caseSensitive) == 0;
}

bool QZStringUtil::ends_with(std::string& text, const std::string& suffix, bool caseSensitive) {
  if (suffix.empty()) return true;
  if (suffix.size() > text.size()) return false;
  // The search lowers this start to text size minus suffix size, so ".png" in "photo.png" is tried
  // at 5 first; a match further left fails the comparison below. The size checks above keep
  // text.size() - 1 from wrapping on an empty text.
  const int at = find_from_last(text.c_str(), suffix.c_str(),
                                static_cast<unsigned>(text.size() - 1), caseSensitive);
  return at >= 0 && static_cast<size_t>(at) == text.size() - suffix.size();
}

std::string QZStringUtil::replace_string(std::string text, const std::string& from,
                                         const std::string& to) {
  // An empty pattern is found at each position, so the loop below would never end.
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

int QZStringUtil::find_char(const char* text, char c, unsigned from, bool caseSensitive) {
  if (text == nullptr) return -1;
  const size_t len = std::strlen(text);
  const char want = fold(c, caseSensitive);
  for (size_t i = from; i < len; ++i)
    if (fold(text[i], caseSensitive) == want) return static_cast<int>(i);
  return -1;
}

int QZStringUtil::find(const char* text, const char* pattern, unsigned from, bool caseSensitive) {
  if (text == nullptr || pattern == nullptr) return -1;
  const size_t len = std::strlen(text);
  const size_t plen = std::strlen(pattern);
  if (plen > len) return -1;
  if (plen == 0) return static_cast<int>(len);
  const char first = fold(pattern[0], caseSensitive);
  size_t p = from;
  while (p + plen <= len) {
    if (fold(text[p], caseSensitive) != first) {
      ++p;
      continue;
    }
    // Compare the rest, noting the first later start candidate.
    size_t next = 0;
    // next keeps the nearest later position holding the pattern's first character, so a mismatch
    // can jump there without missing an overlapping match; 0 can mean none because p + k is at
    // least 1. For "aab" in "aaab", the try at 0 fails at k = 2 with next = 1, and the try at 1
    // matches.
    size_t k = 1;
    for (; k < plen; ++k) {
      const char t = fold(text[p + k], caseSensitive);
      if (next == 0 && t == first) next = p + k;
      if (t != fold(pattern[k], caseSensitive)) break;
    }
    if (k == plen) return static_cast<int>(p);
    p = next != 0 ? next : p + 1;
  }
  return -1;
}

int QZStringUtil::find_from_last(const char* text, char c, unsigned from, bool caseSensitive) {
  if (text == nullptr) return -1;
  const size_t len = std::strlen(text);
  if (len == 0) return -1;
  size_t i = from < len - 1 ? from : len - 1;
  const char want = fold(c, caseSensitive);
  for (;; --i) {
    if (fold(text[i], caseSensitive) == want) return static_cast<int>(i);
    // i is unsigned, so the loop must leave at 0 before --i wraps around.
    if (i == 0) return -1;
  }
}

int QZStringUtil::find_from_last(const char* text, const char* pattern, unsigned from,
                                 bool caseSensitive) {
  if (text == nullptr || pattern == nullptr) return -1;
  const size_t len = std::strlen(text);
  const size_t plen = std::strlen(pattern);
  if (len == 0 || plen > len) return -1;
  if (plen == 0) return static_cast<int>(from < len ? from : len);
  // from is the highest start tried; the clamp leaves plen characters from i on, so the comparison
  // stays inside the text.
  size_t i = from < len - plen ? from : len - plen;
  const char first = fold(pattern[0], caseSensitive);
  for (;; --i) {
    if (fold(text[i], caseSensitive) == first) {
      size_t k = 1;
      while (k < plen && fold(text[i + k], caseSensitive) == fold(pattern[k], caseSensitive)) ++k;
      if (k == plen) return static_cast<int>(i);
    }
    if (i == 0) return -1;
  }
}

std::string QZStringUtil::basename(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder, so "a.b/c" stays whole, while "dir/x.tar.gz"
  // gives "dir/x.tar" with its folder kept.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

std::string QZStringUtil::filename(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string QZStringUtil::parentdir(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string QZStringUtil::rootdir(const std::string& path, char separator) {
  const size_t at = path.find(separator);
  return at == std::string::npos ? std::string("/") : path.substr(0, at);
}

// The prefix is cut by length and never compared, so path must begin with base, and base must not
// end in '/': "a/b/c" with "a/b" drops 4 characters and leaves "c".
std::string QZStringUtil::relativepath(const std::string& path, const std::string& base) {
  if (base.empty()) return path;
  if (path.size() > base.size() + 1) return path.substr(base.size() + 1);
  return std::string();
}

std::string QZStringUtil::nativepath(const std::string& path) {
  return path;
}

std::string QZStringUtil::internalpath(const std::string& path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string QZStringUtil::file_extension(const char* path) {
  if (path == nullptr) return std::string();
  const char* name = std::strrchr(path, '/');
  if (name == nullptr) name = std::strrchr(path, ':');
  name = name ? name + 1 : path;
  // A name with a leading dot has no extension here, even ".a.b"; split_path has no such rule and
  // puts ".rc" wholly into ext.
  if (name[0] == '.') return std::string();
  const char* dot = std::strrchr(name, '.');
  return dot ? std::string(dot) : std::string();
}

void QZStringUtil::split_path(const std::string& path, std::string& dir, std::string& name,
                              std::string& ext, bool lowerExt) {
  std::string text = internalpath(path);
  const size_t dot = text.rfind('.');
  const size_t slash = text.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    ext = text.substr(dot);
    if (lowerExt)
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The extension is cut off first, so the name taken below is free of it. dir keeps its slash:
    // "a\B.TXT" becomes "a/", "B" and ".TXT", which join back into the path in '/' form.
    text.erase(dot);
  } else {
    ext.clear();
  }
  const size_t last = text.rfind('/');
  if (last != std::string::npos) {
    name = text.substr(last + 1);
    dir = text.substr(0, last + 1);
  } else {
    name = text;
    dir.clear();
  }
}
