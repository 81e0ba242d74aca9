#pragma once
// The backtracking regular expressions of the rich-text markup, over PCRE2
// (8-bit, no UTF mode: offsets are byte positions and malformed UTF-8 is
// just bytes). A pattern is compiled once with default options; a search
// answers the leftmost match at or after a start position with the offsets
// of the whole match and of every group (-1 for a group that took no part).
//
// Every search runs under a match limit and a depth limit. A search that
// reaches one answers no match (the caller keeps the text as text) and
// writes one log line.
#include <cstddef>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;

namespace QZGUI {

// The result of one search; group 0 is the whole match.
class QZRichMatch {
 public:
  static constexpr int kMaxGroups = 10;

  bool matched() const { return m_bMatched; }
  int start(int group = 0) const { return valid(group) ? m_nStart[group] : -1; }
  int end(int group = 0) const { return valid(group) ? m_nEnd[group] : -1; }
  // The group took part in the match.
  bool has(int group) const { return start(group) >= 0; }
  int length(int group) const { return has(group) ? m_nEnd[group] - m_nStart[group] : 0; }

 private:
  friend class QZRichRegex;
  bool valid(int group) const { return m_bMatched && group >= 0 && group < m_nGroups; }

  bool m_bMatched = false;
  int m_nGroups = 0;
  int m_nStart[kMaxGroups] = {};
  int m_nEnd[kMaxGroups] = {};
};

class QZRichRegex {
 public:
  static constexpr unsigned kMatchLimit = 100000;
  static constexpr unsigned kDepthLimit = 1000;

  // Logs and stays invalid (every search fails) when the pattern does not compile.
  explicit QZRichRegex(const char* pattern);
  ~QZRichRegex();
  QZRichRegex(const QZRichRegex&) = delete;
  QZRichRegex& operator=(const QZRichRegex&) = delete;

  bool isValid() const { return m_pCode != nullptr; }

  // The leftmost match in text[0, length) that starts at or after start;
  // with anchored, only a match that starts exactly at start.
  bool search(const char* text, size_t length, size_t start, QZRichMatch* match,
              bool anchored = false) const;

  // Searches that ended at a limit since the process started.
  static unsigned long limitsReached();

 private:
  pcre2_real_code_8* m_pCode;
  pcre2_real_match_data_8* m_pData;
  pcre2_real_match_context_8* m_pContext;
};

}  // namespace QZGUI
