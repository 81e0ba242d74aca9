#pragma once
// String and path functions over std::string and NUL-terminated texts.
// Searches give -1 (npos for the std::string forms) when nothing is found;
// the case flag is true for a case-sensitive search. Paths use '/'.
#include <string>
#include <vector>

class QZStringUtil {
 public:
  // Tab, line feed, vertical tab, form feed, carriage return, space.
  static const std::string& WhiteSpace();
  static const std::wstring& WhiteSpace(wchar_t);

  // The text between the first and last non-white characters; a text of
  // white space only comes back unchanged.
  static std::string trim(const std::string& text);
  // Appends the non-empty pieces between separators (the vector is not cleared).
  static void split_string(std::vector<std::string>& out, const char* text, char separator);
  static int get_token_count(std::string& text, char c);

  static bool starts_with(const char* text, const char* prefix);
  static bool starts_with(std::string& text, const std::string& prefix, bool caseSensitive);
  static bool ends_with(std::string& text, const std::string& suffix, bool caseSensitive);
  // Every occurrence, left to right; inserted text is never searched again.
  static std::string replace_string(std::string text, const std::string& from,
                                    const std::string& to);

  static int find_char(const char* text, char c, unsigned from, bool caseSensitive);
  static int find(const char* text, const char* pattern, unsigned from, bool caseSensitive);
  static int find_from_last(const char* text, char c, unsigned from, bool caseSensitive);
  static int find_from_last(const char* text, const char* pattern, unsigned from,
                            bool caseSensitive);

  static std::string basename(const std::string& path);   // without the extension
  static std::string filename(const std::string& path);   // after the last '/'
  static std::string parentdir(const std::string& path);  // before the last '/'
  static std::string rootdir(const std::string& path, char separator = '/');  // "/" when none
  static std::string relativepath(const std::string& path, const std::string& base);
  static std::string nativepath(const std::string& path);
  static std::string internalpath(const std::string& path);  // '\' becomes '/'
  static std::string file_extension(const char* path);       // with its dot, or empty
  static void split_path(const std::string& path, std::string& dir, std::string& name,
                         std::string& ext, bool lowerExt);
};
